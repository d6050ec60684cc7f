// Drives a GF1 chip through its ports the way a program does, and collects
// what it renders.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/audio_sink.h"
#include "pc/clock.h"
#include "pc/gf1_chip.h"

namespace pc::gf1test {

struct CollectingSink : AudioSink {
  std::vector<int16_t> stereo;
  std::vector<uint32_t> rates;  // one per block
  void Samples(const int16_t* frames, size_t count, uint32_t rateHz) override {
    stereo.insert(stereo.end(), frames, frames + 2 * count);
    rates.push_back(rateHz);
  }
  [[nodiscard]] size_t Frames() const { return stereo.size() / 2; }
  [[nodiscard]] int16_t Left(size_t i) const { return stereo[2 * i]; }
  [[nodiscard]] int16_t Right(size_t i) const { return stereo[2 * i + 1]; }
};

// The latest emulated time at which exactly `frames` frames have been rendered
// since the timeline's epoch with `voices` active voices.
inline Ticks TimeOfFrames(uint64_t frames, uint32_t voices) {
  return frames * kPitHz * voices / kGf1VoiceClockHz;
}

struct Ports {
  Gf1Chip& chip;
  uint16_t base;

  explicit Ports(Gf1Chip& c) : chip(c), base(c.BasePort()) {}
  [[nodiscard]] uint16_t At(uint16_t offset) const { return static_cast<uint16_t>(base + offset); }
  void Select(uint8_t voice) { chip.Out8(At(0x102), voice); }
  void W8(uint8_t reg, uint8_t value) {
    chip.Out8(At(0x103), reg);
    chip.Out8(At(0x105), value);
  }
  void W16(uint8_t reg, uint16_t value) {
    chip.Out8(At(0x103), reg);
    chip.Out16(At(0x104), value);
  }
  uint16_t R16(uint8_t reg) {
    chip.Out8(At(0x103), reg);
    return chip.In16(At(0x104));
  }
  uint8_t R8(uint8_t reg) {
    chip.Out8(At(0x103), reg);
    return chip.In8(At(0x105));
  }
  void SetAddress(uint8_t highReg, uint32_t address) {
    W16(highReg, static_cast<uint16_t>(address >> 7));
    W16(static_cast<uint8_t>(highReg + 1), static_cast<uint16_t>((address & 0x7F) << 9));
  }
  uint32_t Position() {
    const uint32_t high = R16(0x8A);
    const uint32_t low = R16(0x8B);
    return (high << 7) | (low >> 9);
  }
  void Poke(uint32_t address, const std::vector<uint8_t>& bytes) {
    W8(0x44, static_cast<uint8_t>(address >> 16));
    for (size_t i = 0; i < bytes.size(); ++i) {
      W16(0x43, static_cast<uint16_t>(address + i));
      chip.Out8(At(0x107), bytes[i]);
    }
  }
  // Running, 18 voices (34,300 Hz), DAC on, line out on.
  void PowerUp(uint8_t activeVoicesRegister = 0xD1) {
    W8(0x4C, 0x00);
    W8(0x4C, 0x01);
    W8(0x0E, activeVoicesRegister);
    chip.Out8(At(0x000), 0x08);
    W8(0x4C, 0x03);
  }
  // A voice at full volume over [start, end) with the given mode and frequency.
  void Play(uint8_t voice, uint32_t start, uint32_t end, uint16_t frequency, uint8_t control,
            uint8_t pan = 7, uint16_t volume = 0xFFF0) {
    Select(voice);
    W8(0x00, 0x03);
    W16(0x01, frequency);
    SetAddress(0x02, start);
    SetAddress(0x04, end);
    SetAddress(0x0A, start);
    W16(0x09, volume);
    W8(0x0C, pan);
    W8(0x0D, 0x03);
    W8(0x00, control);
  }
};

}  // namespace pc::gf1test
