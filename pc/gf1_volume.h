// The GF1's volume path: logarithmic levels, the pan law and the hardware ramp.
#pragma once

#include <cstdint>

#include "pc/gf1_state.h"

namespace pc {

// Gain of a 12-bit level (exponent in bits 11..8, mantissa in bits 7..0) in
// units of 1/65536: (1 + m/256) * 2^(e - 16), so FFFh is just under unity and
// each exponent step is 6 dB. Level 0 is silence.
uint32_t Gf1LevelGain(uint16_t level);

// Gain of one side at pan 0..15 in units of 1/32768: the left side follows
// sqrt((15 - p) / 15), the right sqrt(p / 15), so 0 and 15 are fully one-sided.
uint32_t Gf1PanGain(uint8_t pan, bool right);

// A voice's gain on each side in units of 1/65536: level times pan.
struct Gf1SideGains {
  int64_t left;
  int64_t right;
};
Gf1SideGains Gf1VoiceGains(const Gf1Voice& v);

// Frames between two steps of the ramp: 1, 8, 64 or 512 from bits 7..6 of 06h.
uint16_t Gf1RampInterval(uint8_t rampRate);

inline bool Gf1RampRunning(const Gf1Voice& v) {
  return (v.rampControl & (kGf1Stopped | kGf1Stop)) == 0;
}

// One step of the ramp: the level moves by the rate's step towards the bound
// of its direction; on reaching or passing it the level lands exactly on the
// bound and the ramp stops (or turns round or starts over when looping).
void Gf1RampStep(Gf1Voice& v);

}  // namespace pc
