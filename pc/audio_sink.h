// Where the sound card's output goes: a WAV file, a ring for the audio device.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // Interleaved stereo frames (left, right) at the card's current output rate.
  virtual void Samples(const int16_t* stereo, size_t frames, uint32_t rateHz) = 0;
};

}  // namespace pc
