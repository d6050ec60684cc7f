/*
 * Plays interleaved stereo 16-bit sound through one SDL audio device. Samples, on the producer's
 * thread, resamples input of any rate to the device rate through an SDL audio stream and pushes
 * the frames into a ring. SDL's callback, Fill, pops from the ring into each device buffer. It
 * waits with silence until a lead is queued, trims the queue when it grows too long, and starts
 * waiting again after an underrun. Each callback also records, under cursorMutex_, the run, the
 * frames played before the current chunk, its length and its start time; Played interpolates the
 * heard position from these. Halt empties everything with the device locked, and Figures reads the
 * counters.
 */
#include "host/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "host/sdl_audio_calls.h"

namespace host {
namespace {

// The device may grant another size; bufferFrames_ takes what spec_.samples reports.
constexpr uint16_t kWantedBufferFrames = 512;  // about 11 ms
// At 48,000 Hz this bound is 9,600 frames, unless twice tooLongFrames_ is larger.
constexpr size_t kRingMicros = 200000;         // the ring's bound
constexpr size_t kBytesPerFrame = 2 * sizeof(int16_t);

// ALLOW_FREQUENCY_CHANGE lets SDL pick another rate, so the caller must use `got`, not the wanted
// rate. A failed open throws with SDL's error text.
SDL_AudioDeviceID OpenDevice(void* owner, SDL_AudioCallback callback, uint32_t rateHz,
                             SDL_AudioSpec& got) {
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(rateHz);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = kWantedBufferFrames;
  wanted.callback = callback;
  wanted.userdata = owner;
  const SDL_AudioDeviceID device =
      SdlAudio().OpenAudioDevice(nullptr, 0, &wanted, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device == 0) throw std::runtime_error(SdlAudio().GetError());
  return device;
}

}  // namespace

// Scaling truncates toward zero: 1000 at 33 percent gives 330, and -7 at 50 percent gives -3.
void ApplyLevel(int16_t* samples, size_t count, uint32_t percent) {
  if (percent >= 100) return;
  for (size_t i = 0; i < count; ++i) {
    samples[i] = static_cast<int16_t>(int32_t{samples[i]} * static_cast<int32_t>(percent) / 100);
  }
}

// rate_ and bufferFrames_ read spec_ as OpenDevice filled it. Example: a lead of 50,000 µs at
// 48,000 Hz with 512-frame buffers gives a lead of 2,400 frames, a limit of 2,400 + 1,536 = 3,936
// frames, and a ring of max(9,600, 7,872) = 9,600 frames.
AudioOutput::AudioOutput(uint32_t leadMicros, uint32_t wantedRateHz)
    : device_(OpenDevice(this, &AudioOutput::Callback, wantedRateHz, spec_)),
      rate_(static_cast<uint32_t>(spec_.freq)),
      bufferFrames_(spec_.samples),
      leadFrames_(static_cast<uint32_t>(uint64_t{rate_} * leadMicros / 1000000)),
      tooLongFrames_(leadFrames_ + 3 * bufferFrames_),
      ring_(std::max<size_t>(size_t{rate_} * kRingMicros / 1000000, 2 * size_t{tooLongFrames_})),
      producerScratch_(2 * 4096),
      callbackScratch_(2 * size_t{bufferFrames_}) {
  SdlAudio().PauseAudioDevice(device_, 0);  // silence until the lead is queued
}

AudioOutput::~AudioOutput() {
  SdlAudio().CloseAudioDevice(device_);  // waits for a callback that runs
  if (stream_ != nullptr) SdlAudio().FreeAudioStream(stream_);
}

// --- producer ----------------------------------------------------------------

void AudioOutput::Samples(const int16_t* stereo, size_t frames, uint32_t rateHz) {
  // Nothing is queued while halted, for no frames, or for a zero rate.
  if (halted_ || frames == 0 || rateHz == 0) return;
  if (rateHz != streamRate_) ChangeStreamRate(rateHz);
  // If stream creation failed, the input is dropped until the next rate change.
  if (stream_ == nullptr) return;
  SdlAudio().AudioStreamPut(stream_, stereo, static_cast<int>(frames * kBytesPerFrame));
  DrainStream();
}

void AudioOutput::ChangeStreamRate(uint32_t rateHz) {
  if (stream_ != nullptr) {
    // Flushing and draining before the free lets the resampled tail at the old rate reach the
    // ring.
    SdlAudio().AudioStreamFlush(stream_);  // what the old rate still holds goes out first
    DrainStream();
    SdlAudio().FreeAudioStream(stream_);
  }
  stream_ = SdlAudio().NewAudioStream(AUDIO_S16SYS, 2, static_cast<int>(rateHz), AUDIO_S16SYS, 2,
                                      static_cast<int>(rate_));
  streamRate_ = rateHz;
}

// Empties the stream in pieces of up to 4,096 frames. Frames that a full ring refuses are counted
// in dropped_.
void AudioOutput::DrainStream() {
  const int capacity = static_cast<int>(producerScratch_.size() * sizeof(int16_t));
  for (;;) {
    const int bytes = SdlAudio().AudioStreamGet(stream_, producerScratch_.data(), capacity);
    if (bytes <= 0) return;
    const size_t frames = static_cast<size_t>(bytes) / kBytesPerFrame;
    dropped_ += frames - ring_.Push(producerScratch_.data(), frames);
  }
}

// After Halt, input is ignored until Resume, and the next sound needs a full lead again and opens
// a new run.
void AudioOutput::Halt() {
  SdlAudio().LockAudioDevice(device_);  // the callback is not running while locked
  ring_.Clear();
  waiting_ = true;
  {
    const std::lock_guard<std::mutex> lock(cursorMutex_);
    cursorValid_ = false;
  }
  SdlAudio().UnlockAudioDevice(device_);
  if (stream_ != nullptr) SdlAudio().AudioStreamClear(stream_);
  halted_ = true;
}

void AudioOutput::Resume() { halted_ = false; }

// --- consumer ----------------------------------------------------------------

void AudioOutput::Callback(void* self, Uint8* stream, int length) {
  static_cast<AudioOutput*>(self)->Fill(stream, static_cast<size_t>(length));
}

// Runs on SDL's audio thread.
void AudioOutput::Fill(Uint8* stream, size_t bytes) {
  const size_t frames = bytes / kBytesPerFrame;
  ++callbacks_;
  if (paused_) {
    StandStill(stream, bytes);
    return;
  }
  size_t queued = ring_.Available();
  // Until the lead is queued, whether at start, after Halt or after an underrun, the device gets
  // silence and the cursor is not updated.
  if (waiting_ && queued < leadFrames_) {
    std::memset(stream, 0, bytes);
    return;
  }
  const bool freshRun = waiting_;
  waiting_ = false;
  size_t cut = 0;
  // The queue is trimmed back to the lead: 5,000 queued with a lead of 2,400 discards 2,600.
  if (queued > tooLongFrames_) {
    cut = ring_.Discard(queued - leadFrames_);
    cut_ += cut;
    queued -= cut;
  }
  NoteQueued(queued);
  const size_t played = Play(stream, frames);
  // A short chunk is an underrun; the cursor turns invalid until the lead has built up again.
  if (played < frames) {
    ++underruns_;
    waiting_ = true;
  }
  const std::lock_guard<std::mutex> lock(cursorMutex_);
  // Each run counts its position from zero, so Played positions compare only within one run.
  if (freshRun) {
    ++run_;
    framesBefore_ = 0;
    chunkFrames_ = 0;
  }
  // Cut sound was never heard: the position (and so emulated time) does not
  // move for it, so the queue stays the shorter by it.
  framesBefore_ += chunkFrames_;
  // The previous chunk joins framesBefore_ only when the next starts, so Played can interpolate
  // inside the current chunk.
  chunkFrames_ = played;
  chunkMicros_ = SteadyMicros();
  cursorValid_ = !waiting_;
}

// Silence, and the position stays where the last sound ended: a chunk of no
// frames. The queue keeps its lead for the moment play goes on.
void AudioOutput::StandStill(Uint8* stream, size_t bytes) {
  std::memset(stream, 0, bytes);
  const std::lock_guard<std::mutex> lock(cursorMutex_);
  framesBefore_ += chunkFrames_;
  chunkFrames_ = 0;
  chunkMicros_ = SteadyMicros();
}

// Copies queued sound to the device, silence after it if there is too little.
size_t AudioOutput::Play(Uint8* stream, size_t frames) {
  size_t done = 0;
  // The level is read once, so a change takes effect at the next callback.
  const uint32_t level = level_;
  while (done < frames) {
    // callbackScratch_ holds one device buffer, so larger requests are popped in pieces.
    const size_t want = std::min(frames - done, callbackScratch_.size() / 2);
    const size_t got = ring_.Pop(callbackScratch_.data(), want);
    ApplyLevel(callbackScratch_.data(), 2 * got, level);
    std::memcpy(stream + done * kBytesPerFrame, callbackScratch_.data(), got * kBytesPerFrame);
    done += got;
    if (got < want) break;
  }
  std::memset(stream + done * kBytesPerFrame, 0, (frames - done) * kBytesPerFrame);
  return done;
}

void AudioOutput::NoteQueued(uint64_t queued) {
  queuedSum_ += queued;
  ++queuedCount_;
  uint64_t least = queuedMin_.load();
  // A failed exchange reloads `least`; the loop ends once the stored minimum is no greater than
  // `queued`.
  while (queued < least && !queuedMin_.compare_exchange_weak(least, queued)) {
  }
}

std::optional<AudioPlayed> AudioOutput::Played(uint64_t hostMicros) const {
  const std::lock_guard<std::mutex> lock(cursorMutex_);
  if (!cursorValid_) return std::nullopt;
  // Within a chunk the device plays on at its rate; past its end it waits for the next.
  const uint64_t elapsed = hostMicros - std::min(hostMicros, chunkMicros_);
  const uint64_t inChunk = std::min(chunkFrames_, elapsed * rate_ / 1000000);
  return AudioPlayed{run_, (framesBefore_ + inChunk) * 1000000 / rate_};
}

AudioFigures AudioOutput::Figures() const {
  AudioFigures f;
  f.deviceRateHz = rate_;
  f.deviceBufferFrames = bufferFrames_;
  f.callbacks = callbacks_.load();
  f.underruns = underruns_.load();
  f.droppedFrames = dropped_.load();
  f.cutFrames = cut_.load();
  const uint64_t count = queuedCount_.load();
  // Without any callback the queue figures keep their defaults. A sum of 24,000,000 over 10,000
  // callbacks averages 2,400 frames, which is 50 ms at 48,000 Hz.
  if (count > 0) {
    f.meanQueuedMs =
        1000.0 * static_cast<double>(queuedSum_.load()) / static_cast<double>(count) / rate_;
    f.minQueuedMs = 1000.0 * static_cast<double>(queuedMin_.load()) / rate_;
  }
  return f;
}

}  // namespace host
