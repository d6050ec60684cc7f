// The GF1 chip's state as plain data: 32 voices, the global registers and the
// card's 1 MB of sample memory. Tests build their own and run the pieces on it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

inline constexpr uint32_t kGf1VoiceCount = 32;
inline constexpr uint32_t kGf1MemorySize = 0x100000;  // 1 MB, 20-bit addresses
inline constexpr uint32_t kGf1AddressMask = kGf1MemorySize - 1;
inline constexpr uint32_t kGf1MinActiveVoices = 14;
inline constexpr uint32_t kGf1VoiceClockHz = 617400;  // output rate times active voices

// Voice control (00h) and volume control (0Dh) share their low bits.
inline constexpr uint8_t kGf1Stopped = 0x01;
inline constexpr uint8_t kGf1Stop = 0x02;
inline constexpr uint8_t kGf1Bit16 = 0x04;  // voice control only
inline constexpr uint8_t kGf1Loop = 0x08;
inline constexpr uint8_t kGf1Bidirectional = 0x10;
inline constexpr uint8_t kGf1IrqEnable = 0x20;
inline constexpr uint8_t kGf1Backward = 0x40;  // voice: backward play; ramp: decreasing
inline constexpr uint8_t kGf1IrqPending = 0x80;

// Reset register (4Ch) bits.
inline constexpr uint8_t kGf1ResetRun = 0x01;
inline constexpr uint8_t kGf1ResetDac = 0x02;
// Mix control (base+0) bit that turns the line output off.
inline constexpr uint8_t kGf1MixLineOutOff = 0x02;

struct Gf1Voice {
  uint8_t control = kGf1Stopped | kGf1Stop;  // 00h
  uint16_t frequency = 0;                    // 01h: bytes per frame = value / 1024
  // Addresses in 1/1024 bytes: byte address (20 bits) << 10 | fraction (10 bits).
  // The registers show the upper 9 fraction bits; the lowest one carries bit 0
  // of the frequency value, so that a voice moves by exactly value / 1024.
  uint32_t loopStart = 0;  // 02h/03h
  uint32_t end = 0;        // 04h/05h
  uint32_t position = 0;   // 0Ah/0Bh, read back through 8Ah/8Bh
  uint8_t rampRate = 0;    // 06h: bits 5..0 step, bits 7..6 update interval
  uint8_t rampStart = 0;   // 07h: lower bound, in units of 16 levels
  uint8_t rampEnd = 0;     // 08h: upper bound, in units of 16 levels
  uint16_t level = 0;      // 09h bits 15..4: the 12-bit logarithmic volume, 0..4095
  uint8_t pan = 7;         // 0Ch: 0 left .. 15 right
  uint8_t rampControl = kGf1Stopped | kGf1Stop;  // 0Dh
  uint16_t rampCountdown = 1;                    // frames left until the ramp's next step
};

struct Gf1Global {
  uint8_t mixControl = 0x03;   // base+0: line in and line out off at power-up
  uint8_t irqDmaLatch = 0;     // base+0Bh, last value written (no IRQ or DMA is modelled)
  uint8_t adlibControl = 0;    // base+8
  uint8_t adlibData = 0;       // base+9
  uint8_t voiceSelect = 0;     // base+102h
  uint8_t registerSelect = 0;  // base+103h
  uint8_t dataLow = 0;         // base+104h, latched until the high byte completes a write
  uint8_t activeVoices = 0xC0 | (kGf1MinActiveVoices - 1);  // 0Eh
  uint8_t reset = 0;                                        // 4Ch: held in reset at power-up
  uint32_t dramAddress = 0;         // 43h (bits 15..0) and 44h (bits 19..16)
  std::array<uint8_t, 16> other{};  // 40h..4Fh not modelled beyond storage (DMA, timers, sampling)
};

struct Gf1State {
  std::array<Gf1Voice, kGf1VoiceCount> voices{};
  Gf1Global global{};
  std::vector<uint8_t> memory = std::vector<uint8_t>(kGf1MemorySize, 0);
};

// Number of voices the chip services, 14..32, from register 0Eh.
inline uint32_t Gf1ActiveVoiceCount(uint8_t activeVoicesRegister) {
  uint32_t n = (activeVoicesRegister & 0x1Fu) + 1u;
  return n < kGf1MinActiveVoices ? kGf1MinActiveVoices : n;
}

// The output rate in frames a second with `activeVoices` serviced (14 at least).
constexpr uint32_t Gf1OutputRateHz(uint32_t activeVoices) {
  return kGf1VoiceClockHz /
         (activeVoices < kGf1MinActiveVoices ? kGf1MinActiveVoices : activeVoices);
}

// The sound is heard only when the chip runs with its DAC on and line out is on.
inline bool Gf1OutputOn(const Gf1Global& g) {
  return (g.reset & (kGf1ResetRun | kGf1ResetDac)) == (kGf1ResetRun | kGf1ResetDac) &&
         (g.mixControl & kGf1MixLineOutOff) == 0;
}

}  // namespace pc
