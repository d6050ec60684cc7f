#include "scenes/pulsing_object.h"

#include <cstring>
#include <span>

#include "render3d/object_format.h"
#include "scenes/asset_load.h"
#include "scenes/pulse_wave.h"
#include "services/machine_services.h"
#include "services/pictures.h"

namespace velmora {
namespace {

constexpr int32_t kSpinStep = 2;   // object y up, light y down, per tick
constexpr int32_t kSwingStep = 8;  // swing phase per tick
constexpr uint32_t kAccumulatorShift = 4;
constexpr uint32_t kRetracesBeforeFirstFrame = 3;

int32_t AddWrapped(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int16_t AccumulatedAngle(int32_t accumulator) {
  return static_cast<int16_t>((accumulator >> kAccumulatorShift) & 1023);
}

// The scene's variables live as long as the program.
PulseState programPulse;

std::span<uint8_t> ObjectBlock(const PulseBuffers& b) { return {b.Object, kPulseObjectBytes}; }
const uint8_t* PicturePixels(const PulseBuffers& b) { return b.Picture + kRixPixelsStart; }

PulseBuffers TakePulseBuffers(SceneContext& context) {
  PulseBuffers b;
  b.Picture = ArenaBytes(context, SceneAlloc(context, kPulsePictureBytes));
  b.Object = ArenaBytes(context, SceneAlloc(context, kPulseObjectBytes));
  b.Frame = ArenaBytes(context, SceneAlloc(context, kPulseFrameBytes));
  return b;
}

void ClearScreen(Machine& machine) {
  static constexpr std::array<uint8_t, kFrameWidth> kBlackRow{};
  for (uint32_t row = 0; row < kFrameHeight; ++row) {
    machine.ScreenWrite(row * static_cast<uint32_t>(kFrameWidth), kBlackRow.data(),
                        static_cast<uint32_t>(kFrameWidth));
  }
}

void WaitForEvent(Machine& machine, PlayerState& player) {
  while (player.SyncFlag != 1) machine.Idle();
  player.SyncFlag = 0;
}

// Start-up and still phase: the still on screen, the background loaded
// behind it, then the first event.
void ShowStill(SceneContext& context, const PulseBuffers& b) {
  Machine& machine = context.machine;
  LoadAsset(context, AssetNamed("pulse_still").offset, {{b.Picture, kPulsePictureBytes}});
  LoadAsset(context, AssetNamed("object_pulse").offset, {{b.Object, kPulseObjectLoaded}});
  SetPalette(machine, b.Picture + kRixHeaderBytes);
  machine.ScreenWrite(0, PicturePixels(b), kPulseFrameBytes);
  LoadAsset(context, AssetNamed("pulse_background").offset, {{b.Picture, kPulsePictureBytes}});
  WaitForEvent(machine, context.player);
}

void StartFramePhase(SceneContext& context, PulseState& state, const PulseBuffers& b,
                     RenderParams& params) {
  Machine& machine = context.machine;
  params.target = b.Frame;
  ClearScreen(machine);
  SetPalette(machine, b.Picture + kRixHeaderBytes);
  SetObjectDistance(ObjectBlock(b), kSwingCentre);
  SetObjectShading(ObjectBlock(b), static_cast<int16_t>(ShadingMode::Flat));
  std::memcpy(b.Frame, PicturePixels(b), kPulseFrameBytes);
  state.ObjectAccumulators[0] = kPulseStartObjectX;
  state.LightAccumulators[0] = kPulseStartLightX;
  state.SwingPhase = 0;
  context.player.TickHookContext = &state;
  context.player.TickHook = PulseTick;
  // By the first frame the tick routine has set the swing distance.
  for (uint32_t i = 0; i < kRetracesBeforeFirstFrame; ++i) WaitRetraceEnd(machine);
}

}  // namespace

void PulseTick(void* context) { PulseTickStep(*static_cast<PulseState*>(context)); }

void PulseTickStep(PulseState& state) {
  state.SwingDistance = SwingDistance(state.SwingPhase);
  state.ObjectAccumulators[1] = AddWrapped(state.ObjectAccumulators[1], kSpinStep);
  state.LightAccumulators[1] = AddWrapped(state.LightAccumulators[1], -kSpinStep);
  state.SwingPhase = AddWrapped(state.SwingPhase, kSwingStep);
}

void PlacePulseObject(const PulseState& state, const PulseBuffers& buffers, RenderParams& params) {
  SetObjectDistance(ObjectBlock(buffers), state.SwingDistance);
  for (size_t i = 0; i < 3; ++i) {
    params.objectAngles[i] = AccumulatedAngle(state.ObjectAccumulators[i]);
    params.lightAngles[i] = AccumulatedAngle(state.LightAccumulators[i]);
  }
}

void RunPulsingObject(SceneContext& context, PulseState& state, SceneRenderer& renderer) {
  Machine& machine = context.machine;
  RenderParams& params = renderer.params;
  context.player.SyncFlag = 0;  // an event from before the scene is dropped
  state.ObjectAccumulators = {0, 0, 0};
  params.lightAngles = {0, 0, 0};
  params.offset = {0, 0, 0};
  SetVideoMode(machine, kGraphicsMode);
  const PulseBuffers b = TakePulseBuffers(context);
  ShowStill(context, b);  // event 1

  StartFramePhase(context, state, b, params);
  for (;;) {
    PlacePulseObject(state, b, params);
    RenderObject(renderer.state, params, ObjectBlock(b));
    WaitRetraceEnd(machine);
    machine.ScreenWrite(0, b.Frame, kPulseFrameBytes);
    std::memcpy(b.Frame, PicturePixels(b), kPulseFrameBytes);  // wipes the object
    if (context.player.SyncFlag == 1) break;
  }
  context.player.SyncFlag = 0;  // event 2
  context.player.TickHook = NoOpTick;
  context.player.TickHookContext = nullptr;
}

void PulsingObject(SceneContext& context) {
  RunPulsingObject(context, programPulse, ProgramRenderer());
}

}  // namespace velmora
