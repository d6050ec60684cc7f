#include "scenes/polar_flows.h"

#include "scenes/asset_load.h"
#include "scenes/polar_map_reader.h"
#include "services/machine_services.h"
#include "services/pictures.h"

namespace velmora {

constexpr std::array<int8_t, kRippleWaveEntries> BuildRippleWave() {
  std::array<int8_t, kRippleWaveEntries> table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = kRipplePeriod[i % kRipplePeriod.size()];
  return table;
}

const std::array<int8_t, kRippleWaveEntries> RippleWave = BuildRippleWave();

namespace {

constexpr auto kSquarePictureBytes = static_cast<uint32_t>(RixImageBytes(256, 256));
constexpr auto kStillPictureBytes = static_cast<uint32_t>(RixImageBytes(320, 200));
constexpr uint32_t kPictureBufferBytes = kSquarePictureBytes;  // reused by every phase
constexpr uint32_t kPolarMapBufferBytes = 128'999;

// The phase lives as long as the program.
FlowState programFlows;

template <Texel (*Rule)(uint8_t u, uint8_t v, uint8_t flowPhase)>
TexelPlaces RulePlaces(const uint8_t* polarMap) {
  return MakeTexelPlaces(polarMap, [](uint8_t u, uint8_t v) {
    const Texel t = Rule(u, v, 0);
    return TexelPlace(t.row, t.column);
  });
}

template <Texel (*Rule)(uint8_t u, uint8_t v, uint8_t flowPhase)>
TexelMove RuleMove(uint8_t flowPhase) {
  const Texel moved = Rule(0, 0, flowPhase);
  const Texel still = Rule(0, 0, 0);
  return {static_cast<uint8_t>(moved.row - still.row),
          static_cast<uint8_t>(moved.column - still.column)};
}

// Takes the event that ends a phase: true (and the flag cleared) when it came.
bool TakeSyncEvent(PlayerState& player) {
  if (player.SyncFlag != 1) return false;
  player.SyncFlag = 0;
  return true;
}

void WaitForSyncEvent(Machine& machine, PlayerState& player) {
  while (player.SyncFlag != 1) machine.Idle();
  player.SyncFlag = 0;
}

struct FlowBuffers {
  uint8_t* picture;
  const uint8_t* polarMap;
};

void ReadPicture(SceneContext& context, const FlowBuffers& buffers, const AssetItem& item,
                 uint32_t bytes) {
  LoadAsset(context, item.offset, {{buffers.picture, bytes}});
}

// The palette of the picture in the buffer, at once: no fade, no retrace wait.
void LoadPhasePalette(SceneContext& context, const FlowBuffers& buffers) {
  SetPalette(context.machine, buffers.picture + kRixHeaderBytes);
}

void RunSwirlPhase(SceneContext& context, const FlowBuffers& buffers, FlowState& state) {
  const TexelPlaces places = SwirlPlaces(buffers.polarMap);
  do {
    DrawSwirlFrame(context.machine, buffers.picture + kRixPixelsStart, places, state);
  } while (!TakeSyncEvent(context.player));
}

void RunTunnelPhase(SceneContext& context, const FlowBuffers& buffers, FlowState& state) {
  const TexelPlaces places = TunnelPlaces(buffers.polarMap);
  do {
    DrawTunnelFrame(context.machine, buffers.picture + kRixPixelsStart, places, state);
  } while (!TakeSyncEvent(context.player));
}

void RunStillPhase(SceneContext& context, const FlowBuffers& buffers) {
  context.machine.ScreenWrite(0, buffers.picture + kRixPixelsStart, kFramePixels);
  WaitForSyncEvent(context.machine, context.player);
}

}  // namespace

TexelPlaces SwirlPlaces(const uint8_t* polarMap) { return RulePlaces<SwirlTexel>(polarMap); }
TexelPlaces TunnelPlaces(const uint8_t* polarMap) { return RulePlaces<TunnelTexel>(polarMap); }
TexelMove SwirlMove(uint8_t flowPhase) { return RuleMove<SwirlTexel>(flowPhase); }
TexelMove TunnelMove(uint8_t flowPhase) { return RuleMove<TunnelTexel>(flowPhase); }

void DrawSwirlFrame(Machine& machine, const uint8_t* texels, const TexelPlaces& swirlPlaces,
                    FlowState& state) {
  WaitRetraceEnd(machine);
  DrawMovedTexels(machine, texels, swirlPlaces, SwirlMove(state.FlowPhase));
  --state.FlowPhase;
}

void DrawTunnelFrame(Machine& machine, const uint8_t* texels, const TexelPlaces& tunnelPlaces,
                     FlowState& state) {
  WaitRetraceEnd(machine);
  DrawMovedTexels(machine, texels, tunnelPlaces, TunnelMove(state.FlowPhase));
  ++state.FlowPhase;
}

void RunPolarFlows(SceneContext& context, FlowState& state) {
  const uint32_t pictureAddress = SceneAlloc(context, kPictureBufferBytes);
  const uint32_t mapAddress = SceneAlloc(context, kPolarMapBufferBytes);
  uint8_t* polarMap = ArenaBytes(context, mapAddress);
  const FlowBuffers buffers{ArenaBytes(context, pictureAddress), polarMap};

  ReadPicture(context, buffers, AssetNamed("swirl_1"), kSquarePictureBytes);
  ReadPolarMap(context, polarMap);
  context.player.SyncFlag = 0;  // an event that came before or during loading is dropped
  SetVideoMode(context.machine, kGraphicsMode);

  LoadPhasePalette(context, buffers);
  RunSwirlPhase(context, buffers, state);

  ReadPicture(context, buffers, AssetNamed("tunnel"), kSquarePictureBytes);
  LoadPhasePalette(context, buffers);
  RunTunnelPhase(context, buffers, state);

  ReadPicture(context, buffers, AssetNamed("swirl_2"), kSquarePictureBytes);
  LoadPhasePalette(context, buffers);
  RunSwirlPhase(context, buffers, state);

  ReadPicture(context, buffers, AssetNamed("flow_still_1"), kStillPictureBytes);
  LoadPhasePalette(context, buffers);
  RunStillPhase(context, buffers);

  ReadPicture(context, buffers, AssetNamed("flow_still_2"), kStillPictureBytes);
  LoadPhasePalette(context, buffers);
  RunStillPhase(context, buffers);
}

void PolarFlows(SceneContext& context) { RunPolarFlows(context, programFlows); }

}  // namespace velmora
