#include "pc/rate_hold.h"

namespace pc {

const int16_t* RateHold::Convert(const int16_t* stereo, size_t frames, uint32_t rateHz,
                                 size_t& outFrames) {
  if (rateHz == rateHz_ || rateHz == 0) {
    outFrames = frames;
    return stereo;
  }
  if (rateHz != otherRateHz_) {
    otherRateHz_ = rateHz;
    otherPhase_ = 0;
  }
  // Each input frame lasts rateHz_ units, each output frame rateHz units.
  held_.clear();
  for (size_t i = 0; i < frames; ++i) {
    otherPhase_ += rateHz_;
    while (otherPhase_ >= rateHz) {
      otherPhase_ -= rateHz;
      held_.push_back(stereo[2 * i]);
      held_.push_back(stereo[2 * i + 1]);
    }
  }
  outFrames = held_.size() / 2;
  return held_.data();
}

}  // namespace pc
