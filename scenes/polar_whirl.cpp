#include "scenes/polar_whirl.h"

#include "scenes/asset_load.h"
#include "scenes/polar_map_reader.h"
#include "scenes/screen_bytes.h"
#include "services/machine_services.h"
#include "services/pictures.h"

namespace velmora {

// floor(20 + 20 sin(2 pi 6 i / 256)) as double arithmetic gives it, with the
// two entries that reach 40 (i = 96 and 224) held at 39. Entry 128 is 19: the
// sine of 6 pi comes out a hair below zero.
const std::array<uint8_t, 256> PetalWave = {
    20, 22, 25, 28, 31, 33, 35, 37, 38, 39, 39, 39, 39, 38, 37, 36, 34, 31, 29, 26, 23, 20, 18, 15,
    12, 9,  7,  5,  3,  1,  0,  0,  0,  0,  0,  1,  3,  5,  7,  9,  12, 15, 18, 20, 23, 26, 29, 31,
    34, 36, 37, 38, 39, 39, 39, 39, 38, 37, 35, 33, 31, 28, 25, 22, 20, 17, 14, 11, 8,  6,  4,  2,
    1,  0,  0,  0,  0,  1,  2,  3,  5,  8,  10, 13, 16, 19, 21, 24, 27, 30, 32, 34, 36, 38, 39, 39,
    39, 39, 39, 38, 36, 34, 32, 30, 27, 24, 21, 19, 16, 13, 10, 8,  5,  3,  2,  1,  0,  0,  0,  0,
    1,  2,  4,  6,  8,  11, 14, 17, 19, 22, 25, 28, 31, 33, 35, 37, 38, 39, 39, 39, 39, 38, 37, 36,
    34, 31, 29, 26, 23, 20, 18, 15, 12, 9,  7,  5,  3,  1,  0,  0,  0,  0,  0,  1,  3,  5,  7,  9,
    12, 15, 18, 20, 23, 26, 29, 31, 34, 36, 37, 38, 39, 39, 39, 39, 38, 37, 35, 33, 31, 28, 25, 22,
    20, 17, 14, 11, 8,  6,  4,  2,  1,  0,  0,  0,  0,  1,  2,  3,  5,  8,  10, 13, 16, 19, 21, 24,
    27, 30, 32, 34, 36, 38, 39, 39, 39, 39, 39, 38, 36, 34, 32, 30, 27, 24, 21, 19, 16, 13, 10, 8,
    5,  3,  2,  1,  0,  0,  0,  0,  1,  2,  4,  6,  8,  11, 14, 17,
};

namespace {

constexpr auto kWhirlPictureBytes = static_cast<uint32_t>(RixImageBytes(256, 256));

// The counters live as long as the program.
WhirlState programWhirl;

}  // namespace

TexelPlaces WhirlPlaces(const uint8_t* polarMap) {
  return MakeTexelPlaces(polarMap,
                         [](uint8_t u, uint8_t v) { return TexelPlace(WhirlRow(u, v), u); });
}

void DrawWhirlFrame(Machine& machine, const uint8_t* texels, const TexelPlaces& whirlPlaces,
                    WhirlState& state, bool reveal) {
  WaitRetraceEnd(machine);
  const TexelMove move{0, state.SpinPhase};
  if (reveal) {
    // Rows past the limit keep what the screen holds.
    ScreenRun screen(machine);
    for (uint32_t i = 0; i < kFramePixels; ++i) {
      const uint16_t place = whirlPlaces[i];
      if ((place >> 8) > state.RevealLimit) continue;
      screen.Put(i, texels[MovedTexel(place, move)]);
    }
    screen.Flush();
  } else {
    DrawMovedTexels(machine, texels, whirlPlaces, move);
  }
  ++state.SpinPhase;
}

void RunPolarWhirl(SceneContext& context, WhirlState& state) {
  Machine& machine = context.machine;
  const uint32_t pictureAddress = SceneAlloc(context, kWhirlPictureBytes);
  const uint32_t mapAddress = SceneAlloc(context, kPolarMapBytes);
  uint8_t* picture = ArenaBytes(context, pictureAddress);
  uint8_t* polarMap = ArenaBytes(context, mapAddress);
  LoadAsset(context, AssetNamed("whirl").offset, {{picture, kWhirlPictureBytes}});
  ReadPolarMap(context, polarMap);
  SetVideoMode(machine, kGraphicsMode);
  SetPalette(machine, picture + kRixHeaderBytes);

  const uint8_t* texels = picture + kRixPixelsStart;
  const TexelPlaces places = WhirlPlaces(polarMap);
  for (;;) {
    const bool reveal = state.RevealLimit != kRevealFrames;
    if (reveal) ++state.RevealLimit;
    DrawWhirlFrame(machine, texels, places, state, reveal);
    if (context.player.SyncFlag == 1) {
      context.player.SyncFlag = 0;
      return;
    }
  }
}

void PolarWhirl(SceneContext& context) { RunPolarWhirl(context, programWhirl); }

}  // namespace velmora
