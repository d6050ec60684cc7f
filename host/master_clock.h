// Real time for the emulated PC. While the audio device plays, emulated time
// follows the sound it has taken, so that picture and music cannot drift
// apart; otherwise it follows the host's monotonic clock. It never steps
// back, and a change of source continues from where the other left off.
// Paused, neither source moves: the device plays silence without taking
// sound (AudioOutput::SetPaused) and the host's time is not counted, so
// emulated time stands and goes on afterwards from where it stood.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "host/stop_request.h"
#include "pc/pc_host.h"

namespace host {

struct AudioPlayed {
  uint64_t run = 0;     // changes whenever the device starts afresh
  uint64_t micros = 0;  // sound played since then
};

// How far the audio device has got, if it plays.
class PlayPosition {
 public:
  virtual ~PlayPosition() = default;
  [[nodiscard]] virtual std::optional<AudioPlayed> Played(uint64_t hostMicros) const = 0;
};

uint64_t SteadyMicros();
void SleepMicros(uint64_t micros);

class MasterClock final : public pc::TimeSource {
 public:
  using MicrosSource = std::function<uint64_t()>;
  using Sleeper = std::function<void(uint64_t)>;

  // audio may be null (no device). A stop request makes WaitUntil end the run.
  MasterClock(const PlayPosition* audio, StopRequest* stop, MicrosSource hostMicros = SteadyMicros,
              Sleeper sleep = SleepMicros);

  // From now on Now() continues from emulated time `at`.
  void Restart(pc::Ticks at);
  pc::Ticks Now() override;
  // Sleeps until Now() reaches t; a stop request throws pc::MachineHalt (stopped by the user).
  void WaitUntil(pc::Ticks t) override;
  [[nodiscard]] bool FollowsAudio() const { return followsAudio_; }
  // From any thread: stops or restarts the count of host time.
  void SetPaused(bool paused);

 private:
  // Host time not counting the pauses.
  uint64_t RunningMicros();

  const PlayPosition* audio_;
  StopRequest* stop_;
  MicrosSource hostMicros_;
  Sleeper sleep_;
  pc::Ticks last_ = 0;         // the latest time handed out
  pc::Ticks anchorTicks_ = 0;  // emulated time at the anchor
  uint64_t anchorMicros_ = 0;  // the source's reading at the anchor
  bool followsAudio_ = false;
  uint64_t audioRun_ = 0;
  std::mutex pauseMutex_;  // the window's thread pauses, the demo's reads
  bool paused_ = false;
  uint64_t pausedSince_ = 0;  // host time
  uint64_t pausedTotal_ = 0;  // of the pauses that ended
};

}  // namespace host
