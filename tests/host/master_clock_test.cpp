#include "host/master_clock.h"

#include <gtest/gtest.h>

#include <optional>

#include "pc/halt.h"

namespace host {
namespace {

// A device position the test moves by hand.
class FakeAudio : public PlayPosition {
 public:
  [[nodiscard]] std::optional<AudioPlayed> Played(uint64_t) const override { return played; }
  std::optional<AudioPlayed> played;
};

class MasterClockTest : public ::testing::Test {
 protected:
  MasterClock MakeClock(const PlayPosition* audio) {
    return MasterClock(
        audio, &stop_, [this] { return hostMicros_; },
        [this](uint64_t us) {
          hostMicros_ += us;
          ++sleeps_;
        });
  }
  uint64_t hostMicros_ = 5'000'000;
  int sleeps_ = 0;
  MasterClock* clock_ = nullptr;
  StopRequest stop_;
  FakeAudio audio_;
};

TEST_F(MasterClockTest, FollowsTheHostWithoutAudioFromWhereItWasRestarted) {
  MasterClock clock = MakeClock(nullptr);
  clock.Restart(1000);
  EXPECT_EQ(clock.Now(), 1000u);
  hostMicros_ += 1'000'000;
  EXPECT_EQ(clock.Now(), 1000u + pc::kPitHz);
  EXPECT_FALSE(clock.FollowsAudio());
}

TEST_F(MasterClockTest, FollowsTheDeviceWhileItPlaysAndNeverStepsBack) {
  MasterClock clock = MakeClock(&audio_);
  clock.Restart(0);
  hostMicros_ += 10'000;
  const pc::Ticks beforeAudio = clock.Now();
  EXPECT_EQ(beforeAudio, pc::MicrosToTicks(10'000));

  // The device starts: time goes on from where the host clock had it.
  audio_.played = AudioPlayed{1, 400};
  EXPECT_EQ(clock.Now(), beforeAudio);
  EXPECT_TRUE(clock.FollowsAudio());
  // The host runs on but the device does not: the device wins.
  hostMicros_ += 50'000;
  EXPECT_EQ(clock.Now(), beforeAudio);
  audio_.played->micros += 20'000;
  EXPECT_EQ(clock.Now(), beforeAudio + pc::MicrosToTicks(20'000));

  // A new run of the device (after a gap) continues, it does not jump back to its zero.
  audio_.played = AudioPlayed{2, 0};
  EXPECT_EQ(clock.Now(), beforeAudio + pc::MicrosToTicks(20'000));
  audio_.played->micros = 1000;
  EXPECT_EQ(clock.Now(), beforeAudio + pc::MicrosToTicks(20'000) + pc::MicrosToTicks(1000));

  // The device stops: the host clock takes over from the same point.
  const pc::Ticks atStop = clock.Now();
  audio_.played.reset();
  EXPECT_EQ(clock.Now(), atStop);
  hostMicros_ += 2000;
  EXPECT_EQ(clock.Now(), atStop + pc::MicrosToTicks(2000));
}

TEST_F(MasterClockTest, WaitUntilSleepsUntilTheTimeHasCome) {
  MasterClock clock = MakeClock(nullptr);
  clock.Restart(0);
  clock.WaitUntil(pc::kPitHz / 10);  // 100 ms
  EXPECT_GE(clock.Now(), pc::kPitHz / 10);
  EXPECT_LT(clock.Now(), pc::kPitHz / 10 + pc::MicrosToTicks(1000));
  EXPECT_GE(sleeps_, 20);  // in short sleeps, so that a stop is noticed
  const int before = sleeps_;
  clock.WaitUntil(5);  // already past: no sleep
  EXPECT_EQ(sleeps_, before);
}

TEST_F(MasterClockTest, AStopRequestEndsTheWaitOnceAsStoppedByTheUser) {
  MasterClock clock = MakeClock(nullptr);
  stop_.Request();
  try {
    clock.WaitUntil(pc::kPitHz);
    ADD_FAILURE() << "no halt";
  } catch (const pc::MachineHalt& halt) {
    EXPECT_EQ(halt.Reason(), pc::HaltReason::StoppedByUser);
  }
  // The shutdown that follows waits as usual.
  EXPECT_NO_THROW(clock.WaitUntil(clock.Now() + 100));
}

TEST_F(MasterClockTest, PausedTheHostsTimeDoesNotCountAndNothingJumpsAfter) {
  MasterClock clock = MakeClock(nullptr);
  clock.Restart(1000);
  hostMicros_ += 10'000;
  const pc::Ticks atPause = clock.Now();
  clock.SetPaused(true);
  hostMicros_ += 30'000'000;
  EXPECT_EQ(clock.Now(), atPause);
  clock.SetPaused(true);  // twice is once
  hostMicros_ += 1'000'000;
  EXPECT_EQ(clock.Now(), atPause);
  clock.SetPaused(false);
  EXPECT_EQ(clock.Now(), atPause) << "no catch-up for the pause";
  hostMicros_ += 2000;
  EXPECT_EQ(clock.Now(), 1000 + pc::MicrosToTicks(12'000));
  // A restart while paused stands until the pause ends.
  clock.SetPaused(true);
  clock.Restart(atPause + 500);
  hostMicros_ += 5'000'000;
  EXPECT_EQ(clock.Now(), atPause + 500);
  clock.SetPaused(false);
  hostMicros_ += 1000;
  EXPECT_EQ(clock.Now(), atPause + 500 + pc::MicrosToTicks(1000));
}

// The paused device stands still and stays valid, so the clock neither moves
// nor hands over to the host; played on, it continues from the same place.
TEST_F(MasterClockTest, PausedWithTheDeviceTimeStandsWithItAndGoesOnWithIt) {
  MasterClock clock = MakeClock(&audio_);
  clock.Restart(0);
  audio_.played = AudioPlayed{1, 0};
  clock.Now();
  audio_.played->micros = 40'000;
  const pc::Ticks atPause = clock.Now();
  EXPECT_EQ(atPause, pc::MicrosToTicks(40'000));
  clock.SetPaused(true);
  hostMicros_ += 20'000'000;
  EXPECT_EQ(clock.Now(), atPause);
  EXPECT_TRUE(clock.FollowsAudio());
  clock.SetPaused(false);
  hostMicros_ += 10'000;
  audio_.played->micros += 10'000;
  const pc::Ticks afterPause = clock.Now();
  EXPECT_EQ(afterPause, pc::MicrosToTicks(50'000));
  // The device stops after a pause: the host takes over with the pause not counted.
  audio_.played.reset();
  EXPECT_EQ(clock.Now(), afterPause);
  hostMicros_ += 3000;
  EXPECT_EQ(clock.Now(), afterPause + pc::MicrosToTicks(3000));
}

// A wait that meets a pause sleeps through it, a stop still ends it, and it
// ends as far after the pause as it still had to go.
TEST_F(MasterClockTest, AWaitSleepsThroughAPauseAndAStopStillEndsIt) {
  MasterClock clock(
      nullptr, &stop_, [this] { return hostMicros_; },
      [this](uint64_t us) {
        hostMicros_ += us;
        ++sleeps_;
        if (sleeps_ == 2) clock_->SetPaused(true);
        if (sleeps_ == 2000) clock_->SetPaused(false);
      });
  clock_ = &clock;
  clock.Restart(0);
  const uint64_t startMicros = hostMicros_;
  clock.WaitUntil(pc::kPitHz / 10);
  EXPECT_GE(sleeps_, 2000);
  EXPECT_GE(hostMicros_ - startMicros, 5'000'000u) << "the pause was slept through";
  EXPECT_LT(clock.Now(), pc::kPitHz / 10 + pc::MicrosToTicks(5000));

  clock.SetPaused(true);
  stop_.Request();
  EXPECT_THROW(clock.WaitUntil(clock.Now() + pc::kPitHz), pc::MachineHalt);
}

}  // namespace
}  // namespace host
