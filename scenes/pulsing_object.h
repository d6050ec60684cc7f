// Scene four: a still picture until the first event, then a flat-shaded
// object spinning over a second picture while its distance swings in and out
// once every 1.024 seconds; the second event ends it. Spin, light and swing
// run in the scene's tick routine, inside the timer interrupt.
#pragma once

#include <array>
#include <cstdint>

#include "scenes/scene_context.h"
#include "scenes/scene_renderer.h"
#include "services/asset_items.h"

namespace velmora {

inline constexpr uint32_t kPulsePictureBytes = AssetNamed("pulse_still").size;
static_assert(AssetNamed("pulse_background").size == kPulsePictureBytes);
inline constexpr uint32_t kPulseObjectBytes = 30'000;  // the object's item uses 26,176
inline constexpr uint32_t kPulseObjectLoaded = AssetNamed("object_pulse").size;
static_assert(kPulseObjectLoaded <= kPulseObjectBytes);
inline constexpr uint32_t kPulseFrameBytes = 64'000;
inline constexpr int32_t kPulseStartObjectX = 4'096;  // (256 AND 1023) x 16
inline constexpr int32_t kPulseStartLightX = 12'288;  // (-256 AND 1023) x 16

// The three buffers, in the order they are taken from the arena.
struct PulseBuffers {
  uint8_t* Picture = nullptr;  // the still, then the background
  uint8_t* Object = nullptr;
  uint8_t* Frame = nullptr;  // the renderer's target
};

// The scene's variables; they live as long as the program.
struct PulseState {
  std::array<int32_t, 3> ObjectAccumulators{0, 0, 0};  // about x, y, z
  std::array<int32_t, 3> LightAccumulators{0, 0, 0};
  int32_t SwingPhase = 0;     // 8 per tick
  int16_t SwingDistance = 0;  // written by the tick routine, read by the frame loop
};

// The tick routine, installed as TickHook with the PulseState as context.
void PulseTick(void* context);
// One call of it on the state.
void PulseTickStep(PulseState& state);

// Sets up the frame's render: the tick routine's swing distance into the
// object, the object's and the light's angles from their accumulators.
void PlacePulseObject(const PulseState& state, const PulseBuffers& buffers, RenderParams& params);

// The whole scene on the given variables; returns after two SyncFlag events,
// with NoOpTick back in TickHook.
void RunPulsingObject(SceneContext& context, PulseState& state, SceneRenderer& renderer);

// The scene as the demo runs it, on the program's own state.
void PulsingObject(SceneContext& context);

}  // namespace velmora
