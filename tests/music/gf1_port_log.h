// A machine that logs every port access and, when given a GF1 chip, passes
// the card's ports on to it. Without a chip no card answers: reads give FFh.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/machine.h"
#include "pc/gf1_chip.h"

namespace velmora::gf1test {

// The value field is 16 bits wide so that one record type serves both byte and word accesses. The
// defaulted == lets whole logs be compared in one EXPECT_EQ.
struct PortAccess {
  enum Kind : uint8_t { In8, Out8, In16, Out16 };
  Kind kind;
  uint16_t port;
  uint16_t value;
  friend bool operator==(const PortAccess&, const PortAccess&) = default;
};

class PortLogMachine final : public Machine {
 public:
  // A null chip is the default; in that case the machine answers no port.
  explicit PortLogMachine(pc::Gf1Chip* chip = nullptr) : chip_(chip) {}
  std::vector<PortAccess> log;

  // A read is logged after the chip answers, so the log records the value the caller actually got.
  uint8_t In8(uint16_t port) override {
    const uint8_t v = Card(port) ? chip_->In8(port) : uint8_t{0xFF};
    log.push_back({PortAccess::In8, port, v});
    return v;
  }
  // A write is logged before it is forwarded, so the log order follows the calls even when the
  // chip reacts to the write.
  void Out8(uint16_t port, uint8_t value) override {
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

  // None of the remaining Machine services do anything: every DOS call fails, and memory, the
  // linear view and the timer vector are empty.
  void Idle() override {}
  // Reporting interrupts as previously enabled keeps callers that restore them on a consistent
  // path.
  bool DisableInterrupts() override { return true; }
  void RestoreInterrupts(bool) override {}
  TimerVector GetTimerVector(CpuMode) override { return {}; }
  void SetTimerVector(CpuMode, TimerVector) override {}
  void SetVideoMode(uint8_t) override {}
  void DosPrintString(const char*) override {}
  bool DosOpen(const char*, uint8_t, uint16_t&) override { return false; }
  bool DosClose(uint16_t) override { return false; }
  bool DosRead(uint16_t, uint16_t, uint16_t, uint16_t, uint16_t&) override { return false; }
  bool DosSeek(uint16_t, uint8_t, uint16_t, uint16_t, uint32_t&) override { return false; }
  MemoryLayout Memory() const override { return {}; }
  uint8_t* Linear(uint32_t) override { return nullptr; }
  uint32_t LinearOf(const void*) const override { return kNotLinear; }
  void ScreenWrite(uint32_t, const uint8_t*, uint32_t) override {}
  void ScreenRead(uint32_t, uint8_t*, uint32_t) override {}
  void Report(const Happening&) override {}

 private:
  // A port is passed on only when a chip is present and that chip claims the port. Every other
  // port reads as all ones.
  bool Card(uint16_t port) const { return chip_ != nullptr && chip_->Claims(port); }
  pc::Gf1Chip* chip_;
};

}  // namespace velmora::gf1test
