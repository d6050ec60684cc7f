// When a run's recordings begin: at once, or at the start of a scene
// (--start-scene). Until then only the console text passes; the logs, the
// frames, the video and the sound get nothing. At the scene's start the card's
// output is rendered up to that moment and dropped, so that the WAV and the
// video begin where the logs begin, and a player-start that came before is
// passed on then, with its own time: the event log still says when the music
// started.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "pc/audio_sink.h"
#include "pc/pc_host.h"

namespace host {

class RecordingStart final : public pc::PcHost {
 public:
  // `inner` and `sound` (either may be null) get everything once recording
  // has begun; startScene 0 begins at once.
  RecordingStart(uint16_t startScene, pc::PcHost* inner, pc::AudioSink* sound);

  // Renders the card's output up to the current moment (the PC's FlushAudio):
  // called just before the sound is let through.
  void SetSoundCatchUp(std::function<void()> catchUp) { catchUp_ = std::move(catchUp); }
  // The sound, let through from the start on; null when there is no sound to record.
  pc::AudioSink* Sound() { return sound_.to != nullptr ? &sound_ : nullptr; }
  [[nodiscard]] bool Recording() const { return recording_; }

  [[nodiscard]] bool WantsImages() const override;
  void Retrace(uint64_t frame, pc::Ticks at, const pc::ShownImage* image) override;
  void Happening(pc::Ticks at, const velmora::Happening& happening) override;
  void Console(std::string_view text) override;

 private:
  struct SoundGate final : pc::AudioSink {
    void Samples(const int16_t* stereo, size_t frames, uint32_t rateHz) override {
      if (open) to->Samples(stereo, frames, rateHz);
    }
    pc::AudioSink* to = nullptr;
    bool open = false;
  };

  void Begin();

  uint16_t startScene_;
  pc::PcHost* inner_;
  SoundGate sound_;
  std::function<void()> catchUp_;
  bool recording_ = false;
  std::optional<pc::Ticks> playerStartAt_;  // a player-start before the start, still playing
};

}  // namespace host
