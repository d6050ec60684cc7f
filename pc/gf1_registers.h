// The GF1's register file as the data ports see it: register select at
// base+103h, data at base+104h (low byte) and base+105h (high byte).
#pragma once

#include <cstdint>

#include "pc/gf1_state.h"

namespace pc {

// GF1 register numbers. Voice registers act on the voice selected at base+102h;
// the read forms of the voice registers are the write numbers + 80h.
enum Gf1Register : uint8_t {
  kGf1VoiceControl = 0x00,
  kGf1Frequency = 0x01,
  kGf1LoopStartHigh = 0x02,
  kGf1LoopStartLow = 0x03,
  kGf1EndHigh = 0x04,
  kGf1EndLow = 0x05,
  kGf1RampRate = 0x06,
  kGf1RampStart = 0x07,
  kGf1RampEnd = 0x08,
  kGf1Volume = 0x09,
  kGf1PositionHigh = 0x0A,
  kGf1PositionLow = 0x0B,
  kGf1Pan = 0x0C,
  kGf1VolumeControl = 0x0D,
  kGf1ActiveVoices = 0x0E,
  kGf1DramLow = 0x43,
  kGf1DramHigh = 0x44,
  kGf1Reset = 0x4C,
  kGf1ReadOffset = 0x80,
};

// A completed register write. 16-bit registers take the whole word; 8-bit
// registers take its high byte, the byte written to base+105h.
void Gf1WriteRegister(Gf1State& state, uint8_t reg, uint16_t word);

// A register read: 16-bit registers as a word, 8-bit registers in the high
// byte (where base+105h shows them). Registers not modelled read as 0.
uint16_t Gf1ReadRegister(const Gf1State& state, uint8_t reg);

// What the reset register does with bit 0 clear: every voice and ramp stops
// and the chip goes back to 14 active voices.
void Gf1ResetVoices(Gf1State& state);

}  // namespace pc
