// Single bytes into the 64 KB screen window, through the VGA's write path
// (chain-4 in mode 13h, the map mask in the unchained mode).
#pragma once

#include <array>
#include <cstdint>

#include "machine/machine.h"

namespace velmora {

inline void PutScreenByte(Machine& machine, uint32_t offset, uint8_t value) {
  machine.ScreenWrite(offset, &value, 1);
}

// Bytes put one at a time at offsets that mostly follow each other, handed to
// the screen in runs: one window write per run instead of one per byte. A run
// ends where an offset does not follow the last, or when the buffer is full.
// Screen memory ends up as byte-by-byte writes would leave it, as long as the
// write path's registers stay as they are until Flush.
class ScreenRun {
 public:
  explicit ScreenRun(Machine& machine) : machine_(machine) {}

  void Put(uint32_t offset, uint8_t value) {
    if (count_ == bytes_.size() || offset != start_ + count_) {
      Flush();
      start_ = offset;
    }
    bytes_[count_++] = value;
  }

  void Flush() {
    if (count_ != 0) machine_.ScreenWrite(start_, bytes_.data(), count_);
    count_ = 0;
  }

 private:
  Machine& machine_;
  uint32_t start_ = 0;
  uint32_t count_ = 0;
  std::array<uint8_t, 4096> bytes_{};
};

}  // namespace velmora
