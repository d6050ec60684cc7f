// The card's stream at another rate: resampled with libsoxr (high quality,
// no dither, one thread: the same bits every run) and handed on to another
// sink. The card's rate may change (it runs at 44,100 Hz between its reset
// and its set-up): what the old rate still holds goes out first, then the
// resampler starts afresh from the new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/audio_sink.h"

struct soxr;

namespace host {

class ResampledSink final : public pc::AudioSink {
 public:
  ResampledSink(pc::AudioSink* inner, uint32_t rateHz);
  ~ResampledSink() override;
  ResampledSink(const ResampledSink&) = delete;
  ResampledSink& operator=(const ResampledSink&) = delete;

  void Samples(const int16_t* stereo, size_t frames, uint32_t rateHz) override;
  // Hands on what the resampler still holds (the end of the stream).
  void Flush();

  [[nodiscard]] uint32_t RateHz() const { return rateHz_; }

 private:
  void Start(uint32_t fromHz);
  void Process(const int16_t* stereo, size_t frames);

  pc::AudioSink* inner_;
  uint32_t rateHz_;
  uint32_t fromHz_ = 0;
  soxr* resampler_ = nullptr;
  std::vector<int16_t> out_;
};

}  // namespace host
