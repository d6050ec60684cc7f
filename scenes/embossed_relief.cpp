#include "scenes/embossed_relief.h"

#include <algorithm>
#include <cstring>

#include "render3d/trig_tables.h"
#include "scenes/asset_load.h"
#include "scenes/screen_bytes.h"
#include "services/machine_services.h"
#include "services/pictures.h"

namespace velmora {
namespace {

constexpr uint16_t kSequencerIndex = 0x3C4;
constexpr uint16_t kSequencerData = 0x3C5;
constexpr uint16_t kCrtcIndex = 0x3D4;
constexpr uint16_t kCrtcData = 0x3D5;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint8_t kMapMask = 0x02;

// The variables live as long as the program: ReliefStage is not reset.
ReliefState programRelief;

void SetSequencer(Machine& machine, uint8_t index, uint8_t value) {
  machine.Out8(kSequencerIndex, index);
  machine.Out8(kSequencerData, value);
}

void SetCrtc(Machine& machine, uint8_t index, uint8_t value) {
  machine.Out8(kCrtcIndex, index);
  machine.Out8(kCrtcData, value);
}

void SelectPlaneOfColumn(Machine& machine, uint32_t x) {
  SetSequencer(machine, kMapMask, static_cast<uint8_t>(1u << (x & 3)));
}

uint32_t ScreenOffset(uint32_t x, uint32_t screenRow) {
  return kScreenRowBytes * screenRow + x / 4;
}

ReliefMaps AllocateMaps(SceneContext& context) {
  uint32_t address[6];
  for (uint32_t i = 0; i < 5; ++i) address[i] = SceneAlloc(context, kMapBytes);
  address[5] = SceneAlloc(context, kClosingBytes);
  return {ArenaBytes(context, address[0]), ArenaBytes(context, address[1]),
          ArenaBytes(context, address[2]), ArenaBytes(context, address[3]),
          ArenaBytes(context, address[4]), ArenaBytes(context, address[5])};
}

void LoadReliefAssets(SceneContext& context, const ReliefMaps& maps, ReliefState& state) {
  // The base map is a RawImage read as its 63,999 pixels: the buffer's last
  // byte is never loaded (and never lit).
  LoadAsset(context, AssetNamed("height_map_base").offset,
            {{maps.HeightField, kRawPixelsStored}, {state.ReliefPalette.data(), kPaletteBytes}});
  std::memcpy(maps.BaseMap, maps.HeightField, kMapBytes);
  LoadAsset(context, AssetNamed("height_map_2").offset, {{maps.RiseMapA, kMapBytes}});
  LoadAsset(context, AssetNamed("height_map_4").offset, {{maps.SpareMap, kMapBytes}});
  LoadAsset(context, AssetNamed("height_map_3").offset, {{maps.RiseMapB, kMapBytes}});
  // Past the RixImage header: palette and pixels land in separate buffers.
  LoadAsset(context, AssetNamed("relief_closing").offset + kRixHeaderBytes,
            {{state.PicturePalette.data(), kPaletteBytes}, {maps.ClosingPicture, kClosingBytes}});
}

// Mode 13h turned into the unchained 320x400 mode, screen cleared.
void SetUpUnchainedMode(Machine& machine) {
  SetVideoMode(machine, kGraphicsMode);
  SetSequencer(machine, 0x04, 0x06);  // memory mode: planes addressed separately
  SetCrtc(machine, 0x14, 0x00);       // underline location: doubleword addressing off
  SetCrtc(machine, 0x17, 0xE3);       // mode control: byte addressing
  SetCrtc(machine, 0x13, 0x28);       // offset: 80 bytes per row
  SetSequencer(machine, kMapMask, 0x0F);
  SetCrtc(machine, 0x09, 0x00);  // maximum scan line: each row once, 400 rows
  const uint8_t zero = 0;
  for (uint32_t offset = 0; offset < kMapBytes; ++offset) PutScreenByte(machine, offset, zero);
  SetCrtc(machine, 0x0C, 0x00);  // start address
  SetCrtc(machine, 0x0D, 0x00);
}

// Maps taken and loaded, the unchained mode set with the relief's palette, the
// rises flat and the light at the start of its path.
ReliefMaps StartRelief(SceneContext& context, ReliefState& state) {
  const ReliefMaps maps = AllocateMaps(context);
  LoadReliefAssets(context, maps, state);
  SetUpUnchainedMode(context.machine);
  SetPalette(context.machine, state.ReliefPalette.data());
  state.RiseA = 0;
  state.RiseB = 0;
  state.LightPhase = 0;
  return maps;
}

// The frame loop, until stage 7. Each frame waits for the start of a retrace
// once it is drawn: the rises and the light advance per frame, so pacing them
// by the retrace keeps their speed at the display's rate.
void RunFrameLoop(SceneContext& context, const ReliefMaps& maps, ReliefState& state) {
  for (;;) {
    if (context.player.SyncFlag != 0) {
      context.player.SyncFlag = 0;
      ++state.ReliefStage;
    }
    if (!ReliefStageStep(state, maps)) return;
    PlaceLight(state);
    CombineHeights(maps, state.RiseA, state.RiseB);
    DrawRelief(context.machine, maps.HeightField, state.LightX, state.LightY);
    state.LightPhase += 4;
    WaitRetraceStart(context.machine);
  }
}

void BlackenDac(Machine& machine) {
  machine.Out8(kDacWriteIndex, 0);
  for (uint32_t i = 0; i < kPaletteBytes; ++i) machine.Out8(kDacData, 0);
}

void DrawClosingPicture(Machine& machine, const uint8_t* picture) {
  for (uint32_t x = kReliefWidth; x-- > 0;) {
    SelectPlaneOfColumn(machine, x);
    for (uint32_t y = 0; y < kClosingHeight; ++y) {
      PutScreenByte(machine, ScreenOffset(x, y), picture[kReliefWidth * y + x]);
    }
  }
}

void RunClosing(SceneContext& context, const ReliefMaps& maps, ReliefState& state) {
  Machine& machine = context.machine;
  context.player.SyncFlag = 0;
  BlackenDac(machine);
  DrawClosingPicture(machine, maps.ClosingPicture);
  SetPalette(machine, state.PicturePalette.data());
  for (uint32_t i = 0; i < kPaletteBytes; ++i) {
    state.FadeLevels[i] = static_cast<uint16_t>(state.PicturePalette[i] << 8);
  }
  while (context.player.SyncFlag != 1) machine.Idle();  // the flag stays set
  for (uint32_t step = 0; step < kFadeSteps; ++step) {
    FadeStep(machine, state);
    WaitRetraceStart(machine);
  }
  context.player.SyncFlag = 0;
}

// A light farther than this from a pixel leaves it dark whatever its slope
// (slopes reach 255, light reaches 127), so the light is held this close to
// the relief: every difference then fits 16 bits, and the row's arithmetic
// runs in 16-bit lanes, which the compiler packs eight or more to a vector.
constexpr int32_t kLightReach = 512;

int16_t HeldNear(int16_t light, int32_t size) {
  return static_cast<int16_t>(std::clamp(int32_t{light}, -kLightReach, size + kLightReach));
}

// ReliefColour's falloff in 16 bits: 127 less the distance of the slope from
// the light's distance, not below 0.
inline int16_t Falloff16(int16_t slope, int16_t distance) {
  const auto off = static_cast<int16_t>(slope - distance);
  const auto magnitude = std::max(off, static_cast<int16_t>(-off));
  return std::max(static_cast<int16_t>(127 - magnitude), int16_t{0});
}

// Row y's colours of columns 1 to 318 into colours[1..318], as ReliefColour
// gives them.
void LightRow(const uint8_t* heightField, uint32_t y, int16_t lightX, int16_t lightY,
              uint8_t* colours) {
  const uint8_t* above = heightField + kReliefWidth * (y - 1);
  const uint8_t* row = above + kReliefWidth;
  const uint8_t* below = row + kReliefWidth;
  const int16_t heldX = HeldNear(lightX, static_cast<int32_t>(kReliefWidth));
  const auto distanceY = static_cast<int16_t>(
      static_cast<int32_t>(y) - HeldNear(lightY, static_cast<int32_t>(kReliefHeight)));
  for (uint32_t x = 1; x <= kReliefWidth - 2; ++x) {
    const auto gx = static_cast<int16_t>(row[x + 1] - row[x - 1]);
    const auto gy = static_cast<int16_t>(below[x] - above[x]);
    const auto ix =
        static_cast<uint16_t>(Falloff16(gx, static_cast<int16_t>(static_cast<int16_t>(x) - heldX)));
    const auto iy = static_cast<uint16_t>(Falloff16(gy, distanceY));
    colours[x] = static_cast<uint8_t>(static_cast<uint16_t>(ix * iy) >> 6);
  }
}

}  // namespace

bool ReliefStageStep(ReliefState& state, const ReliefMaps& maps) {
  switch (state.ReliefStage) {
    case 1:
      ++state.RiseA;
      if (state.RiseA == kRiseTop) state.ReliefStage = 2;
      return true;
    case 3:
      --state.RiseA;
      state.RiseB = static_cast<uint8_t>(state.RiseB + 2);
      if (state.RiseB == kRiseTop) {
        state.ReliefStage = 4;
        std::memcpy(maps.RiseMapA, maps.SpareMap, kMapBytes);
      }
      return true;
    case 5:
      state.RiseB = static_cast<uint8_t>(state.RiseB - 2);
      state.RiseA = static_cast<uint8_t>(state.RiseA + 2);
      if (state.RiseA == kRiseTop) state.ReliefStage = 6;
      return true;
    case 7: return false;
    default: return true;  // 0, 2, 4, 6: the light moves only
  }
}

void PlaceLight(ReliefState& state) {
  const uint32_t i = state.LightPhase % kAngleSteps;
  const int32_t sine = SinTab16[i];
  const int32_t cosine = CosTab16[i];
  // Arithmetic shifts: floor divisions by 1,024 and 2,048.
  state.LightX = static_cast<int16_t>(((sine + cosine) >> 10) + 160);
  state.LightY = static_cast<int16_t>((sine >> 11) + 100);
}

void CombineHeights(const ReliefMaps& maps, uint8_t riseA, uint8_t riseB) {
  // The maps' addresses held apart: a byte store may alias the struct, and
  // would make every iteration fetch them again instead of a vector's worth.
  const uint8_t* const base = maps.BaseMap;
  const uint8_t* const riseMapA = maps.RiseMapA;
  const uint8_t* const riseMapB = maps.RiseMapB;
  uint8_t* const field = maps.HeightField;
  for (uint32_t k = 0; k < kMapBytes; ++k) {
    const auto a = static_cast<uint8_t>(riseMapA[k] + riseA);
    const auto b = static_cast<uint8_t>(riseMapB[k] + riseB);
    field[k] = std::max({base[k], a, b});
  }
}

// Each pixel is written once and nothing reads the screen meanwhile, so the
// order of the writes is free: row by row, each row's four planes as four
// runs of bytes, in place of the column-by-column walk with a write per
// pixel. The planes go 2, 3, 0, 1 so that the map mask ends on column 1's
// plane, where the column walk left it.
void DrawRelief(Machine& machine, const uint8_t* heightField, int16_t lightX, int16_t lightY) {
  std::array<uint8_t, kReliefWidth> colours{};
  std::array<uint8_t, kScreenRowBytes> run{};
  for (uint32_t y = 1; y <= kReliefHeight - 2; ++y) {
    LightRow(heightField, y, lightX, lightY, colours.data());
    for (uint32_t k = 0; k < 4; ++k) {
      const uint32_t plane = (k + 2) & 3;
      const uint32_t first = plane == 0 ? 4 : plane;  // columns 0 and 319 are not lit
      const uint32_t last = plane == 3 ? kReliefWidth - 5 : kReliefWidth - 4 + plane;
      uint32_t count = 0;
      for (uint32_t x = first; x <= last; x += 4) run[count++] = colours[x];
      SelectPlaneOfColumn(machine, plane);
      machine.ScreenWrite(ScreenOffset(first, y + kReliefTopRow), run.data(), count);
    }
  }
}

void FadeStep(Machine& machine, ReliefState& state) {
  for (uint32_t i = 0; i < kPaletteBytes; ++i) {
    state.FadeLevels[i] = static_cast<uint16_t>(state.FadeLevels[i] - state.PicturePalette[i]);
  }
  machine.Out8(kDacWriteIndex, 0);
  for (uint32_t i = 0; i < kPaletteBytes; ++i) {
    machine.Out8(kDacData, static_cast<uint8_t>(state.FadeLevels[i] >> 8));
  }
}

void RunEmbossedRelief(SceneContext& context, ReliefState& state) {
  const ReliefMaps maps = StartRelief(context, state);
  RunFrameLoop(context, maps, state);
  RunClosing(context, maps, state);
}

void EmbossedRelief(SceneContext& context) { RunEmbossedRelief(context, programRelief); }

}  // namespace velmora
