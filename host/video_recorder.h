// The show as a video file through ffmpeg: every shown image is piped to an
// ffmpeg process as it comes, the sound goes to a WAV beside it, and Finish
// joins the two into the file asked for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/ffmpeg_process.h"
#include "host/wav_writer.h"
#include "pc/pc_host.h"

namespace host {

class VideoRecorder final : public pc::PcHost {
 public:
  // Every image is scaled to 640x400 (shown at 4:3) at the VGA's 70.086 frames
  // a second. `inner` (may be null) still gets every call. Checks first what
  // can fail before the show: the file's container (.mp4, .mkv or .mov, which
  // hold H.264 and AAC), ffmpeg on the PATH with the libx264 and aac encoders
  // and that container's muxer. Throws std::runtime_error, one line naming the
  // file, when something is missing or ffmpeg cannot be started.
  VideoRecorder(std::string path, uint32_t rateHz, pc::PcHost* inner);
  // Removes the picture and sound files it joins, and the video when it was
  // begun but not finished: a failed run leaves nothing half made.
  ~VideoRecorder() override;
  VideoRecorder(const VideoRecorder&) = delete;
  VideoRecorder& operator=(const VideoRecorder&) = delete;

  [[nodiscard]] bool WantsImages() const override { return true; }
  // Throws std::runtime_error naming the file when ffmpeg takes no more
  // pictures (it failed or was killed): the run stops there.
  void Retrace(uint64_t frame, pc::Ticks at, const pc::ShownImage* image) override;
  void Happening(pc::Ticks at, const velmora::Happening& happening) override;
  void Console(std::string_view text) override;

  // The sound of the run goes here.
  pc::AudioSink* Sound() { return &sound_; }

  // Ends the picture stream and muxes it with the sound into the file; throws
  // std::runtime_error naming the file when ffmpeg fails.
  void Finish();

 private:
  // The two files the video is joined from, removed however the run ends.
  struct Temporaries {
    std::string picture;
    std::string sound;
    ~Temporaries();
  };

  [[nodiscard]] std::runtime_error Failure(const std::string& what) const;

  std::string path_;
  std::string muxer_;
  std::string ffmpeg_;
  Temporaries temporaries_;
  WavWriter sound_;
  pc::PcHost* inner_;
  std::unique_ptr<FfmpegProcess> picture_;
  std::vector<uint8_t> rgb_;
  bool outputBegun_ = false;
  bool finished_ = false;
};

}  // namespace host
