// A bounded ring of stereo frames between one producer (the demo's thread)
// and one consumer (the audio callback), without locks.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

class SampleRing {
 public:
  explicit SampleRing(size_t capacityFrames);

  // Producer: stores as many of the frames as fit; returns how many.
  size_t Push(const int16_t* stereo, size_t frames);
  // Consumer: takes up to `frames`; returns how many.
  size_t Pop(int16_t* stereo, size_t frames);
  // Consumer: drops up to `frames` unplayed; returns how many.
  size_t Discard(size_t frames);
  // Frames waiting: exact for either side's own view.
  [[nodiscard]] size_t Available() const;
  [[nodiscard]] size_t Capacity() const { return capacity_; }
  // Forgets everything waiting. Only while neither side runs.
  void Clear();

 private:
  size_t capacity_;
  std::vector<int16_t> data_;         // 2 samples per frame
  std::atomic<uint64_t> written_{0};  // frames pushed since the start
  std::atomic<uint64_t> read_{0};     // frames popped since the start
};

}  // namespace host
