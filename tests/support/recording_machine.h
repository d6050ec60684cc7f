// A machine that passes everything to a real emulated PC and remembers the
// DOS reads it was asked for, so tests can see which path a read took.
#pragma once

#include <vector>

#include "pc/pc.h"

namespace velmora::testing {

// The segment, offset and count of one DosRead request, as given before the call runs.
struct DosReadCall {
  uint16_t segment;
  uint16_t offset;
  uint16_t count;
};

// Every Machine call goes straight to the wrapped pc::Pc with its arguments and result unchanged;
// DosRead alone is also written to reads.
class RecordingMachine final : public Machine {
 public:
  explicit RecordingMachine(pc::Pc& pc) : pc_(pc) {}
  // One entry per DosRead, in call order, whether or not the read succeeded.
  std::vector<DosReadCall> reads;

  uint8_t In8(uint16_t port) override { return pc_.In8(port); }
  void Out8(uint16_t port, uint8_t value) override { pc_.Out8(port, value); }
  uint16_t In16(uint16_t port) override { return pc_.In16(port); }
  void Out16(uint16_t port, uint16_t value) override { pc_.Out16(port, value); }
  void Idle() override { pc_.Idle(); }
  bool DisableInterrupts() override { return pc_.DisableInterrupts(); }
  void RestoreInterrupts(bool enabled) override { pc_.RestoreInterrupts(enabled); }
  TimerVector GetTimerVector(CpuMode mode) override { return pc_.GetTimerVector(mode); }
  void SetTimerVector(CpuMode mode, TimerVector v) override { pc_.SetTimerVector(mode, v); }
  void SetVideoMode(uint8_t mode) override { pc_.SetVideoMode(mode); }
  void DosPrintString(const char* text) override { pc_.DosPrintString(text); }
  bool DosOpen(const char* name, uint8_t mode, uint16_t& handle) override {
    return pc_.DosOpen(name, mode, handle);
  }
  bool DosClose(uint16_t handle) override { return pc_.DosClose(handle); }
  bool DosRead(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count,
               uint16_t& got) override {
    // Recorded before forwarding, so a failing read still leaves its entry.
    reads.push_back({segment, offset, count});
    return pc_.DosRead(handle, segment, offset, count, got);
  }
  bool DosSeek(uint16_t handle, uint8_t method, uint16_t high, uint16_t low,
               uint32_t& position) override {
    return pc_.DosSeek(handle, method, high, low, position);
  }
  // Layout and address lookups come from the Pc, so FileRead picks its direct or bounced path just
  // as it would without the wrapper.
  MemoryLayout Memory() const override { return pc_.Memory(); }
  uint8_t* Linear(uint32_t address) override { return pc_.Linear(address); }
  uint32_t LinearOf(const void* p) const override { return pc_.LinearOf(p); }
  void ScreenWrite(uint32_t o, const uint8_t* s, uint32_t n) override { pc_.ScreenWrite(o, s, n); }
  void ScreenRead(uint32_t o, uint8_t* d, uint32_t n) override { pc_.ScreenRead(o, d, n); }
  void Report(const Happening& h) override { pc_.Report(h); }

 private:
  // This is a reference, so the Pc must outlive this machine.
  pc::Pc& pc_;
};

}  // namespace velmora::testing
