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
  // Feeds sound as the card makes it, 5 ms at a time, until the condition holds (two seconds at
  // most).
  static bool FeedingUntil(AudioOutput& out, const std::function<bool()>& condition) {
    return Eventually([&] {
      Feed(out, 5);
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
      return condition();
    });
  }
  static bool Playing(const AudioOutput& out) { return out.Played(SteadyMicros()).has_value(); }
};

TEST_F(AudioOutputTest, PlaysOnceTheLeadIsQueuedThenWaitsAgainWhenItRunsDry) {
  AudioOutput out(20000);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(Playing(out)) << "nothing queued, nothing played";

  ASSERT_TRUE(FeedingUntil(out, [&] { return Playing(out); }));
  const uint64_t run = out.Played(SteadyMicros())->run;
  const uint64_t start = out.Played(SteadyMicros())->micros;
  ASSERT_TRUE(FeedingUntil(out, [&] {
    const auto now = out.Played(SteadyMicros());
    return now && now->micros >= start + 50000;
  }));
  // Fed no more, the device runs dry, counts it and lets the clock go.
  const uint64_t underruns = out.Figures().underruns;
  ASSERT_TRUE(Eventually([&] { return !Playing(out); }));
  EXPECT_GT(out.Figures().underruns, underruns);

  // Fed again, it starts a new run.
  ASSERT_TRUE(FeedingUntil(out, [&] { return Playing(out); }));
  EXPECT_NE(out.Played(SteadyMicros())->run, run);
  const AudioFigures f = out.Figures();
  EXPECT_GT(f.deviceRateHz, 0u);
  EXPECT_GT(f.callbacks, 0u);
}

TEST_F(AudioOutputTest, HaltedItTakesNothingUntilResumed) {
  AudioOutput out(20000);
  out.Halt();
  Feed(out, 100);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(Playing(out));
  out.Resume();
  EXPECT_TRUE(FeedingUntil(out, [&] { return Playing(out); }));
}

TEST_F(AudioOutputTest, AQueueGrownFarPastTheLeadIsCutBackAndAFullRingDropsTheRest) {
  AudioOutput out(20000);
  Feed(out, 1000);  // far more than the ring holds
  ASSERT_TRUE(Eventually([&] { return out.Figures().cutFrames > 0; }));
  const AudioFigures f = out.Figures();
  EXPECT_GT(f.droppedFrames, 0u);
  EXPECT_LT(f.minQueuedMs, 60.0);
}

}  // namespace
}  // namespace host
