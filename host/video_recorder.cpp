#include "host/video_recorder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace host {

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr const char* kFrameRate = "70.086";  // the VGA's retraces a second

// Quoted for /bin/sh.
std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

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

}  // namespace

std::string FindFfmpeg() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (folder.empty()) continue;
    std::string candidate = folder + "/ffmpeg";  // not const: returned by move
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

namespace {

std::string RequireFfmpeg(const std::string& path) {
  std::string ffmpeg = FindFfmpeg();
  if (ffmpeg.empty())
    throw std::runtime_error("--video " + path +
                             ": ffmpeg is not installed (e.g. apt-get install ffmpeg)");
  return ffmpeg;
}

}  // namespace

void VideoRecorder::PipeCloser::operator()(std::FILE* f) const { pclose(f); }

VideoRecorder::VideoRecorder(std::string path, uint32_t rateHz, pc::PcHost* inner)
    : path_(std::move(path)),
      ffmpeg_(RequireFfmpeg(path_)),
      pictureFile_(path_ + ".picture.mkv"),
      sound_(path_ + ".sound.wav", rateHz),
      inner_(inner) {
  // The picture is encoded as it comes; the sound joins it at the end.
  const std::string command =
      Quote(ffmpeg_) + " -y -loglevel error -f rawvideo -pix_fmt rgb24 -s " +
      std::to_string(kWidth) + "x" + std::to_string(kHeight) + " -framerate " + kFrameRate +
      " -i - -c:v libx264 -preset fast -crf 16 -pix_fmt yuv420p " + Quote(pictureFile_);
  pipe_.reset(popen(command.c_str(), "w"));
  if (!pipe_) throw std::runtime_error("--video " + path_ + ": cannot start ffmpeg");
}

VideoRecorder::~VideoRecorder() {
  pipe_.reset();
  std::error_code ignored;
  std::filesystem::remove(pictureFile_, ignored);
  std::filesystem::remove(path_ + ".sound.wav", ignored);
}

void VideoRecorder::Retrace(uint64_t frame, pc::Ticks at, const pc::ShownImage* image) {
  if (inner_ != nullptr) inner_->Retrace(frame, at, inner_->WantsImages() ? image : nullptr);
  if (image == nullptr || !pipe_ || failed_) return;
  ToRgb(*image, rgb_);
  failed_ = std::fwrite(rgb_.data(), 1, rgb_.size(), pipe_.get()) != rgb_.size();
}

void VideoRecorder::Happening(pc::Ticks at, const velmora::Happening& happening) {
  if (inner_ != nullptr) inner_->Happening(at, happening);
}

void VideoRecorder::Console(std::string_view text) {
  if (inner_ != nullptr) inner_->Console(text);
}

void VideoRecorder::Finish() {
  const int status = pclose(pipe_.release());
  sound_.Close();
  if (failed_ || status != 0)
    throw std::runtime_error("--video " + path_ + ": ffmpeg failed on the picture stream");
  const std::string command = Quote(ffmpeg_) + " -y -loglevel error -i " + Quote(pictureFile_) +
                              " -i " + Quote(path_ + ".sound.wav") +
                              " -c:v copy -aspect 4:3 -c:a aac -b:a 192k -ar 48000 -shortest " +
                              Quote(path_) + " </dev/null";
  const int raw = std::system(command.c_str());
  if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0)
    throw std::runtime_error("--video " + path_ + ": ffmpeg could not write the file");
}

}  // namespace host
