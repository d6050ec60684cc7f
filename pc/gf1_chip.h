// The GF1 chip of the emulated sound card: its ports on the bus, its register
// file and 32 voices, rendering stereo output as emulated time advances.
#pragma once

#include <array>
#include <cstdint>

#include "pc/audio_sink.h"
#include "pc/clock.h"
#include "pc/gf1_mixer.h"
#include "pc/gf1_registers.h"
#include "pc/gf1_state.h"
#include "pc/gf1_timeline.h"

namespace pc {

class Gf1Chip {
 public:
  // Port offsets from the base port that the card decodes.
  static constexpr uint16_t kMixControl = 0x000;
  static constexpr uint16_t kAdlibControl = 0x008;
  static constexpr uint16_t kAdlibData = 0x009;
  static constexpr uint16_t kIrqDmaLatch = 0x00B;
  static constexpr uint16_t kVoiceSelect = 0x102;
  static constexpr uint16_t kRegisterSelect = 0x103;
  static constexpr uint16_t kDataLow = 0x104;
  static constexpr uint16_t kDataHigh = 0x105;
  static constexpr uint16_t kDram = 0x107;

  explicit Gf1Chip(uint16_t basePort);

  // Inline: every port access of the program asks.
  [[nodiscard]] bool Claims(uint16_t port) const {
    const auto offset = static_cast<uint16_t>(port - base_);
    if (offset <= kIrqDmaLatch) {
      return offset == kMixControl || offset == kAdlibControl || offset == kAdlibData ||
             offset == kIrqDmaLatch;
    }
    // 102h..107h, but for 106h, which is not the card's.
    return offset >= kVoiceSelect && offset <= kDram && offset != kDram - 1u;
  }
  uint8_t In8(uint16_t port);
  // Inline, with the decode above: a song's samples reach the card through
  // these a byte at a time.
  void Out8(uint16_t port, uint8_t value) {
    Gf1Global& g = state_.global;
    switch (static_cast<uint16_t>(port - base_)) {
      case kMixControl: g.mixControl = value; break;
      case kAdlibControl: g.adlibControl = value; break;
      case kAdlibData: g.adlibData = value; break;
      case kIrqDmaLatch: g.irqDmaLatch = value; break;
      case kVoiceSelect: g.voiceSelect = value; break;
      case kRegisterSelect: g.registerSelect = value; break;
      case kDataLow: g.dataLow = value; break;
      case kDataHigh: WriteData(static_cast<uint16_t>(value << 8 | g.dataLow)); break;
      case kDram: state_.memory[g.dramAddress & kGf1AddressMask] = value; break;
      default: break;
    }
  }
  // A 16-bit access covers the port and the next one, low byte first.
  uint16_t In16(uint16_t port);
  void Out16(uint16_t port, uint16_t value) {
    Out8(port, static_cast<uint8_t>(value));
    const auto next = static_cast<uint16_t>(port + 1u);
    if (Claims(next)) Out8(next, static_cast<uint8_t>(value >> 8));
  }

  // A write of the program's at `now`, when the port is the card's (false
  // otherwise): the card first renders up to `now`, so that the write lands at
  // its moment. A song's player writes the register and voice selects and the
  // data ports a few thousand times a second, and loads its samples a byte at
  // a time (the address low word, then the byte), so those are tried first,
  // one compare each, before the full decode.
  bool Write8At(Ticks now, uint16_t port, uint8_t value) {
    Gf1Global& g = state_.global;
    const auto offset = static_cast<uint16_t>(port - base_);
    if (offset == kRegisterSelect) {
      AdvanceTo(now);
      g.registerSelect = value;
    } else if (offset == kVoiceSelect) {
      AdvanceTo(now);
      g.voiceSelect = value;
    } else if (offset == kDataHigh) {
      AdvanceTo(now);
      WriteData(static_cast<uint16_t>(value << 8 | g.dataLow));
    } else if (offset == kDram) {
      AdvanceTo(now);
      state_.memory[g.dramAddress & kGf1AddressMask] = value;
    } else if (Claims(port)) {
      AdvanceTo(now);
      Out8(port, value);
    } else {
      return false;
    }
    return true;
  }
  bool Write16At(Ticks now, uint16_t port, uint16_t value) {
    if (static_cast<uint16_t>(port - base_) == kDataLow) {
      AdvanceTo(now);
      Gf1Global& g = state_.global;
      g.dataLow = static_cast<uint8_t>(value);
      // The two bytes as the data ports take them, low then high; the DRAM
      // address's low word, set once for every byte a sample upload writes,
      // without the register decode.
      if (g.registerSelect == kGf1DramLow) {
        g.dramAddress = (g.dramAddress & 0xF0000u) | value;
      } else {
        WriteData(value);
      }
      return true;
    }
    if (!Claims(port)) return false;
    AdvanceTo(now);
    Out16(port, value);
    return true;
  }

  // Renders every output frame that lies before `now` and hands the frames to
  // the sink. Called before each port access so that it lands at its moment.
  void AdvanceTo(Ticks now) {
    if (now > timeline_.now) Render(now);
  }
  void SetSink(AudioSink* sink) { sink_ = sink; }
  // The gain and width before the clip (gf1_output_stage.h); identity by default.
  void SetOutputStage(const Gf1OutputStage& stage) { stage_ = stage; }

  // Output rate in whole frames per second (617,400 / active voices, rounded down).
  [[nodiscard]] uint32_t RateHz() const;
  [[nodiscard]] uint16_t BasePort() const { return base_; }
  Gf1State& State() { return state_; }
  [[nodiscard]] const Gf1State& State() const { return state_; }
  [[nodiscard]] const Gf1Timeline& Timeline() const { return timeline_; }

 private:
  [[nodiscard]] uint32_t ActiveVoices() const {
    return Gf1ActiveVoiceCount(state_.global.activeVoices);
  }
  void WriteData(uint16_t word);
  void Render(Ticks now);

  uint16_t base_;
  Gf1State state_;
  Gf1Timeline timeline_;
  AudioSink* sink_ = nullptr;
  Gf1OutputStage stage_;
  Gf1MixSums sums_;
  std::array<int16_t, 2 * kGf1MixBlock> block_{};
};

}  // namespace pc
