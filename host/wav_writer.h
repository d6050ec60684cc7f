// Writes the sound card's stream to a 16-bit stereo WAV file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/audio_sink.h"
#include "pc/rate_hold.h"

struct sf_private_tag;

namespace host {

class WavWriter : public pc::AudioSink {
 public:
  // Creates the file at `rateHz` (the card's rate: 34,300 Hz at 18 voices).
  // Throws std::runtime_error with a one-line message naming the file.
  WavWriter(std::string path, uint32_t rateHz);
  ~WavWriter() override;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  // Frames at the file's rate are written as they come. Frames at another
  // rate (the card runs at 44,100 Hz between its reset and its set-up) are
  // held sample by sample onto the file's rate, keeping the stream's length
  // true to emulated time.
  void Samples(const int16_t* stereo, size_t frames, uint32_t rateHz) override;

  // Finishes the header; throws like the constructor. Also done on destruction.
  void Close();

  [[nodiscard]] uint64_t FramesWritten() const { return framesWritten_; }
  [[nodiscard]] uint32_t RateHz() const { return rateHz_; }

 private:
  void Write(const int16_t* stereo, size_t frames);
  void Flush();
  [[nodiscard]] bool CutStaleTail() const;

  std::string path_;
  uint32_t rateHz_;
  int descriptor_ = -1;
  long long dataStart_ = -1;  // where the samples begin, after the header
  sf_private_tag* file_ = nullptr;
  uint64_t framesWritten_ = 0;
  pc::RateHold hold_{rateHz_};    // blocks of another rate, held onto the file's
  std::vector<int16_t> pending_;  // frames not yet handed to the file, a few at a time
};

}  // namespace host
