#include "scenes/water_ripples.h"

#include <cstring>
#include <span>

#include "render3d/object_format.h"
#include "scenes/asset_load.h"
#include "scenes/refraction.h"
#include "services/machine_services.h"
#include "services/pictures.h"

namespace velmora {
namespace {

constexpr std::array<int32_t, 3> kAngleSteps{4, 3, 5};  // per tick, about x, y, z
constexpr int32_t kSinkStep = 13;                       // vertical offset per tick
constexpr int32_t kStartAngleX = 16'384;                // 256 steps, a quarter turn
constexpr int32_t kStartOffsetY = -384'000;             // -6,000 units, above the screen
constexpr uint32_t kAccumulatorShift = 6;

// The accumulators run for as long as the program; they wrap, never overflow.
int32_t AddWrapped(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The scene's variables live as long as the program.
WaterState programWater;

uint32_t AllocLow(SceneContext& context, uint32_t size) {
  uint32_t address = 0;
  ArenaAllocLow(context.services.arena, size, address);
  return address;
}

uint32_t AllocHigh(SceneContext& context, uint32_t size) {
  uint32_t address = 0;
  ArenaAllocHigh(context.services.arena, size, address);
  return address;
}

// The buffers in this order, each from its own pool: that fixes where each
// lies in the arena. A failed allocation is not looked at (its address stays
// 0). Both water grids start flat.
WaterBuffers TakeWaterBuffers(SceneContext& context) {
  WaterBuffers b;
  b.Texture = ArenaBytes(context, AllocLow(context, kWaterTextureBytes));
  b.Object = ArenaBytes(context, AllocLow(context, kWaterObjectBytes));
  b.WaterA.bytes = ArenaBytes(context, AllocHigh(context, kWaterGridBytes));
  b.WaterB.bytes = ArenaBytes(context, AllocHigh(context, kWaterGridBytes));
  b.Background = ArenaBytes(context, SceneAlloc(context, kWaterFrameBytes));
  b.RenderTarget = ArenaBytes(context, AllocHigh(context, kWaterFrameBytes));
  b.OutputFrame = ArenaBytes(context, AllocHigh(context, kWaterFrameBytes));
  std::memset(b.WaterB.bytes, 0, kWaterGridBytes);
  std::memset(b.WaterA.bytes, 0, kWaterGridBytes);
  return b;
}

// Background, environment texture and object: three loads, each at its item.
void LoadWaterAssets(SceneContext& context, const WaterBuffers& b) {
  LoadAsset(context, AssetNamed("water_background").offset, {{b.Background, kWaterFrameBytes}});
  LoadAsset(context, AssetNamed("water_texture").offset, {{b.Texture, kWaterTextureBytes}});
  LoadAsset(context, AssetNamed("object_mapped").offset, {{b.Object, kWaterObjectLoaded}});
}

std::span<uint8_t> ObjectBlock(const WaterBuffers& b) { return {b.Object, kWaterObjectBytes}; }

void InstallWaterTick(PlayerState& player, WaterState& state, const WaterBuffers& b) {
  state.WaterA = b.WaterA;
  state.WaterB = b.WaterB;
  state.SyncFlag = &player.SyncFlag;
  player.TickHookContext = &state;
  player.TickHook = WaterTick;
}

}  // namespace

void WaterTick(void* context) { WaterTickStep(*static_cast<WaterState*>(context)); }

void WaterTickStep(WaterState& state) {
  for (size_t i = 0; i < 3; ++i) {
    state.AngleAccumulators[i] = AddWrapped(state.AngleAccumulators[i], kAngleSteps[i]);
  }
  state.OffsetAccumulators[1] = AddWrapped(state.OffsetAccumulators[1], kSinkStep);
  if (*state.SyncFlag != 1) return;
  *state.SyncFlag = 0;
  ++state.DropCount;
  if (state.DropCount >= kLastDrop) state.SceneEnd = 1;
  // Events after the 49th can still come before the routine is removed; the
  // list holds 99 positions and nothing past it is read.
  if (state.DropCount > kDropPositionCount) return;
  // The grid the last step read, which the next step overwrites.
  const HeightGrid grid = state.WaterToggle == 1 ? state.WaterB : state.WaterA;
  StampDrop(grid, DropPositions[state.DropCount - 1u]);
}

void PlaceWaterObject(const WaterState& state, const WaterBuffers& buffers, RenderParams& params) {
  for (size_t i = 0; i < 3; ++i) {
    params.objectAngles[i] =
        static_cast<int16_t>((state.AngleAccumulators[i] >> kAccumulatorShift) & 1023);
    params.offset[i] = static_cast<int16_t>(state.OffsetAccumulators[i] >> kAccumulatorShift);
  }
  params.target = buffers.RenderTarget;
  SetObjectDistance(ObjectBlock(buffers), kWaterObjectDistance);
}

void RippleFrame(WaterState& state, const WaterBuffers& buffers) {
  state.WaterToggle = static_cast<uint8_t>(state.WaterToggle ^ 1u);
  const WaterGrids grids = GridsForToggle(state.WaterToggle, buffers.WaterA, buffers.WaterB);
  WaterStep(grids);
  Refract(grids.nxt, buffers.RenderTarget, buffers.OutputFrame);
}

void RunWaterRipples(SceneContext& context, WaterState& state, SceneRenderer& renderer) {
  Machine& machine = context.machine;
  SetVideoMode(machine, kGraphicsMode);
  const WaterBuffers b = TakeWaterBuffers(context);
  LoadWaterAssets(context, b);
  renderer.params.target = b.RenderTarget;
  renderer.params.envTexture = b.Texture;
  SetPalette(machine, b.Texture + kRixHeaderBytes);
  SetObjectShading(ObjectBlock(b), static_cast<int16_t>(ShadingMode::EnvMap));
  state.AngleAccumulators[0] = kStartAngleX;
  state.OffsetAccumulators[1] = kStartOffsetY;
  std::memcpy(b.RenderTarget, b.Background, kWaterFrameBytes);
  InstallWaterTick(context.player, state, b);

  for (;;) {
    PlaceWaterObject(state, b, renderer.params);
    RenderObject(renderer.state, renderer.params, ObjectBlock(b));
    RippleFrame(state, b);
    WaitRetraceEnd(machine);
    machine.ScreenWrite(0, b.OutputFrame, kWaterShownBytes);
    std::memcpy(b.RenderTarget, b.Background, kWaterFrameBytes);  // wipes the object
    if (state.SceneEnd == 1) break;
  }
  context.player.TickHook = NoOpTick;
  context.player.TickHookContext = nullptr;
}

void WaterRipples(SceneContext& context) {
  RunWaterRipples(context, programWater, ProgramRenderer());
}

}  // namespace velmora
