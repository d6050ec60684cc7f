// The show as a video file through ffmpeg: every shown image is piped to an
// ffmpeg process as it comes, the sound goes to a WAV beside it, and Finish
// joins the two into the file asked for.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/wav_writer.h"
#include "pc/pc_host.h"

namespace host {

// Where ffmpeg is on the PATH, or empty when it is not installed.
std::string FindFfmpeg();

class VideoRecorder final : public pc::PcHost {
 public:
  // Every image is scaled to 640x400 (shown at 4:3) at the VGA's 70.086 frames
  // a second. `inner` (may be null) still gets every call. Throws
  // std::runtime_error with a one-line message when ffmpeg cannot be started.
  VideoRecorder(std::string path, uint32_t rateHz, pc::PcHost* inner);
  ~VideoRecorder() override;
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  [[nodiscard]] bool WantsImages() const override { return true; }
  void Retrace(uint64_t frame, pc::Ticks at, const pc::ShownImage* image) override;
  void Happening(pc::Ticks at, const velmora::Happening& happening) override;
  void Console(std::string_view text) override;

  // The sound of the run goes here.
  pc::AudioSink* Sound() { return &sound_; }

  // Ends the picture stream and muxes it with the sound into the file; throws
  // std::runtime_error naming the file when ffmpeg fails.
  void Finish();

 private:
  struct PipeCloser {
    void operator()(std::FILE* f) const;
  };

  std::string path_;
  std::string ffmpeg_;
  std::string pictureFile_;  // the picture stream, before the sound joins it
  WavWriter sound_;
  pc::PcHost* inner_;
  std::unique_ptr<std::FILE, PipeCloser> pipe_;
  std::vector<uint8_t> rgb_;
  bool failed_ = false;
};

}  // namespace host
