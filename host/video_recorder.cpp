#include "host/video_recorder.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace host {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr const char* kFrameRate = "70.086";  // the VGA's retraces a second

uint8_t Widen(uint8_t six) { return static_cast<uint8_t>((six * 255u + 31u) / 63u); }

// Nearest-neighbour scaling of any shown image to 640x400 RGB.
void ToRgb(const pc::ShownImage& image, std::vector<uint8_t>& rgb) {
  rgb.assign(static_cast<size_t>(kWidth) * kHeight * 3, 0);
  if (image.width == 0 || image.height == 0) return;
  for (int y = 0; y < kHeight; ++y) {
    const size_t sy = static_cast<size_t>(y) * image.height / kHeight;
    for (int x = 0; x < kWidth; ++x) {
      const size_t sx = static_cast<size_t>(x) * image.width / kWidth;
      const size_t index = image.pixels[sy * image.width + sx];
      uint8_t* out = &rgb[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 3];
      for (size_t k = 0; k < 3; ++k) out[k] = Widen(image.palette[index * 3 + k]);
    }
  }
}

// ffmpeg's muxer for the file's extension; only containers that hold H.264
// with AAC sound are taken.
std::string MuxerFor(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".mp4") return "mp4";
  if (extension == ".mov") return "mov";
  if (extension == ".mkv") return "matroska";
  throw std::runtime_error("--video " + path + ": the video is H.264 with AAC sound, written as " +
                           ".mp4, .mkv or .mov, not as " +
                           (extension.empty() ? "a name without an extension" : extension));
}

std::string RequireFfmpeg(const std::string& path) {
  std::string ffmpeg = FindFfmpeg();
  if (ffmpeg.empty())
    throw std::runtime_error("--video " + path +
                             ": ffmpeg is not installed (e.g. apt-get install ffmpeg)");
  return ffmpeg;
}

// Whether a list of ffmpeg's (-encoders, -muxers) names `name`.
bool Lists(const std::string& list, const std::string& name) {
  return list.find(" " + name + " ") != std::string::npos;
}

// The encoders and the muxer the video needs, asked of ffmpeg itself: a build
// without them would fail only at the end of the show.
void RequireAbilities(const std::string& ffmpeg, const std::string& muxer,
                      const std::string& path) {
  const auto encoders = FfmpegOutput(ffmpeg, {"-hide_banner", "-encoders"});
  const auto muxers = FfmpegOutput(ffmpeg, {"-hide_banner", "-muxers"});
  if (!encoders || !muxers)
    throw std::runtime_error("--video " + path + ": " + ffmpeg +
                             " does not work (it cannot list its encoders and muxers)");
  for (const char* encoder : {"libx264", "aac"}) {
    if (!Lists(*encoders, encoder))
      throw std::runtime_error("--video " + path + ": " + ffmpeg + " has no " + encoder +
                               " encoder (Debian's ffmpeg has it)");
  }
  if (!Lists(*muxers, muxer))
    throw std::runtime_error("--video " + path + ": " + ffmpeg + " cannot write " + muxer +
                             " files");
}

}  // namespace

VideoRecorder::Temporaries::~Temporaries() {
  std::error_code ignored;
  std::filesystem::remove(picture, ignored);
  std::filesystem::remove(sound, ignored);
}

VideoRecorder::VideoRecorder(std::string path, uint32_t rateHz, pc::PcHost* inner)
    : path_(std::move(path)),
      muxer_(MuxerFor(path_)),
      ffmpeg_(RequireFfmpeg(path_)),
      temporaries_{path_ + ".picture.mkv", path_ + ".sound.wav"},
      sound_((RequireAbilities(ffmpeg_, muxer_, path_), temporaries_.sound), rateHz),
      inner_(inner) {
  // The picture is encoded as it comes; the sound joins it at the end.
  try {
    picture_ = std::make_unique<FfmpegProcess>(
        ffmpeg_,
        std::vector<std::string>{"-hide_banner",
                                 "-y",
                                 "-loglevel",
                                 "error",
                                 "-f",
                                 "rawvideo",
                                 "-pix_fmt",
                                 "rgb24",
                                 "-s",
                                 std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                 "-framerate",
                                 kFrameRate,
                                 "-i",
                                 "-",
                                 "-c:v",
                                 "libx264",
                                 "-preset",
                                 "fast",
                                 "-crf",
                                 "16",
                                 "-pix_fmt",
                                 "yuv420p",
                                 "-f",
                                 "matroska",
                                 temporaries_.picture},
        true);
  } catch (const std::runtime_error& e) {
    throw Failure(e.what());
  }
}

VideoRecorder::~VideoRecorder() {
  picture_.reset();
  if (outputBegun_ && !finished_) {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
}

std::runtime_error VideoRecorder::Failure(const std::string& what) const {
  return std::runtime_error("--video " + path_ + ": " + what);
}

void VideoRecorder::Retrace(uint64_t frame, pc::Ticks at, const pc::ShownImage* image) {
  if (inner_ != nullptr) inner_->Retrace(frame, at, inner_->WantsImages() ? image : nullptr);
  if (image == nullptr || !picture_) return;
  ToRgb(*image, rgb_);
  if (picture_->Write(rgb_.data(), rgb_.size())) return;
  const std::string why = picture_->Finish();
  picture_.reset();
  throw Failure("ffmpeg stopped taking the picture: " +
                (why.empty() ? std::string("it ended early") : why));
}

void VideoRecorder::Happening(pc::Ticks at, const velmora::Happening& happening) {
  if (inner_ != nullptr) inner_->Happening(at, happening);
}

void VideoRecorder::Console(std::string_view text) {
  if (inner_ != nullptr) inner_->Console(text);
}

void VideoRecorder::Finish() {
  if (!picture_) throw Failure("the picture stream was lost");
  const std::string why = picture_->Finish();
  picture_.reset();
  sound_.Close();
  if (!why.empty()) throw Failure("ffmpeg failed on the picture stream: " + why);
  outputBegun_ = true;
  std::string failed;
  try {
    FfmpegProcess mux(ffmpeg_,
                      {"-hide_banner",
                       "-nostdin",
                       "-y",
                       "-loglevel",
                       "error",
                       "-i",
                       temporaries_.picture,
                       "-i",
                       temporaries_.sound,
                       "-c:v",
                       "copy",
                       "-aspect",
                       "4:3",
                       "-c:a",
                       "aac",
                       "-b:a",
                       "192k",
                       "-ar",
                       "48000",
                       "-shortest",
                       "-f",
                       muxer_,
                       path_},
                      false);
    failed = mux.Finish();
  } catch (const std::runtime_error& e) {
    failed = e.what();
  }
  if (!failed.empty()) throw Failure("ffmpeg could not write the file: " + failed);
  finished_ = true;
}

}  // namespace host
