// The audio path on SDL's dummy driver, which takes sound at its own pace
// like a device and needs no hardware.
#include "host/audio_output.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace host {
namespace {

constexpr uint32_t kCardRate = 34300;

class AudioOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

  static void Feed(AudioOutput& out, uint32_t millis) {
    const std::vector<int16_t> tone(2 * kCardRate * millis / 1000, 1000);
    out.Samples(tone.data(), tone.size() / 2, kCardRate);
  }
  // Waits up to two seconds for the condition.
  static bool Eventually(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
};

TEST_F(AudioOutputTest, PlaysOnceTheLeadIsQueuedThenWaitsAgainWhenItRunsDry) {
  AudioOutput out(20000);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(out.Played(SteadyMicros())) << "nothing queued, nothing played";

  Feed(out, 50);  // within what the queue keeps (lead and three device buffers)
  ASSERT_TRUE(Eventually([&] { return out.Played(SteadyMicros()).has_value(); }));
  const AudioPlayed first = *out.Played(SteadyMicros());
  ASSERT_TRUE(Eventually([&] {
    const auto now = out.Played(SteadyMicros());
    return now && now->micros >= first.micros + 20000;
  }));
  // The device runs dry after it, once, and the clock is let go.
  ASSERT_TRUE(Eventually([&] { return out.Figures().underruns == 1; }));
  EXPECT_FALSE(out.Played(SteadyMicros()));

  // Fed again, it starts a new run.
  Feed(out, 50);
  ASSERT_TRUE(Eventually([&] { return out.Played(SteadyMicros()).has_value(); }));
  EXPECT_NE(out.Played(SteadyMicros())->run, first.run);
  const AudioFigures f = out.Figures();
  EXPECT_EQ(f.droppedFrames, 0u);
  EXPECT_GT(f.deviceRateHz, 0u);
  EXPECT_GE(f.minQueuedMs, 0.0);
}

TEST_F(AudioOutputTest, HaltedItTakesNothingUntilResumed) {
  AudioOutput out(20000);
  out.Halt();
  Feed(out, 100);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(out.Played(SteadyMicros()));
  out.Resume();
  Feed(out, 100);
  EXPECT_TRUE(Eventually([&] { return out.Played(SteadyMicros()).has_value(); }));
}

TEST_F(AudioOutputTest, AQueueGrownFarPastTheLeadIsCutBackAndAFullRingDropsTheRest) {
  AudioOutput out(20000);
  Feed(out, 1000);  // far more than the ring holds
  ASSERT_TRUE(Eventually([&] { return out.Played(SteadyMicros()).has_value(); }));
  const AudioFigures f = out.Figures();
  EXPECT_GT(f.droppedFrames, 0u);
  EXPECT_GT(f.cutFrames, 0u);
  EXPECT_LT(f.meanQueuedMs, 60.0);
}

}  // namespace
}  // namespace host
