// One GF1 voice's wave side: reading its interpolated sample and moving its
// address on by one output frame.
#pragma once

#include <cstdint>

#include "pc/gf1_state.h"

namespace pc {

inline constexpr uint32_t kGf1FractionBits = 10;
inline constexpr uint32_t kGf1InterpolationBits = 9;
inline constexpr uint32_t kGf1PositionMask = (kGf1MemorySize << kGf1FractionBits) - 1;

inline bool Gf1VoiceRunning(const Gf1Voice& v) {
  return (v.control & (kGf1Stopped | kGf1Stop)) == 0;
}

// Address advance per frame in 1/1024 bytes: the frequency control value.
inline uint32_t Gf1Step(const Gf1Voice& v) { return v.frequency; }

// The 8-bit signed sample at a position, linearly interpolated with the next
// byte of memory by the position's upper 9 fraction bits; scaled by 512
// (range -65536..65024).
inline int32_t Gf1Sample(const uint8_t* memory, uint32_t position) {
  const uint32_t address = (position >> kGf1FractionBits) & kGf1AddressMask;
  const int32_t a = static_cast<int8_t>(memory[address]);
  const int32_t b = static_cast<int8_t>(memory[(address + 1u) & kGf1AddressMask]);
  const int32_t fraction =
      static_cast<int32_t>((position >> (kGf1FractionBits - kGf1InterpolationBits)) &
                           ((1u << kGf1InterpolationBits) - 1u));
  return a * 512 + (b - a) * fraction;
}

// What happens when a forward voice reaches its end address (position >= end):
// it stops there, jumps back to the loop start keeping the overshoot, or turns
// round when bidirectional.
void Gf1PassEnd(Gf1Voice& v);

// Moves a running voice on by one frame in either direction.
void Gf1StepPosition(Gf1Voice& v);

}  // namespace pc
