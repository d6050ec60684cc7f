// A small machine for the player's fuzz targets: flat memory just large
// enough for the arena, one read-only DOS file held in memory (the fuzzer's
// input), the GF1 chip on its ports, and a clock that only the harness moves.
// Much cheaper to build per input than pc::Pc, with no host files or devices.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "pc/clock.h"
#include "pc/gf1_chip.h"

namespace velmora::fuzz {

// Serves every Machine call in-process. Ports go to the one chip, DOS calls act on the single
// in-memory file, and screen writes, video modes, printing and reports are dropped.
class FuzzMachine final : public Machine {
 public:
  static constexpr uint32_t kLowStart = 0x10000;
  static constexpr uint32_t kLowEnd = 0xA0000;
  static constexpr uint32_t kHighStart = 0x100000;
  // memory_ is kHighEnd bytes, so every address from zero up to here is backed, both arenas
  // included.
  static constexpr uint32_t kHighEnd = 0x120000;  // room for the 65,535-byte sample buffer

  // The span only views the input; those bytes must outlive the machine.
  FuzzMachine(std::string fileName, std::span<const uint8_t> file, uint16_t cardPort)
      : fileName_(std::move(fileName)), file_(file), chip_(cardPort), memory_(kHighEnd, 0) {}

  pc::Gf1Chip& Chip() { return chip_; }
  // Emulated time moves only here: the card renders up to `now`.
  void AdvanceTo(pc::Ticks now) { chip_.AdvanceTo(now); }

  // Ports the chip does not claim read as all ones (0xFF, or 0xFFFF for words), and writes to them
  // are discarded.
  uint8_t In8(uint16_t port) override { return chip_.Claims(port) ? chip_.In8(port) : 0xFF; }
  void Out8(uint16_t port, uint8_t value) override {
    if (chip_.Claims(port)) chip_.Out8(port, value);
  }
  uint16_t In16(uint16_t port) override { return chip_.Claims(port) ? chip_.In16(port) : 0xFFFF; }
  void Out16(uint16_t port, uint16_t value) override {
    if (chip_.Claims(port)) chip_.Out16(port, value);
  }
  void Idle() override {}
  // Returns the previous flag so that RestoreInterrupts can put it back; the flag is only
  // recorded.
  bool DisableInterrupts() override { return std::exchange(interrupts_, false); }
  void RestoreInterrupts(bool enabled) override { interrupts_ = enabled; }
  // There is one vector per mode: protected mode at index 0, any other mode at 1, and both start
  // zeroed.
  TimerVector GetTimerVector(CpuMode mode) override { return vectors_[Index(mode)]; }
  void SetTimerVector(CpuMode mode, TimerVector v) override { vectors_[Index(mode)] = v; }
  void SetVideoMode(uint8_t) override {}
  void DosPrintString(const char*) override {}

  // Only the one name opens, and only while it is not already open. Opening rewinds to the start,
  // and the access mode is ignored.
  bool DosOpen(const char* name, uint8_t, uint16_t& handle) override {
    if (open_ || fileName_ != name) return false;
    open_ = true;
    position_ = 0;
    handle = kHandle;
    return true;
  }
  bool DosClose(uint16_t handle) override {
    if (!open_ || handle != kHandle) return false;
    open_ = false;
    return true;
  }
  // The destination is segment * 16 + offset, so segment 0x1000 and offset 0x20 give 0x10020. A
  // destination running past memory fails without copying. At or past the end of the file the read
  // succeeds with zero bytes.
  bool DosRead(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count,
               uint16_t& bytesRead) override {
    if (!open_ || handle != kHandle) return false;
    const uint32_t linear = uint32_t{segment} * 16u + offset;
    if (uint64_t{linear} + count > memory_.size()) return false;
    const size_t left = position_ < file_.size() ? file_.size() - position_ : 0;
    bytesRead = static_cast<uint16_t>(std::min<size_t>(count, left));
    std::memcpy(memory_.data() + linear, file_.data() + position_, bytesRead);
    position_ += bytesRead;
    return true;
  }
  bool DosSeek(uint16_t handle, uint8_t method, uint16_t high, uint16_t low,
               uint32_t& position) override {
    // Only method 0 is accepted, and the position is high:low, so high 1 and low 4 give 0x10004.
    // It may lie past the file's end, which later reads treat as empty.
    if (!open_ || handle != kHandle || method != 0) return false;
    position_ = uint32_t{high} << 16 | low;
    position = static_cast<uint32_t>(position_);
    return true;
  }

  MemoryLayout Memory() const override { return {kLowStart, kLowEnd, kHighStart, kHighEnd}; }
  // LinearOf inverts this, giving kNotLinear for pointers outside memory_.
  uint8_t* Linear(uint32_t address) override {
    return address < memory_.size() ? memory_.data() + address : nullptr;
  }
  uint32_t LinearOf(const void* pointer) const override {
    const auto* p = static_cast<const uint8_t*>(pointer);
    const auto* begin = memory_.data();
    if (p < begin || p >= begin + memory_.size()) return kNotLinear;
    return static_cast<uint32_t>(p - begin);
  }
  void ScreenWrite(uint32_t, const uint8_t*, uint32_t) override {}
  // Reads give zeros because ScreenWrite keeps nothing.
  void ScreenRead(uint32_t, uint8_t* destination, uint32_t count) override {
    std::memset(destination, 0, count);
  }
  void Report(const Happening&) override {}

 private:
  // DosClose, DosRead and DosSeek reject any handle other than this one.
  static constexpr uint16_t kHandle = 5;
  static size_t Index(CpuMode mode) { return mode == CpuMode::Protected ? 0 : 1; }

  std::string fileName_;
  std::span<const uint8_t> file_;
  pc::Gf1Chip chip_;
  std::vector<uint8_t> memory_;
  bool open_ = false;
  size_t position_ = 0;
  bool interrupts_ = true;
  TimerVector vectors_[2]{};
};

}  // namespace velmora::fuzz
