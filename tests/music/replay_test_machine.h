// A machine for the replay's tests: flat memory for pattern data, a log of
// port accesses (the card's passed on to a GF1 chip when one is given), the
// happenings reported, the timer vectors and the interrupt flag.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/machine.h"
#include "pc/gf1_chip.h"
#include "gf1_port_log.h"

namespace velmora::musictest {

using gf1test::PortAccess;

class ReplayMachine final : public Machine {
 public:
  // With no chip, no port is claimed; memory is 2 MiB, zero-filled.
  explicit ReplayMachine(pc::Gf1Chip* chip = nullptr) : chip_(chip), memory_(kMemoryBytes, 0) {}
  static constexpr uint32_t kMemoryBytes = 0x200000;

  std::vector<PortAccess> log;
  std::vector<Happening> happenings;
  bool interruptsEnabled = true;
  TimerVector vectors[2];

  uint8_t In8(uint16_t port) override {
    // An unclaimed read answers all ones, and the value logged is the one returned.
    const uint8_t v = Card(port) ? chip_->In8(port) : uint8_t{0xFF};
    log.push_back({PortAccess::In8, port, v});
    return v;
  }
  void Out8(uint16_t port, uint8_t value) override {
    // Writes are logged before they are forwarded, whether or not a chip claims the port.
    log.push_back({PortAccess::Out8, port, value});
    if (Card(port)) chip_->Out8(port, value);
  }
  uint16_t In16(uint16_t port) override {
    const uint16_t v = Card(port) ? chip_->In16(port) : uint16_t{0xFFFF};
    log.push_back({PortAccess::In16, port, v});
    return v;
  }
  void Out16(uint16_t port, uint16_t value) override {
    log.push_back({PortAccess::Out16, port, value});
    if (Card(port)) chip_->Out16(port, value);
  }
  void Idle() override {}
  // Returns the previous state so that a caller can hand it back to RestoreInterrupts.
  bool DisableInterrupts() override {
    const bool was = interruptsEnabled;
    interruptsEnabled = false;
    return was;
  }
  void RestoreInterrupts(bool enabled) override { interruptsEnabled = enabled; }
  // Only two slots are kept, so the CpuMode values used must be 0 or 1.
  TimerVector GetTimerVector(CpuMode mode) override { return vectors[static_cast<int>(mode)]; }
  void SetTimerVector(CpuMode mode, TimerVector v) override { vectors[static_cast<int>(mode)] = v; }
  void SetVideoMode(uint8_t) override {}
  void DosPrintString(const char*) override {}
  // Every DOS file call fails, so nothing can be opened or read through this machine.
  bool DosOpen(const char*, uint8_t, uint16_t&) override { return false; }
  bool DosClose(uint16_t) override { return false; }
  bool DosRead(uint16_t, uint16_t, uint16_t, uint16_t, uint16_t&) override { return false; }
  bool DosSeek(uint16_t, uint8_t, uint16_t, uint16_t, uint32_t&) override { return false; }
  MemoryLayout Memory() const override { return {0x10000, 0xA0000, 0x100000, kMemoryBytes}; }
  // Addresses at or past kMemoryBytes give null, so callers must check the result.
  uint8_t* Linear(uint32_t address) override {
    return address < memory_.size() ? memory_.data() + address : nullptr;
  }
  // Reports kNotLinear for any pointer, including those into memory_.
  uint32_t LinearOf(const void*) const override { return kNotLinear; }
  void ScreenWrite(uint32_t, const uint8_t*, uint32_t) override {}
  void ScreenRead(uint32_t, uint8_t*, uint32_t) override {}
  // Keeps every happening, in the order in which it was reported.
  void Report(const Happening& h) override { happenings.push_back(h); }

 private:
  // A port goes to the chip only when there is a chip and that chip claims the port.
  bool Card(uint16_t port) const { return chip_ != nullptr && chip_->Claims(port); }
  pc::Gf1Chip* chip_;
  std::vector<uint8_t> memory_;
};

}  // namespace velmora::musictest
