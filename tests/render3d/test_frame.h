// A frame buffer with guard bytes on both sides, to see every write a filler
// makes and any it should not have made.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "render3d/renderer.h"

namespace velmora::testing {

class GuardedFrame {
 public:
  static constexpr std::size_t kGuard = 4096;
  static constexpr uint8_t kGuardByte = 0xA5;

  explicit GuardedFrame(uint8_t background = 0) : bytes_(kGuard + kFrameSize + kGuard, kGuardByte) {
    Clear(background);
  }

  uint8_t* target() { return bytes_.data() + kGuard; }
  [[nodiscard]] const uint8_t* target() const { return bytes_.data() + kGuard; }
  [[nodiscard]] uint8_t at(int x, int y) const { return target()[320 * y + x]; }
  void Clear(uint8_t background) { std::fill(target(), target() + kFrameSize, background); }

  [[nodiscard]] bool GuardsIntact() const {
    for (std::size_t i = 0; i < kGuard; ++i) {
      if (bytes_[i] != kGuardByte || bytes_[kGuard + kFrameSize + i] != kGuardByte) return false;
    }
    return true;
  }

  // The first and last column of row y that differ from `background`, or
  // nothing when the row is untouched. Also says whether the run is gapless.
  std::optional<std::pair<int, int>> Span(int y, uint8_t background,
                                          bool* gapless = nullptr) const {
    int first = -1, last = -1, count = 0;
    for (int x = 0; x < 320; ++x) {
      if (at(x, y) != background) {
        if (first < 0) first = x;
        last = x;
        ++count;
      }
    }
    if (gapless) *gapless = first < 0 || count == last - first + 1;
    if (first < 0) return std::nullopt;
    return std::make_pair(first, last);
  }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace velmora::testing
