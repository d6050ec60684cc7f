#include "pc/gf1_volume.h"

#include <array>

namespace pc {
namespace {

constexpr uint32_t ISqrt(uint64_t x) {
  uint64_t r = 0;
  for (uint64_t bit = uint64_t{1} << 62; bit != 0; bit >>= 2) {
    if (x >= r + bit) {
      x -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
  }
  return static_cast<uint32_t>(r);
}

// sqrt(share / 15) in units of 1/32768, for share 0..15.
constexpr std::array<uint32_t, 16> MakePanTable() {
  std::array<uint32_t, 16> table{};
  for (uint64_t share = 0; share < 16; ++share) table[share] = ISqrt((share << 30) / 15u);
  return table;
}

constexpr std::array<uint32_t, 16> kPanTable = MakePanTable();
static_assert(kPanTable[15] == 32768 && kPanTable[0] == 0);

}  // namespace

uint32_t Gf1LevelGain(uint16_t level) {
  if (level == 0) return 0;
  uint32_t exponent = (level >> 8) & 0x0Fu;
  uint32_t mantissa = level & 0xFFu;
  return ((256u + mantissa) << exponent) >> 8;
}

uint32_t Gf1PanGain(uint8_t pan, bool right) {
  const uint32_t p = pan & 0x0Fu;
  return kPanTable[right ? p : 15u - p];
}

Gf1SideGains Gf1VoiceGains(const Gf1Voice& v) {
  const uint64_t gain = Gf1LevelGain(v.level);
  const uint64_t half = 1u << 14;
  return {static_cast<int64_t>((gain * Gf1PanGain(v.pan, false) + half) >> 15),
          static_cast<int64_t>((gain * Gf1PanGain(v.pan, true) + half) >> 15)};
}

uint16_t Gf1RampInterval(uint8_t rampRate) {
  static constexpr std::array<uint16_t, 4> kIntervals = {1, 8, 64, 512};
  return kIntervals[rampRate >> 6];
}

void Gf1RampStep(Gf1Voice& v) {
  const int32_t step = v.rampRate & 0x3F;
  const int32_t lower = int32_t{v.rampStart} << 4;
  const int32_t upper = int32_t{v.rampEnd} << 4;
  const bool down = (v.rampControl & kGf1Backward) != 0;
  const int32_t next = down ? int32_t{v.level} - step : int32_t{v.level} + step;
  const bool atBound = down ? next <= lower : next >= upper;
  if (!atBound) {
    v.level = static_cast<uint16_t>(next);
    return;
  }
  const int32_t bound = down ? lower : upper;
  if ((v.rampControl & kGf1Loop) == 0) {
    v.level = static_cast<uint16_t>(bound);
    v.rampControl = static_cast<uint8_t>(v.rampControl | kGf1Stopped);
  } else if ((v.rampControl & kGf1Bidirectional) != 0) {
    v.level = static_cast<uint16_t>(bound);
    v.rampControl = static_cast<uint8_t>(v.rampControl ^ kGf1Backward);
  } else {
    v.level = static_cast<uint16_t>(down ? upper : lower);
  }
}

}  // namespace pc
