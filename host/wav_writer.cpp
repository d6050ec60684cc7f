#include "host/wav_writer.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <bit>
#include <stdexcept>
#include <utility>

namespace host {
namespace {

// The card delivers a few hundred frames at a time; the file gets them in
// larger batches, one system call each.
constexpr size_t kBatchFrames = 65536;
constexpr uint64_t kBytesPerFrame = 2 * sizeof(int16_t);

std::runtime_error Failure(const std::string& path, const char* what, SNDFILE* file) {
  return std::runtime_error(path + ": " + what + ": " + sf_strerror(file));
}

}  // namespace

WavWriter::WavWriter(std::string path, uint32_t rateHz) : path_(std::move(path)), rateHz_(rateHz) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(rateHz);
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  // Opened without truncating: an earlier render of the same length is
  // overwritten in place, its pages in the system's cache reused rather than
  // dropped and allocated again; whatever lies past the new end goes at Close().
  descriptor_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (descriptor_ < 0) {
    throw std::runtime_error(path_ + ": cannot create WAV file: " + std::strerror(errno));
  }
  file_ = sf_open_fd(descriptor_, SFM_WRITE, &info, SF_FALSE);
  if (file_ == nullptr) {
    close(descriptor_);
    throw Failure(path_, "cannot create WAV file", nullptr);
  }
  dataStart_ = lseek(descriptor_, 0, SEEK_CUR);
}

WavWriter::~WavWriter() {
  if (file_ == nullptr) return;
  try {
    Flush();
  } catch (const std::runtime_error&) {
    // Nobody is left to tell; Close() reports it.
  }
  static_cast<void>(CutStaleTail());  // nor of this failure
  sf_close(file_);
  close(descriptor_);
}

void WavWriter::Close() {
  if (file_ == nullptr) return;
  Flush();
  // Before the library finishes the header, which takes the file's length.
  const int cutError = CutStaleTail() ? 0 : errno;
  SNDFILE* file = std::exchange(file_, nullptr);
  const bool finished = sf_close(file) == 0;
  close(descriptor_);
  if (!finished) throw Failure(path_, "cannot finish WAV file", nullptr);
  if (cutError != 0) {
    throw std::runtime_error(path_ + ": cannot finish WAV file: " + std::strerror(cutError));
  }
}

// An older, longer file's bytes past the new data end.
bool WavWriter::CutStaleTail() const {
  struct stat status {};
  if (fstat(descriptor_, &status) != 0) return false;
  if (!S_ISREG(status.st_mode) || dataStart_ < 0) return true;  // a device or pipe has no tail
  const auto end =
      static_cast<off_t>(dataStart_ + static_cast<off_t>(framesWritten_ * kBytesPerFrame));
  return status.st_size <= end || ftruncate(descriptor_, end) == 0;
}

void WavWriter::Write(const int16_t* stereo, size_t frames) {
  if (file_ == nullptr || frames == 0) return;
  pending_.insert(pending_.end(), stereo, stereo + 2 * frames);
  framesWritten_ += frames;
  if (pending_.size() >= 2 * kBatchFrames) Flush();
}

void WavWriter::Flush() {
  if (pending_.empty()) return;
  const auto count = static_cast<sf_count_t>(pending_.size() / 2);
  bool written = false;
  if constexpr (std::endian::native == std::endian::little) {
    // The file's own byte order: straight to the file, without the library's
    // conversion buffer.
    const auto bytes = static_cast<sf_count_t>(pending_.size() * sizeof(int16_t));
    written = sf_write_raw(file_, pending_.data(), bytes) == bytes;
  } else {
    written = sf_writef_short(file_, pending_.data(), count) == count;
  }
  pending_.clear();
  if (!written) throw Failure(path_, "cannot write WAV data", file_);
}

void WavWriter::Samples(const int16_t* stereo, size_t frames, uint32_t rateHz) {
  size_t count = 0;
  const int16_t* out = hold_.Convert(stereo, frames, rateHz, count);
  Write(out, count);
}

}  // namespace host
