// The audio path on SDL's dummy driver, which takes sound at its own pace
// like a device and needs no hardware.
#include "host/audio_output.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/tee_sink.h"
#include "host/wav_writer.h"
#include "support/run_program.h"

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

TEST(AudioLevel, ScalesTowardsZeroAndLeavesFullLevelAlone) {
  struct Case {
    uint32_t percent;
    std::vector<int16_t> in, out;
  };
  for (const Case& c : std::vector<Case>{
           {100, {32767, -32768, 1, -1}, {32767, -32768, 1, -1}},
           {50, {32767, -32768, 3, -3}, {16383, -16384, 1, -1}},
           {10, {32767, -32768, 9, -9}, {3276, -3276, 0, 0}},
           {0, {32767, -32768, 1, -1}, {0, 0, 0, 0}},
       }) {
    std::vector<int16_t> samples = c.in;
    ApplyLevel(samples.data(), samples.size(), c.percent);
    EXPECT_EQ(samples, c.out) << c.percent << " %";
  }
}

// Paused, the device's position stands and stays valid (the clock keeps
// following it), and the queue keeps its sound for when it goes on.
TEST_F(AudioOutputTest, PausedThePositionStandsStillThenGoesOnFromThere) {
  AudioOutput out(20000);
  ASSERT_TRUE(FeedingUntil(out, [&] { return Playing(out); }));
  Feed(out, 40);
  out.SetPaused(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // the last chunk plays out
  const std::optional<AudioPlayed> paused = out.Played(SteadyMicros());
  ASSERT_TRUE(paused.has_value());
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  const std::optional<AudioPlayed> later = out.Played(SteadyMicros());
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->micros, paused->micros);
  EXPECT_EQ(later->run, paused->run);

  const uint64_t underruns = out.Figures().underruns;
  out.SetPaused(false);
  ASSERT_TRUE(Eventually([&] { return out.Played(SteadyMicros())->micros > paused->micros; }));
  const std::optional<AudioPlayed> resumed = out.Played(SteadyMicros());
  EXPECT_EQ(resumed->run, paused->run) << "the queued sound plays on: no new run";
  EXPECT_LT(resumed->micros, paused->micros + 30000) << "no jump";
  EXPECT_EQ(out.Figures().underruns, underruns);
}

// The level is the device's alone: a WAV beside it gets the card's samples as made.
TEST_F(AudioOutputTest, TheLevelLeavesTheRecordingAsTheCardMadeIt) {
  const std::string path = ::testing::TempDir() + "velmora_level_test.wav";
  std::vector<int16_t> tone(2 * kCardRate / 10);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(i * 7919 % 65536);
  {
    AudioOutput out(20000);
    WavWriter wav(path, kCardRate);
    TeeSink tee(&out, &wav);
    out.SetLevel(30);
    tee.Samples(tone.data(), tone.size() / 4, kCardRate);
    out.SetLevel(0);
    tee.Samples(tone.data() + tone.size() / 2, tone.size() / 4, kCardRate);
    ASSERT_TRUE(Eventually([&] { return out.Figures().callbacks > 3; }));
    wav.Close();
  }
  const std::string bytes = velmora::testing::ReadWholeFile(path);
  const size_t dataBytes = tone.size() * sizeof(int16_t);
  ASSERT_GE(bytes.size(), dataBytes);
  EXPECT_TRUE(std::equal(bytes.end() - static_cast<std::ptrdiff_t>(dataBytes), bytes.end(),
                         reinterpret_cast<const char*>(tone.data())));
  std::remove(path.c_str());
}

}  // namespace
}  // namespace host
