// The user asked to leave (Esc, the window closed): set on the window's
// thread, taken once on the demo's thread, which then ends the run.
#pragma once

#include <atomic>

namespace host {

class StopRequest {
 public:
  void Request() { state_.store(kRequested); }
  [[nodiscard]] bool Requested() const { return state_.load() != kNone; }
  // True exactly once after a request: the caller is the one to act on it.
  bool Take() {
    int expected = kRequested;
    return state_.compare_exchange_strong(expected, kTaken);
  }

 private:
  static constexpr int kNone = 0;
  static constexpr int kRequested = 1;
  static constexpr int kTaken = 2;
  std::atomic<int> state_{kNone};
};

}  // namespace host
