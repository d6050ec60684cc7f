#include "host/sample_ring.h"

#include <algorithm>
#include <cstring>

namespace host {

SampleRing::SampleRing(size_t capacityFrames)
    : capacity_(capacityFrames), data_(2 * capacityFrames) {}

size_t SampleRing::Available() const {
  return static_cast<size_t>(written_.load(std::memory_order_acquire) -
                             read_.load(std::memory_order_acquire));
}

size_t SampleRing::Push(const int16_t* stereo, size_t frames) {
  const uint64_t written = written_.load(std::memory_order_relaxed);
  const uint64_t read = read_.load(std::memory_order_acquire);
  const size_t count = std::min(frames, capacity_ - static_cast<size_t>(written - read));
  for (size_t done = 0; done < count;) {
    const size_t at = static_cast<size_t>((written + done) % capacity_);
    const size_t run = std::min(count - done, capacity_ - at);
    std::memcpy(&data_[2 * at], stereo + 2 * done, run * 2 * sizeof(int16_t));
    done += run;
  }
  written_.store(written + count, std::memory_order_release);
  return count;
}

size_t SampleRing::Pop(int16_t* stereo, size_t frames) {
  const uint64_t read = read_.load(std::memory_order_relaxed);
  const uint64_t written = written_.load(std::memory_order_acquire);
  const size_t count = std::min(frames, static_cast<size_t>(written - read));
  for (size_t done = 0; done < count;) {
    const size_t at = static_cast<size_t>((read + done) % capacity_);
    const size_t run = std::min(count - done, capacity_ - at);
    std::memcpy(stereo + 2 * done, &data_[2 * at], run * 2 * sizeof(int16_t));
    done += run;
  }
  read_.store(read + count, std::memory_order_release);
  return count;
}

size_t SampleRing::Discard(size_t frames) {
  const uint64_t read = read_.load(std::memory_order_relaxed);
  const size_t count =
      std::min(frames, static_cast<size_t>(written_.load(std::memory_order_acquire) - read));
  read_.store(read + count, std::memory_order_release);
  return count;
}

void SampleRing::Clear() { read_.store(written_.load()); }

}  // namespace host
