// The GF1's volume path: logarithmic levels, the pan law and the hardware ramp.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/gf1_state.h"

namespace pc {

// The gains are inline, as is the ramp's interval: a ramping voice asks for
// them at every step.
namespace gf1_volume_detail {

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
  for (std::size_t share = 0; share < 16; ++share) {
    table[share] = ISqrt((uint64_t{share} << 30) / 15u);
  }
  return table;
}

constexpr std::array<uint32_t, 16> kPanTable = MakePanTable();
static_assert(kPanTable[15] == 32768 && kPanTable[0] == 0);

}  // namespace gf1_volume_detail

// Gain of a 12-bit level (exponent in bits 11..8, mantissa in bits 7..0) in
// units of 1/65536: (1 + m/256) * 2^(e - 16), so FFFh is just under unity and
// each exponent step is 6 dB. Level 0 is silence.
inline uint32_t Gf1LevelGain(uint16_t level) {
  if (level == 0) return 0;
  uint32_t exponent = (level >> 8) & 0x0Fu;
  uint32_t mantissa = level & 0xFFu;
  return ((256u + mantissa) << exponent) >> 8;
}

// Gain of one side at pan 0..15 in units of 1/32768: the left side follows
// sqrt((15 - p) / 15), the right sqrt(p / 15), so 0 and 15 are fully one-sided.
inline uint32_t Gf1PanGain(uint8_t pan, bool right) {
  const uint32_t p = pan & 0x0Fu;
  return gf1_volume_detail::kPanTable[right ? p : 15u - p];
}

// A voice's gain on each side in units of 1/65536: level times pan.
struct Gf1SideGains {
  int64_t left;
  int64_t right;
};
inline Gf1SideGains Gf1VoiceGains(const Gf1Voice& v) {
  const uint64_t gain = Gf1LevelGain(v.level);
  const uint64_t half = 1u << 14;
  return {static_cast<int64_t>((gain * Gf1PanGain(v.pan, false) + half) >> 15),
          static_cast<int64_t>((gain * Gf1PanGain(v.pan, true) + half) >> 15)};
}

// Frames between two steps of the ramp: 1, 8, 64 or 512 from bits 7..6 of 06h.
inline uint16_t Gf1RampInterval(uint8_t rampRate) {
  constexpr std::array<uint16_t, 4> kIntervals = {1, 8, 64, 512};
  return kIntervals[rampRate >> 6];
}

inline bool Gf1RampRunning(const Gf1Voice& v) {
  return (v.rampControl & (kGf1Stopped | kGf1Stop)) == 0;
}

// One step of the ramp: the level moves by the rate's step towards the bound
// of its direction; on reaching or passing it the level lands exactly on the
// bound and the ramp stops (or turns round or starts over when looping).
void Gf1RampStep(Gf1Voice& v);

}  // namespace pc
