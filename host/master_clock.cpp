#include "host/master_clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "pc/halt.h"

namespace host {
namespace {

// Longest single sleep: keeps a stop request and a change of source noticed.
constexpr uint64_t kMaxSleepMicros = 5000;

}  // namespace

uint64_t SteadyMicros() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

void SleepMicros(uint64_t micros) {
  std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

MasterClock::MasterClock(const PlayPosition* audio, StopRequest* stop, MicrosSource hostMicros,
                         Sleeper sleep)
    : audio_(audio), stop_(stop), hostMicros_(std::move(hostMicros)), sleep_(std::move(sleep)) {
  Restart(0);
}

void MasterClock::Restart(pc::Ticks at) {
  last_ = at;
  anchorTicks_ = at;
  anchorMicros_ = RunningMicros();
  followsAudio_ = false;
}

void MasterClock::SetPaused(bool paused) {
  const uint64_t host = hostMicros_();
  const std::lock_guard<std::mutex> lock(pauseMutex_);
  if (paused == paused_) return;
  if (paused) {
    pausedSince_ = host;
  } else {
    pausedTotal_ += host - std::min(host, pausedSince_);
  }
  paused_ = paused;
}

uint64_t MasterClock::RunningMicros() {
  const uint64_t host = hostMicros_();
  const std::lock_guard<std::mutex> lock(pauseMutex_);
  const uint64_t stopped = pausedTotal_ + (paused_ ? host - std::min(host, pausedSince_) : 0);
  return host - std::min(host, stopped);
}

pc::Ticks MasterClock::Now() {
  const uint64_t host = RunningMicros();
  const std::optional<AudioPlayed> played =
      audio_ != nullptr ? audio_->Played(hostMicros_()) : std::nullopt;
  if (played) {
    if (!followsAudio_ || played->run != audioRun_) {
      anchorTicks_ = last_;
      anchorMicros_ = played->micros;
      audioRun_ = played->run;
      followsAudio_ = true;
    }
  } else if (followsAudio_) {
    anchorTicks_ = last_;
    anchorMicros_ = host;
    followsAudio_ = false;
  }
  const uint64_t source = played ? played->micros : host;
  const pc::Ticks t = anchorTicks_ + pc::MicrosToTicks(source - std::min(source, anchorMicros_));
  last_ = std::max(last_, t);
  return last_;
}

void MasterClock::WaitUntil(pc::Ticks t) {
  for (;;) {
    if (stop_ != nullptr && stop_->Take()) {
      throw pc::MachineHalt(pc::HaltReason::StoppedByUser, "the window was closed");
    }
    const pc::Ticks now = Now();
    if (now >= t) return;
    sleep_(std::clamp<uint64_t>(pc::TicksToMicros(t - now), 1, kMaxSleepMicros));
  }
}

}  // namespace host
