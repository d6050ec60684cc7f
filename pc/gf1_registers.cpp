/*
 * Models the chip's register file: a write takes a register number and a 16-bit word, and goes to
 * the voice chosen by the voice-select field or to a global field; a read gives the stored value
 * back in the same place. Byte-wide registers use the word's high byte both ways. Address
 * registers are split across two words into one 1/1024-byte position, and ramp writes reload the
 * voice's ramp countdown. Clearing the reset register's run bit stops every voice.
 */
#include "pc/gf1_registers.h"

#include "pc/gf1_volume.h"

namespace pc {
namespace {

// An address register pair: the high register holds address bits 19..7 in its
// bits 12..0, the low register address bits 6..0 and 9 fraction bits, so
// high << 16 | low is the position in 1/512 bytes; the model keeps one more
// fraction bit below them (written as 0).
void SetHigh(uint32_t& field, uint16_t word) {
  // Bits 0..16 (fraction and low address bits) are kept; word bits 0..12 land in bits 17..29. For
  // example, a high word of 1 with a low word of 0 gives 1 << 17, which is 128 bytes.
  field = (field & 0x1FFFFu) | (uint32_t{word & 0x1FFFu} << 17);
}
// This also zeroes bit 0, the model's extra fraction bit.
void SetLow(uint32_t& field, uint16_t word) { field = (field & ~0x1FFFFu) | (uint32_t{word} << 1); }
uint16_t High(uint32_t field) { return static_cast<uint16_t>((field >> 17) & 0x1FFFu); }
uint16_t Low(uint32_t field) { return static_cast<uint16_t>((field >> 1) & 0xFFFFu); }

// Byte registers read back in the high byte, the same place writes take them from.
uint16_t InHigh(uint8_t byte) { return static_cast<uint16_t>(byte << 8); }

// No interrupt is raised by this model, so its pending bit is never kept.
uint8_t WithoutIrqPending(uint8_t byte) { return static_cast<uint8_t>(byte & ~kGf1IrqPending); }

void WriteRampControl(Gf1Voice& v, uint8_t byte) {
  v.rampControl = WithoutIrqPending(byte);
  // Starting or restarting a ramp begins a full interval at the current rate.
  if (Gf1RampRunning(v)) v.rampCountdown = Gf1RampInterval(v.rampRate);
}

void WriteRampRate(Gf1Voice& v, uint8_t byte) {
  v.rampRate = byte;
  const uint16_t interval = Gf1RampInterval(byte);
  // A countdown longer than the new interval is cut to that interval, so a slower-to-faster change
  // takes effect at once. A zero countdown is also refilled.
  if (v.rampCountdown == 0 || v.rampCountdown > interval) v.rampCountdown = interval;
}

void WriteVoiceRegister(Gf1Voice& v, uint8_t reg, uint16_t word) {
  const auto byte = static_cast<uint8_t>(word >> 8);
  switch (reg) {
    case kGf1VoiceControl: v.control = WithoutIrqPending(byte); break;
    case kGf1Frequency: v.frequency = word; break;
    case kGf1LoopStartHigh: SetHigh(v.loopStart, word); break;
    case kGf1LoopStartLow: SetLow(v.loopStart, word); break;
    case kGf1EndHigh: SetHigh(v.end, word); break;
    case kGf1EndLow: SetLow(v.end, word); break;
    case kGf1RampRate: WriteRampRate(v, byte); break;
    case kGf1RampStart: v.rampStart = byte; break;
    case kGf1RampEnd: v.rampEnd = byte; break;
    // The low four bits of the word are dropped, so a read returns the level shifted back, with
    // those bits as zero.
    case kGf1Volume: v.level = static_cast<uint16_t>(word >> 4); break;
    case kGf1PositionHigh: SetHigh(v.position, word); break;
    case kGf1PositionLow: SetLow(v.position, word); break;
    // Only the low nibble of the byte is kept.
    case kGf1Pan: v.pan = static_cast<uint8_t>(byte & 0x0Fu); break;
    case kGf1VolumeControl: WriteRampControl(v, byte); break;
    default: break;
  }
}

uint16_t ReadVoiceRegister(const Gf1Voice& v, uint8_t reg) {
  switch (reg) {
    case kGf1VoiceControl: return InHigh(v.control);
    case kGf1Frequency: return v.frequency;
    case kGf1LoopStartHigh: return High(v.loopStart);
    case kGf1LoopStartLow: return Low(v.loopStart);
    case kGf1EndHigh: return High(v.end);
    case kGf1EndLow: return Low(v.end);
    case kGf1RampRate: return InHigh(v.rampRate);
    case kGf1RampStart: return InHigh(v.rampStart);
    case kGf1RampEnd: return InHigh(v.rampEnd);
    case kGf1Volume: return static_cast<uint16_t>(v.level << 4);
    case kGf1PositionHigh: return High(v.position);
    case kGf1PositionLow: return Low(v.position);
    case kGf1Pan: return InHigh(v.pan);
    case kGf1VolumeControl: return InHigh(v.rampControl);
    default: return 0;
  }
}

void WriteReset(Gf1State& state, uint8_t byte) {
  // Only the low three bits are stored.
  state.global.reset = static_cast<uint8_t>(byte & 0x07u);
  // The voices stop whenever the run bit is written as clear, even if it was already clear.
  if ((byte & kGf1ResetRun) == 0) Gf1ResetVoices(state);
}

}  // namespace

void Gf1ResetVoices(Gf1State& state) {
  for (Gf1Voice& v : state.voices) {
    v.control = static_cast<uint8_t>((v.control | kGf1Stopped | kGf1Stop) & ~kGf1IrqPending);
    v.rampControl =
        static_cast<uint8_t>((v.rampControl | kGf1Stopped | kGf1Stop) & ~kGf1IrqPending);
  }
  // The top two bits of the byte are set, along with the smallest active-voice field.
  state.global.activeVoices = 0xC0 | (kGf1MinActiveVoices - 1);
}

void Gf1WriteRegister(Gf1State& state, uint8_t reg, uint16_t word) {
  Gf1Global& g = state.global;
  const auto byte = static_cast<uint8_t>(word >> 8);
  if (reg <= kGf1VolumeControl) {
    // The voice number is masked to 0..31.
    WriteVoiceRegister(state.voices[g.voiceSelect & 0x1Fu], reg, word);
    return;
  }
  switch (reg) {
    case kGf1ActiveVoices: g.activeVoices = byte; break;
    // The low word is replaced whole; bits 16..19 are kept, giving a 20-bit address within the 1
    // MB memory.
    case kGf1DramLow: g.dramAddress = (g.dramAddress & 0xF0000u) | word; break;
    case kGf1DramHigh:
      g.dramAddress = (g.dramAddress & 0xFFFFu) | (uint32_t{byte & 0x0Fu} << 16);
      break;
    case kGf1Reset: WriteReset(state, byte); break;
    default:
      // These are stored and read back as bytes, with no other effect.
      if (reg >= 0x40 && reg <= 0x4F) g.other[reg - 0x40u] = byte;
      break;
  }
}

uint16_t Gf1ReadRegister(const Gf1State& state, uint8_t reg) {
  const Gf1Global& g = state.global;
  // Voice registers and the active-voice count are read at their write numbers plus
  // kGf1ReadOffset. The DRAM and reset registers are read at their own numbers.
  if (reg >= kGf1ReadOffset && reg <= kGf1ReadOffset + kGf1VolumeControl) {
    return ReadVoiceRegister(state.voices[g.voiceSelect & 0x1Fu],
                             static_cast<uint8_t>(reg - kGf1ReadOffset));
  }
  switch (reg) {
    case kGf1ReadOffset + kGf1ActiveVoices: return InHigh(g.activeVoices);
    case kGf1DramLow: return static_cast<uint16_t>(g.dramAddress & 0xFFFFu);
    case kGf1DramHigh: return InHigh(static_cast<uint8_t>(g.dramAddress >> 16));
    case kGf1Reset: return InHigh(g.reset);
    default:
      if (reg >= 0x40 && reg <= 0x4F) return InHigh(g.other[reg - 0x40u]);
      return 0;
  }
}

}  // namespace pc
