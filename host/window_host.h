// The window's side of the emulated PC, on the demo's thread: shown images go
// to the mailbox, typed keys come into port 60h, a stop request ends the run.
// With a start scene, the run goes on the virtual clock and without output
// from the player's start to that scene, then continues in real time.
#pragma once

#include <cstdint>
#include <functional>

#include "host/audio_output.h"
#include "host/image_mailbox.h"
#include "host/live_keys.h"
#include "host/master_clock.h"
#include "host/stop_request.h"
#include "pc/pc.h"

namespace host {

struct WindowLinks {
  ImageMailbox& mailbox;
  LiveKeys& keys;
  StopRequest& stop;
  MasterClock& clock;
  AudioOutput* audio;          // null: no audio device
  std::function<void()> wake;  // tells the window a new image waits
};

class WindowHost final : public pc::PcHost {
 public:
  // inner (may be null) also gets everything: logs and frames as headless.
  WindowHost(WindowLinks links, uint16_t startScene, pc::PcHost* inner);

  // Connects the PC: this host, the real clock from its current time.
  void Attach(pc::Pc& machine);

  [[nodiscard]] bool WantsImages() const override;
  void Retrace(uint64_t frame, pc::Ticks at, const pc::ShownImage* image) override;
  void Happening(pc::Ticks at, const velmora::Happening& happening) override;
  void Console(std::string_view text) override;

  [[nodiscard]] uint64_t RetracesShown() const { return retraces_; }
  [[nodiscard]] pc::Ticks LiveTicks() const {
    return liveTicks_;
  }  // emulated time run in real time
  [[nodiscard]] uint64_t ImagesPosted() const { return posted_; }

 private:
  void SkipAhead();
  void GoLive();

  WindowLinks links_;
  uint16_t startScene_;
  pc::PcHost* inner_;
  pc::Pc* machine_ = nullptr;
  bool live_ = true;  // real time, picture and sound
  uint64_t retraces_ = 0;
  uint64_t posted_ = 0;
  pc::Ticks lastLiveAt_ = 0;
  pc::Ticks liveTicks_ = 0;
};

}  // namespace host
