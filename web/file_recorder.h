// The headless recordings of the web build, in the native build's formats to
// the byte: the frame log, the event log, the console on stdout and the WAV
// file. The native recorder (host/) writes them through libsndfile and
// libpng, which the web build has not; the node test compares the two
// builds' files byte for byte (tests/web/node_golden.sh).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/file_handle.h"
#include "pc/audio_sink.h"
#include "pc/pc_host.h"

namespace web {

// "sync order=3 row=16 channel=5", "scene-start scene=2", "player-stop".
std::string HappeningText(const velmora::Happening& happening);

class FileRecorder final : public pc::PcHost {
 public:
  // Empty paths record nothing. Throws std::runtime_error naming a file that
  // cannot be written.
  FileRecorder(const std::string& frameLog, const std::string& eventLog);

  bool WantsImages() const override { return static_cast<bool>(frameLog_); }
  void Retrace(uint64_t frame, pc::Ticks at, const pc::ShownImage* image) override;
  void Happening(pc::Ticks at, const velmora::Happening& happening) override;
  void Console(std::string_view text) override;
  // Ends the console's last line before a message on stderr.
  void EndConsoleLine();

 private:
  base::FileHandle frameLog_;
  base::FileHandle eventLog_;
  uint16_t scene_ = 0;
  bool consoleLineOpen_ = false;
};

// Frames of a rate other than the file's (the card runs at 44,100 Hz between
// its reset and its set-up) held sample by sample onto `rateHz`, keeping the
// stream's length true to emulated time. The page's sound takes the same path.
class RateHold {
 public:
  explicit RateHold(uint32_t rateHz) : rateHz_(rateHz) {}
  // The frames at the wanted rate: `stereo` itself, or the held copy.
  const int16_t* Convert(const int16_t* stereo, size_t frames, uint32_t rateHz, size_t& outFrames);

 private:
  uint32_t rateHz_;
  uint32_t otherRateHz_ = 0;
  uint64_t otherPhase_ = 0;
  std::vector<int16_t> held_;
};

// A 16-bit stereo WAV file with the canonical 44-byte header.
class WavFile final : public pc::AudioSink {
 public:
  WavFile(std::string path, uint32_t rateHz);  // throws std::runtime_error
  ~WavFile() override;
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  void Samples(const int16_t* stereo, size_t frames, uint32_t rateHz) override;
  // Writes the header's sizes and closes the file; throws on failure.
  void Close();

 private:
  std::string path_;
  uint32_t rateHz_;
  base::FileHandle file_;
  RateHold hold_;
  uint64_t framesWritten_ = 0;
};

}  // namespace web
