#include "host/headless_recorder.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "host/image_png.h"
#include "pc/happening_text.h"

namespace host {
namespace {

base::FileHandle OpenForWriting(const std::string& path) {
  base::FileHandle file = base::OpenFile(path, "w");
  if (!file) throw std::runtime_error(path + ": " + std::strerror(errno));
  return file;
}

}  // namespace

HeadlessRecorder::HeadlessRecorder(RecorderOptions options) : options_(std::move(options)) {
  if (!options_.frameLog.empty()) frameLog_ = OpenForWriting(options_.frameLog);
  if (!options_.eventLog.empty()) eventLog_ = OpenForWriting(options_.eventLog);
  if (!options_.framesDir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options_.framesDir, error);
    if (error) throw std::runtime_error(options_.framesDir + ": " + error.message());
  }
}

HeadlessRecorder::~HeadlessRecorder() = default;

bool HeadlessRecorder::WantsImages() const { return frameLog_ || !options_.framesDir.empty(); }

void HeadlessRecorder::Retrace(uint64_t frame, pc::Ticks at, const pc::ShownImage* image) {
  if (image == nullptr) return;
  if (frameLog_) {
    std::fprintf(frameLog_.get(), "frame=%" PRIu64 " t_us=%" PRIu64 " mode=%s scene=%u crc=%08X\n",
                 frame, pc::TicksToMicros(at), image->mode, scene_, pc::ShownImageCrc(*image));
  }
  if (!options_.framesDir.empty()) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06" PRIu64 ".png", frame);
    WriteImagePng(options_.framesDir + "/" + name, *image);
  }
}

void HeadlessRecorder::Happening(pc::Ticks at, const velmora::Happening& happening) {
  if (happening.kind == velmora::Happening::Kind::SceneStart) scene_ = happening.scene;
  if (eventLog_) {
    std::fprintf(eventLog_.get(), "t_us=%" PRIu64 " %s\n", pc::TicksToMicros(at),
                 pc::HappeningText(happening).c_str());
  }
}

void HeadlessRecorder::Console(std::string_view text) {
  if (!options_.echoConsole) return;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  if (!text.empty()) consoleLineOpen_ = text.back() != '\n';
}

void HeadlessRecorder::EndConsoleLine() {
  if (!consoleLineOpen_) return;
  std::fputc('\n', stdout);
  std::fflush(stdout);  // before a message on stderr, which may go to the same place
  consoleLineOpen_ = false;
}

}  // namespace host
