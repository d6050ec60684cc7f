// Frames of a rate other than the stream's (the card runs at 44,100 Hz
// between its reset and its set-up) held sample by sample onto the stream's
// rate, so that the stream's length stays true to emulated time. The WAV
// writers of both hosts and the page's sound take this path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

class RateHold {
 public:
  explicit RateHold(uint32_t rateHz) : rateHz_(rateHz) {}
  // The frames at the stream's rate: `stereo` itself (rateHz is the stream's,
  // or 0), or the held copy, valid until the next call.
  [[nodiscard]] const int16_t* Convert(const int16_t* stereo, size_t frames, uint32_t rateHz,
                                       size_t& outFrames);

 private:
  uint32_t rateHz_;
  uint32_t otherRateHz_ = 0;  // rate of the last foreign block
  uint64_t otherPhase_ = 0;   // in units of 1 / (stream rate * foreign rate) seconds
  std::vector<int16_t> held_;
};

}  // namespace pc
