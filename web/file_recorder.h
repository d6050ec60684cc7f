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
#include "pc/rate_hold.h"

namespace web {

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
  pc::RateHold hold_;
  uint64_t framesWritten_ = 0;
};

}  // namespace web
