// Scene three: an environment-mapped object turning and sinking in front of
// a picture, all seen through water into which each event drops a stone.
// Motion and drops run in the scene's tick routine, inside the timer
// interrupt; the foreground draws frames as fast as the retrace lets it.
#pragma once

#include <array>
#include <cstdint>

#include "scenes/scene_context.h"
#include "scenes/scene_renderer.h"
#include "scenes/water_surface.h"
#include "services/asset_items.h"

namespace velmora {

inline constexpr uint32_t kWaterTextureBytes = AssetNamed("water_texture").size;
inline constexpr uint32_t kWaterObjectBytes = 32'000;  // the object's item uses 30,784
inline constexpr uint32_t kWaterObjectLoaded = AssetNamed("object_mapped").size;
static_assert(kWaterObjectLoaded <= kWaterObjectBytes);
inline constexpr uint32_t kWaterFrameBytes = 64'000;
inline constexpr uint32_t kWaterShownBytes = 62'720;  // rows 0 to 195
inline constexpr int16_t kWaterObjectDistance = 5'800;
inline constexpr uint16_t kLastDrop = 49;  // this event ends the scene

// The seven buffers, in the order they are taken from the arena.
struct WaterBuffers {
  uint8_t* Texture = nullptr;
  uint8_t* Object = nullptr;
  HeightGrid WaterA;
  HeightGrid WaterB;
  uint8_t* Background = nullptr;
  uint8_t* RenderTarget = nullptr;
  uint8_t* OutputFrame = nullptr;
};

// The scene's variables; they live as long as the program.
struct WaterState {
  std::array<int32_t, 3> AngleAccumulators{0, 0, 0};   // about x, y, z
  std::array<int32_t, 3> OffsetAccumulators{0, 0, 0};  // only y ever moves
  uint8_t WaterToggle = 0;
  uint16_t DropCount = 0;
  uint8_t SceneEnd = 0;
  // What the tick routine reaches: the grids it stamps drops into and the
  // player's flag it takes events from.
  HeightGrid WaterA;
  HeightGrid WaterB;
  uint8_t* SyncFlag = nullptr;
};

// The tick routine, installed as TickHook with the WaterState as context.
void WaterTick(void* context);
// One call of it on the state.
void WaterTickStep(WaterState& state);

// Sets up the frame's render: the angles and offset from the tick routine's
// accumulators, the render target, and the object's distance.
void PlaceWaterObject(const WaterState& state, const WaterBuffers& buffers, RenderParams& params);

// Once the object is drawn: flip the toggle, step the water, and refract the
// drawn frame through the new surface into the output frame.
void RippleFrame(WaterState& state, const WaterBuffers& buffers);

// The whole scene on the given variables; returns when SceneEnd is 1 at the
// end of a frame, with NoOpTick back in TickHook.
void RunWaterRipples(SceneContext& context, WaterState& state, SceneRenderer& renderer);

// The scene as the demo runs it, on the program's own state.
void WaterRipples(SceneContext& context);

}  // namespace velmora
