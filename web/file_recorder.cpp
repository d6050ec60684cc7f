#include "web/file_recorder.h"

#include "pc/happening_text.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <stdexcept>

namespace web {
namespace {

base::FileHandle OpenForWriting(const std::string& path, const char* mode) {
  if (path.empty()) return nullptr;
  base::FileHandle file = base::OpenFile(path, mode);
  if (!file) throw std::runtime_error(path + ": " + std::strerror(errno));
  return file;
}

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::vector<uint8_t> WavHeader(uint32_t rateHz, uint64_t frames) {
  const auto dataBytes = static_cast<uint32_t>(frames * 4u);
  std::vector<uint8_t> h;
  h.insert(h.end(), {'R', 'I', 'F', 'F'});
  PutLe(h, 36u + dataBytes, 4);
  h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(h, 16, 4);
  PutLe(h, 1, 2);  // PCM
  PutLe(h, 2, 2);  // stereo
  PutLe(h, rateHz, 4);
  PutLe(h, rateHz * 4u, 4);
  PutLe(h, 4, 2);
  PutLe(h, 16, 2);
  h.insert(h.end(), {'d', 'a', 't', 'a'});
  PutLe(h, dataBytes, 4);
  return h;
}

}  // namespace

FileRecorder::FileRecorder(const std::string& frameLog, const std::string& eventLog)
    : frameLog_(OpenForWriting(frameLog, "w")), eventLog_(OpenForWriting(eventLog, "w")) {}

void FileRecorder::Retrace(uint64_t frame, pc::Ticks at, const pc::ShownImage* image) {
  if (image == nullptr || !frameLog_) return;
  std::fprintf(frameLog_.get(), "frame=%" PRIu64 " t_us=%" PRIu64 " mode=%s scene=%u crc=%08X\n",
               frame, pc::TicksToMicros(at), image->mode, scene_, pc::ShownImageCrc(*image));
}

void FileRecorder::Happening(pc::Ticks at, const velmora::Happening& happening) {
  if (happening.kind == velmora::Happening::Kind::SceneStart) scene_ = happening.scene;
  if (eventLog_) {
    std::fprintf(eventLog_.get(), "t_us=%" PRIu64 " %s\n", pc::TicksToMicros(at),
                 pc::HappeningText(happening).c_str());
  }
}

void FileRecorder::Console(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  if (!text.empty()) consoleLineOpen_ = text.back() != '\n';
}

void FileRecorder::EndConsoleLine() {
  if (!consoleLineOpen_) return;
  std::fputc('\n', stdout);
  std::fflush(stdout);
  consoleLineOpen_ = false;
}

WavFile::WavFile(std::string path, uint32_t rateHz)
    : path_(std::move(path)), rateHz_(rateHz), file_(OpenForWriting(path_, "wb")), hold_(rateHz) {
  const std::vector<uint8_t> header = WavHeader(rateHz_, 0);
  if (std::fwrite(header.data(), 1, header.size(), file_.get()) != header.size()) {
    throw std::runtime_error(path_ + ": cannot create WAV file: " + std::strerror(errno));
  }
}

WavFile::~WavFile() {
  try {
    Close();
  } catch (const std::runtime_error&) {
    // Nobody is left to tell; Close() reports it when called.
  }
}

void WavFile::Samples(const int16_t* stereo, size_t frames, uint32_t rateHz) {
  if (!file_) return;
  size_t count = 0;
  const int16_t* out = hold_.Convert(stereo, frames, rateHz, count);
  // WAV is little-endian, as WebAssembly is.
  std::fwrite(out, 4, count, file_.get());
  framesWritten_ += count;
}

void WavFile::Close() {
  if (!file_) return;
  const std::vector<uint8_t> header = WavHeader(rateHz_, framesWritten_);
  const bool ok = std::fseek(file_.get(), 0, SEEK_SET) == 0 &&
                  std::fwrite(header.data(), 1, header.size(), file_.get()) == header.size();
  const bool closed = base::CloseFile(file_);
  if (!ok || !closed) throw std::runtime_error(path_ + ": cannot finish WAV file");
}

}  // namespace web
