// A small machine for the tests, in place of the emulated PC: flat memory,
// DOS files held in memory, and a record of what the program did: every port
// access, DOS read, happening and console text. The card's ports go to a GF1
// chip when one is given; without one no card answers and reads give FFh.
// Emulated time moves only when the test says so.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "pc/clock.h"
#include "pc/gf1_chip.h"

namespace velmora::testing {

struct PortAccess {
  enum Kind : uint8_t { In8, Out8, In16, Out16 };
  Kind kind;
  uint16_t port;
  uint16_t value;
  friend bool operator==(const PortAccess&, const PortAccess&) = default;
};

struct DosReadCall {
  uint16_t segment;
  uint16_t offset;
  uint16_t count;
};

class FakeMachine final : public Machine {
 public:
  // The pools as the DOS extender hands them out; memory is flat from linear
  // 0 up to highEnd.
  static constexpr MemoryLayout kDefaultLayout{0x10000, 0xA0000, 0x100000, 0x200000};

  explicit FakeMachine(pc::Gf1Chip* card = nullptr, MemoryLayout layout = kDefaultLayout)
      : card_(card), layout_(layout), memory_(layout.highEnd, 0) {}

  // A read-only DOS file; names are case-blind, as in DOS.
  void AddFile(const std::string& name, std::vector<uint8_t> bytes) {
    files_[DosName(name.c_str())] = std::move(bytes);
  }
  // Emulated time moves only here: the card renders up to `now`.
  void AdvanceTo(pc::Ticks now) {
    if (card_ != nullptr) card_->AdvanceTo(now);
  }

  std::vector<PortAccess> log;
  std::vector<DosReadCall> reads;
  std::vector<Happening> happenings;
  std::string console;
  bool interruptsEnabled = true;
  TimerVector vectors[2]{};

  uint8_t In8(uint16_t port) override {
    const uint8_t v = Card(port) ? card_->In8(port) : uint8_t{0xFF};
    log.push_back({PortAccess::In8, port, v});
    return v;
  }
  void Out8(uint16_t port, uint8_t value) override {
    log.push_back({PortAccess::Out8, port, value});
    if (Card(port)) card_->Out8(port, value);
  }
  uint16_t In16(uint16_t port) override {
    const uint16_t v = Card(port) ? card_->In16(port) : uint16_t{0xFFFF};
    log.push_back({PortAccess::In16, port, v});
    return v;
  }
  void Out16(uint16_t port, uint16_t value) override {
    log.push_back({PortAccess::Out16, port, value});
    if (Card(port)) card_->Out16(port, value);
  }
  void Idle() override {}

  bool DisableInterrupts() override { return std::exchange(interruptsEnabled, false); }
  void RestoreInterrupts(bool enabled) override { interruptsEnabled = enabled; }
  TimerVector GetTimerVector(CpuMode mode) override { return vectors[Index(mode)]; }
  void SetTimerVector(CpuMode mode, TimerVector v) override { vectors[Index(mode)] = v; }
  void SetVideoMode(uint8_t) override {}

  void DosPrintString(const char* text) override { console.append(text, std::strcspn(text, "$")); }
  bool DosOpen(const char* name, uint8_t, uint16_t& handle) override {
    const auto file = files_.find(DosName(name));
    if (file == files_.end()) return false;
    size_t slot = 0;
    while (slot < open_.size() && open_[slot]) ++slot;
    if (slot == open_.size()) open_.emplace_back();
    open_[slot] = Open{&file->second, 0};
    handle = static_cast<uint16_t>(kFirstHandle + slot);
    return true;
  }
  bool DosClose(uint16_t handle) override {
    Open* file = Lookup(handle);
    if (file == nullptr) return false;
    open_[handle - kFirstHandle].reset();
    return true;
  }
  bool DosRead(uint16_t handle, uint16_t segment, uint16_t offset, uint16_t count,
               uint16_t& bytesRead) override {
    reads.push_back({segment, offset, count});
    Open* file = Lookup(handle);
    const uint32_t linear = uint32_t{segment} * 16u + offset;
    if (file == nullptr || uint64_t{linear} + count > memory_.size()) return false;
    const size_t from = std::min(file->position, file->bytes->size());
    bytesRead = static_cast<uint16_t>(std::min<size_t>(count, file->bytes->size() - from));
    std::copy_n(file->bytes->data() + from, bytesRead, memory_.data() + linear);
    file->position += bytesRead;
    return true;
  }
  // From the start the offset is unsigned; from the current position or the end, signed.
  bool DosSeek(uint16_t handle, uint8_t method, uint16_t offsetHigh, uint16_t offsetLow,
               uint32_t& position) override {
    Open* file = Lookup(handle);
    if (file == nullptr || method > 2) return false;
    const uint32_t raw = uint32_t{offsetHigh} << 16 | offsetLow;
    const int64_t from = method == 0   ? 0
                         : method == 1 ? static_cast<int64_t>(file->position)
                                       : static_cast<int64_t>(file->bytes->size());
    const int64_t to = from + (method == 0 ? int64_t{raw} : int64_t{static_cast<int32_t>(raw)});
    if (to < 0 || to > int64_t{UINT32_MAX}) return false;
    file->position = static_cast<size_t>(to);
    position = static_cast<uint32_t>(to);
    return true;
  }

  [[nodiscard]] MemoryLayout Memory() const override { return layout_; }
  uint8_t* Linear(uint32_t address) override {
    return address < memory_.size() ? memory_.data() + address : nullptr;
  }
  uint32_t LinearOf(const void* pointer) const override {
    const auto* p = static_cast<const uint8_t*>(pointer);
    const uint8_t* begin = memory_.data();
    if (p < begin || p >= begin + memory_.size()) return kNotLinear;
    return static_cast<uint32_t>(p - begin);
  }
  void ScreenWrite(uint32_t, const uint8_t*, uint32_t) override {}
  void ScreenRead(uint32_t, uint8_t* destination, uint32_t count) override {
    std::memset(destination, 0, count);
  }
  void Report(const Happening& happening) override { happenings.push_back(happening); }

 private:
  static constexpr uint16_t kFirstHandle = 5;  // 0..4 are the standard devices
  struct Open {
    const std::vector<uint8_t>* bytes;
    size_t position;
  };

  static size_t Index(CpuMode mode) { return mode == CpuMode::Protected ? 0 : 1; }
  static std::string DosName(const char* name) {
    std::string upper(name);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
  }
  [[nodiscard]] bool Card(uint16_t port) const { return card_ != nullptr && card_->Claims(port); }
  Open* Lookup(uint16_t handle) {
    if (handle < kFirstHandle) return nullptr;
    const size_t slot = handle - kFirstHandle;
    return slot < open_.size() && open_[slot] ? &*open_[slot] : nullptr;
  }

  pc::Gf1Chip* card_;
  MemoryLayout layout_;
  std::vector<uint8_t> memory_;
  std::map<std::string, std::vector<uint8_t>> files_;
  std::vector<std::optional<Open>> open_;  // handle 5 is open_[0]
};

}  // namespace velmora::testing
