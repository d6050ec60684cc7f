#include "host/resampled_sink.h"

#include <soxr.h>

#include <stdexcept>
#include <string>

namespace host {
namespace {

constexpr size_t kOutFrames = 4096;

}  // namespace

ResampledSink::ResampledSink(pc::AudioSink* inner, uint32_t rateHz)
    : inner_(inner), rateHz_(rateHz), out_(2 * kOutFrames) {}

ResampledSink::~ResampledSink() {
  if (resampler_ != nullptr) soxr_delete(resampler_);
}

void ResampledSink::Start(uint32_t fromHz) {
  Flush();
  if (resampler_ != nullptr) soxr_delete(resampler_);
  resampler_ = nullptr;
  fromHz_ = fromHz;
  if (fromHz == rateHz_) return;  // passed on as it is
  soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
  io.flags |= SOXR_NO_DITHER;
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  resampler_ = soxr_create(fromHz, rateHz_, 2, &error, &io, &quality, &runtime);
  if (error != nullptr) {
    throw std::runtime_error(std::string("cannot resample to ") + std::to_string(rateHz_) +
                             " Hz: " + error);
  }
}

void ResampledSink::Samples(const int16_t* stereo, size_t frames, uint32_t rateHz) {
  if (frames == 0 || rateHz == 0) return;
  if (rateHz != fromHz_) Start(rateHz);
  if (resampler_ == nullptr) {
    inner_->Samples(stereo, frames, rateHz_);
    return;
  }
  Process(stereo, frames);
}

// Feeds `frames` (stereo null: the end of the input) and passes on what comes out.
void ResampledSink::Process(const int16_t* stereo, size_t frames) {
  const bool ending = stereo == nullptr;
  for (;;) {
    size_t used = 0;
    size_t made = 0;
    if (const soxr_error_t error =
            soxr_process(resampler_, stereo, frames, &used, out_.data(), kOutFrames, &made)) {
      throw std::runtime_error(std::string("resampling failed: ") + error);
    }
    if (made != 0) inner_->Samples(out_.data(), made, rateHz_);
    if (!ending) {
      stereo += 2 * used;
      frames -= used;
    }
    if (made < kOutFrames && (ending || frames == 0)) return;
  }
}

void ResampledSink::Flush() {
  if (resampler_ != nullptr) Process(nullptr, 0);
}

}  // namespace host
