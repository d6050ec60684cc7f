// Key codes typed in the window, on their way to the demo's thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace host {

class LiveKeys {
 public:
  void Push(const std::vector<uint8_t>& codes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    codes_.insert(codes_.end(), codes.begin(), codes.end());
  }
  std::vector<uint8_t> TakeAll() {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint8_t> taken;
    taken.swap(codes_);
    return taken;
  }

 private:
  std::mutex mutex_;
  std::vector<uint8_t> codes_;
};

}  // namespace host
