/*
 * Drives the card's GF1 synthesizer through the Machine's port calls: each register access first
 * selects a register on the register-select port, then moves data through the data ports. GfInit
 * must run first, because it fills in GfState's port fields from basePort. GfInit resets the card
 * and quiets all 32 voices, and GfUpload copies sample bytes into card memory one bank at a time.
 * GfSetAddress and GfRampVolume write to whichever voice GfSelectVoice last chose. GfDelay and
 * GfSettle only spend time on port reads whose values are dropped.
 */
#include "music/gf1_driver.h"

namespace velmora {
namespace {

constexpr uint16_t kMixControlOffset = 0x000;
constexpr uint16_t kTimerControlOffset = 0x008;
constexpr uint16_t kTimerDataOffset = 0x009;
constexpr uint16_t kIrqDmaLatchOffset = 0x00B;
constexpr uint16_t kSystemSettlePort = 0x0000;
constexpr uint16_t kDelayPort = 0x0300;
constexpr uint8_t kVoiceCount = 32;
constexpr uint8_t kSilencedVoices = 30;

// Each card port lies at a fixed offset from basePort; with base 0x240, offset 0x103 gives 0x343.
uint16_t Port(const GfState& s, uint16_t offset) {
  return static_cast<uint16_t>(s.basePort + offset);
}

// A voice silenced, started in place and its ramp stopped; the reset does this
// twice to every voice, from the highest down.
void QuietVoice(Machine& m, const GfState& s, uint8_t voice) {
  GfSelectVoice(m, s, voice);
  GfWrite16(m, s, kGfVolume, 0x0000);
  GfWrite8(m, s, kGfVoiceControl, 0x00);
  GfWrite8(m, s, kGfVolumeControl, 0x03);
  GfDelay(m);
}

}  // namespace

void GfSelectVoice(Machine& m, const GfState& s, uint8_t voice) {
  m.Out8(s.voiceSelectPort, voice);
}

// The register select stays set after this call, so later data-port writes reach the same
// register; GfUpload relies on this.
void GfWrite8(Machine& m, const GfState& s, uint8_t reg, uint8_t value) {
  m.Out8(s.registerSelectPort, reg);
  m.Out8(s.dataHighPort, value);
}

void GfWrite16(Machine& m, const GfState& s, uint8_t reg, uint16_t value) {
  m.Out8(s.registerSelectPort, reg);
  m.Out16(s.dataLowPort, value);
}

uint16_t GfRead16(Machine& m, const GfState& s, uint8_t reg) {
  m.Out8(s.registerSelectPort, reg);
  return m.In16(s.dataLowPort);
}

void GfSettle(Machine& m, const GfState& s, GfSettlePort port) {
  const uint16_t p = port == GfSettlePort::System ? kSystemSettlePort : Port(s, kMixControlOffset);
  // Each read is a poll point, so interrupts that fell due are delivered during the wait.
  for (int i = 0; i < 6; ++i) static_cast<void>(m.In8(p));
}

void GfDelay(Machine& m) {
  // 16 rounds of 7 reads make 112 reads of port 0x300 in all.
  for (int round = 0; round < 16; ++round) {
    for (int i = 0; i < 7; ++i) static_cast<void>(m.In8(kDelayPort));
  }
}

void GfSetAddress(Machine& m, const GfState& s, uint8_t highRegister, uint32_t address) {
  // Bits 7 and up go into the high register, and bits 0..6 go into bits 9..15 of the next one; for
  // 0x1234, high gets 0x24 and low gets 0x6800.
  GfWrite16(m, s, highRegister, static_cast<uint16_t>(address >> 7));
  GfWrite16(m, s, static_cast<uint8_t>(highRegister + 1u),
            static_cast<uint16_t>((address & 0x7Fu) << 9));
}

uint16_t GfAddressFromRegisters(uint16_t high, uint16_t low) {
  // Undoes GfSetAddress for 16-bit addresses: 0x24 and 0x6800 give back 0x1234.
  return static_cast<uint16_t>(uint32_t{high} << 7 | ((low >> 9) & 0x7Fu));
}

void GfInit(Machine& m, GfState& s) {
  // These must be set before the first register write below, since every GfWrite goes through
  // them.
  s.voiceSelectPort = Port(s, 0x102);
  s.registerSelectPort = Port(s, 0x103);
  s.dataLowPort = Port(s, 0x104);
  s.dataHighPort = Port(s, 0x105);
  s.dramPort = Port(s, 0x107);

  m.Out8(Port(s, kMixControlOffset), 0x0B);
  GfWrite8(m, s, kGfReset, 0x00);
  GfDelay(m);
  GfWrite8(m, s, kGfReset, 0x01);
  GfDelay(m);
  GfWrite8(m, s, kGfDmaControl, 0x00);
  GfWrite8(m, s, kGfTimerControl, 0x00);
  GfWrite8(m, s, kGfSamplingControl, 0x00);
  GfWrite8(m, s, kGfActiveVoices, static_cast<uint8_t>(0xC0u | (kPlayerVoices - 1u)));
  for (int voice = kVoiceCount - 1; voice >= 0; --voice) {
    QuietVoice(m, s, static_cast<uint8_t>(voice));
    QuietVoice(m, s, static_cast<uint8_t>(voice));
  }
  for (uint8_t voice = 0; voice < kVoiceCount; ++voice) {
    GfSelectVoice(m, s, voice);
    GfWrite8(m, s, kGfRampRate, 0x3F);
    GfWrite16(m, s, kGfVolume, 0x0002);
  }
  m.Out8(Port(s, kMixControlOffset), 0x08);
  m.Out8(Port(s, kIrqDmaLatchOffset), 0x00);
  m.Out8(Port(s, kMixControlOffset), 0x49);
  m.Out8(Port(s, kIrqDmaLatchOffset), 0x41);
  GfWrite8(m, s, kGfReset, 0x03);
}

void GfUpload(Machine& m, const GfState& s, uint32_t address, const uint8_t* source,
              uint32_t count) {
  uint32_t done = 0;
  // Each pass writes the bank byte (bits 16..23) and then reselects the low DRAM register, which
  // that write replaced. For example, 0x1FFFE with count 4 puts two bytes in bank 1 and two in
  // bank 2 from 0x20000. With count 0, only the bank register is written.
  for (;;) {
    GfWrite8(m, s, kGfDramHigh, static_cast<uint8_t>(address >> 16));
    m.Out8(s.registerSelectPort, kGfDramLow);
    auto low = static_cast<uint16_t>(address);
    do {
      if (done == count) return;
      m.Out16(s.dataLowPort, low);
      m.Out8(s.dramPort, source[done]);
      ++done;
      ++low;
    } while (low != 0);
    // The low 16 bits wrapped: the next byte lies in the next 64 KB bank.
    address = (address & ~0xFFFFu) + 0x10000u;
    if (done == count) return;
  }
}

void GfRampVolume(Machine& m, const GfState& s, uint16_t from, uint16_t to) {
  GfWrite8(m, s, kGfVolumeControl, 0x03);
  // The limits go from the lower value to the higher one, with 0x40 meaning downward. From 0x1000
  // to 0x8000 gives start 0x10, end 0x80 and direction 0x00, while equal values count as downward.
  const bool upward = from < to;
  const uint8_t direction = upward ? 0x00 : 0x40;
  const uint16_t lower = upward ? from : to;
  const uint16_t higher = upward ? to : from;
  GfWrite8(m, s, kGfRampStart, static_cast<uint8_t>(lower >> 8));
  GfWrite8(m, s, kGfRampEnd, static_cast<uint8_t>(higher >> 8));
  GfWrite8(m, s, kGfVolumeControl, direction);
}

void GfSilence(Machine& m, const GfState& s) {
  for (uint8_t voice = 0; voice < kSilencedVoices; ++voice) {
    GfSelectVoice(m, s, voice);
    GfWrite16(m, s, kGfVolume, 0x4E20);
  }
}

// The reset and mix-control values are the ones GfInit begins with.
void GfShutdown(Machine& m, const GfState& s) {
  GfWrite8(m, s, kGfReset, 0x00);
  m.Out8(Port(s, kMixControlOffset), 0x0B);
  m.Out8(Port(s, kTimerControlOffset), 0x04);
  m.Out8(Port(s, kTimerDataOffset), 0x80);
}

}  // namespace velmora
