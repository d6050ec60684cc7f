// Live sound without a window (velmora-mod): the audio device as the master
// clock of emulated time, or the host clock, silent, when there is no device;
// Ctrl+C asks the run to end.
#pragma once

#include <memory>
#include <string>

#include "host/audio_output.h"
#include "host/master_clock.h"
#include "pc/audio_sink.h"
#include "pc/pc_host.h"

namespace host {

class LiveAudio {
 public:
  // Opens the default audio device, asking it for `wantedRateHz`; without
  // one, says so in one line on stderr (naming `program`) and goes on silent.
  explicit LiveAudio(const std::string& program, uint32_t wantedRateHz = kWantedDeviceRateHz);
  ~LiveAudio();
  LiveAudio(const LiveAudio&) = delete;
  LiveAudio& operator=(const LiveAudio&) = delete;

  pc::AudioSink* Sink() { return output_.get(); }  // null when silent
  pc::TimeSource* Clock() { return &clock_; }
  // Whether Ctrl+C was pressed since this was made.
  [[nodiscard]] bool Interrupted() const;
  // Waits until what is queued has been played.
  void Drain();
  // The device plays silence and emulated time stands still, or both go on.
  void SetPaused(bool paused);
  // The rate the device plays at; 0 when silent.
  [[nodiscard]] uint32_t DeviceRateHz() const { return output_ ? output_->RateHz() : 0; }

 private:
  bool sdlAudio_ = false;
  std::unique_ptr<AudioOutput> output_;
  MasterClock clock_;
};

}  // namespace host
