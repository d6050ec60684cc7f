#include "pc/gf1_chip.h"

#include <algorithm>

#include "pc/gf1_registers.h"

namespace pc {

Gf1Chip::Gf1Chip(uint16_t basePort) : base_(basePort) {}

uint32_t Gf1Chip::RateHz() const { return Gf1OutputRateHz(ActiveVoices()); }

void Gf1Chip::Render(Ticks now) {
  timeline_.now = now;
  const uint32_t voices = ActiveVoices();
  for (;;) {
    const uint64_t due = Gf1FramesDue(timeline_, voices, now);
    if (due == 0) return;
    const auto frames = static_cast<uint32_t>(std::min<uint64_t>(due, kGf1MixBlock));
    Gf1Mix(state_, sums_, block_.data(), frames, stage_);
    Gf1FramesRendered(timeline_, voices, frames);
    if (sink_ != nullptr) sink_->Samples(block_.data(), frames, RateHz());
  }
}

// A register write completes when its high byte arrives; a rate change starts
// the stream's new timing at this moment.
void Gf1Chip::WriteData(uint16_t word) {
  const uint32_t voicesBefore = ActiveVoices();
  Gf1WriteRegister(state_, state_.global.registerSelect, word);
  if (ActiveVoices() != voicesBefore) Gf1RestartTimeline(timeline_);
}

uint8_t Gf1Chip::In8(uint16_t port) {
  const Gf1Global& g = state_.global;
  switch (static_cast<uint16_t>(port - base_)) {
    case kAdlibControl: return 0x00;  // no timer has expired: the timers are not modelled
    case kVoiceSelect: return g.voiceSelect;
    case kRegisterSelect: return g.registerSelect;
    case kDataLow: return static_cast<uint8_t>(Gf1ReadRegister(state_, g.registerSelect));
    case kDataHigh: return static_cast<uint8_t>(Gf1ReadRegister(state_, g.registerSelect) >> 8);
    case kDram: return state_.memory[g.dramAddress & kGf1AddressMask];
    default: return 0xFF;  // write-only latches read as an open bus
  }
}

uint16_t Gf1Chip::In16(uint16_t port) {
  const uint8_t low = In8(port);
  const auto next = static_cast<uint16_t>(port + 1u);
  const uint8_t high = Claims(next) ? In8(next) : uint8_t{0xFF};
  return static_cast<uint16_t>(high << 8 | low);
}

}  // namespace pc
