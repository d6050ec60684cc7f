// One sound stream to two places: the audio device and a WAV file.
#pragma once

#include "pc/audio_sink.h"

namespace host {

class TeeSink final : public pc::AudioSink {
 public:
  TeeSink(pc::AudioSink* first, pc::AudioSink* second) : first_(first), second_(second) {}
  void Samples(const int16_t* stereo, size_t frames, uint32_t rateHz) override {
    if (first_ != nullptr) first_->Samples(stereo, frames, rateHz);
    if (second_ != nullptr) second_->Samples(stereo, frames, rateHz);
  }

 private:
  pc::AudioSink* first_;
  pc::AudioSink* second_;
};

}  // namespace host
