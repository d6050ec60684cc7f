// The sound card's stream on the host's audio device: resampled once, from
// the card's rate to the device's (SDL's audio stream), queued in a bounded
// ring, pulled by the device's callback. It also tells the master clock how
// far the device has played.
//
// The queue is kept near a fixed lead: the device plays silence until the
// lead is queued (at the start, and again after running dry), and a queue
// grown far past it (the demo's thread was held up, then caught up) is cut
// back to it. While the device waits, the clock follows the host instead.
//
// Paused, the device plays silence and takes nothing from the queue, so its
// position, and emulated time with it, stands still; the level (volume and
// mute) scales only what goes to the device, never what the card made.
#pragma once

#include <SDL_audio.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "host/master_clock.h"
#include "host/sample_ring.h"
#include "pc/audio_sink.h"

namespace host {

// Sound queued before the device takes any, and so roughly the latency kept.
inline constexpr uint32_t kDefaultLeadMicros = 30000;
// The rate asked of the device; it may give another (its own).
inline constexpr uint32_t kWantedDeviceRateHz = 48000;

// Scales `count` samples to `percent` (0 to 100) of their amplitude, rounding
// towards zero; 100 leaves them as they are.
void ApplyLevel(int16_t* samples, size_t count, uint32_t percent);

struct AudioFigures {
  uint32_t deviceRateHz = 0;
  uint32_t deviceBufferFrames = 0;
  uint64_t callbacks = 0;
  uint64_t underruns = 0;      // times the queue ran dry while playing
  uint64_t droppedFrames = 0;  // sound the full ring could not take
  uint64_t cutFrames = 0;      // sound cut from a queue grown too long
  double meanQueuedMs = 0;     // queued when the device asked for more, while playing
  double minQueuedMs = 0;
  // Sound made now is heard after what is queued and the device's own buffer.
  [[nodiscard]] double LatencyMs() const {
    return meanQueuedMs + (deviceRateHz == 0 ? 0.0 : 1000.0 * deviceBufferFrames / deviceRateHz);
  }
};

class AudioOutput final : public pc::AudioSink, public PlayPosition {
 public:
  // Opens the default output device; SDL's audio subsystem must be up.
  // Throws std::runtime_error with SDL's reason when there is no device.
  explicit AudioOutput(uint32_t leadMicros = kDefaultLeadMicros,
                       uint32_t wantedRateHz = kWantedDeviceRateHz);
  ~AudioOutput() override;
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // The producer's side (one thread): sound at the card's rate.
  void Samples(const int16_t* stereo, size_t frames, uint32_t rateHz) override;
  // Forgets what is queued and drops what comes until Resume.
  void Halt();
  void Resume();
  // From any thread; heard from the device's next buffer on.
  void SetPaused(bool paused) { paused_ = paused; }
  void SetLevel(uint32_t percent) { level_ = percent; }

  std::optional<AudioPlayed> Played(uint64_t hostMicros) const override;
  AudioFigures Figures() const;
  uint32_t RateHz() const { return rate_; }  // the device's

 private:
  static void Callback(void* self, Uint8* stream, int length);
  void Fill(Uint8* stream, size_t bytes);
  size_t Play(Uint8* stream, size_t frames);
  void StandStill(Uint8* stream, size_t bytes);
  void NoteQueued(uint64_t queued);
  void ChangeStreamRate(uint32_t rateHz);
  void DrainStream();

  SDL_AudioSpec spec_{};  // what the device gave
  SDL_AudioDeviceID device_;
  uint32_t rate_;
  uint32_t bufferFrames_;
  uint32_t leadFrames_;
  uint32_t tooLongFrames_;
  SampleRing ring_;
  std::vector<int16_t> producerScratch_;
  std::vector<int16_t> callbackScratch_;
  SDL_AudioStream* stream_ = nullptr;
  uint32_t streamRate_ = 0;
  bool halted_ = false;
  std::atomic<bool> paused_{false};
  std::atomic<uint32_t> level_{100};

  // The callback's own.
  bool waiting_ = true;  // for the lead to be queued
  std::atomic<uint64_t> callbacks_{0};
  std::atomic<uint64_t> underruns_{0};
  std::atomic<uint64_t> cut_{0};
  std::atomic<uint64_t> queuedSum_{0};
  std::atomic<uint64_t> queuedMin_{UINT64_MAX};
  std::atomic<uint64_t> queuedCount_{0};
  std::atomic<uint64_t> dropped_{0};

  // Where the device is: the callback stamps each chunk it hands over.
  mutable std::mutex cursorMutex_;
  bool cursorValid_ = false;
  uint64_t run_ = 0;
  uint64_t framesBefore_ = 0;  // frames taken before the latest chunk
  uint64_t chunkFrames_ = 0;
  uint64_t chunkMicros_ = 0;  // host time of the latest chunk
};

}  // namespace host
