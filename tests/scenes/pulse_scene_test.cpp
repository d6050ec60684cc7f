/*
 * Runs RunPulsingObject in a tick-driven harness with generated assets: a still picture, a
 * background and a pulsing object. Each schedule entry raises an event. The first ends the still
 * and the second ends the object frames. Pixel functions let each shown image be classed by
 * content alone, so the tests count stills, cleared screens and frames, check their order and
 * palettes, and measure how many pixels differ from the background.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scenes/pulsing_object.h"
#include "support/test_objects.h"
#include "tick_scene_harness.h"

namespace velmora {
namespace {

using testing::ImageLog;
using testing::TickSceneHarness;

uint8_t StillPixel(uint32_t x, uint32_t y) { return static_cast<uint8_t>(x + y); }
uint8_t BackgroundPixel(uint32_t x, uint32_t y) {
  // A checkerboard of 20-pixel squares that adds 16 on odd squares, plus a step every 8 rows. For
  // example, (0,0) gives 128, (20,0) gives 144, and (319,199) gives 128 + 0 + 24 = 152.
  return static_cast<uint8_t>(128 + ((x / 20 + y / 20) % 2) * 16 + y / 8);
}

// Timer ticks per millisecond. Schedule entries are compared with image times after multiplying by
// this.
constexpr pc::Ticks kMs = 1193;
constexpr uint32_t kFirstEvent = 300;
constexpr uint32_t kSecondEvent = 2'300;

class PulseScene : public ::testing::Test {
 protected:
  void SetUp() override {
    stillPalette_ = testing::RampPalette(0);
    backgroundPalette_ = testing::RampPalette(100);
    assets_.Place("pulse_still", testing::MakeRixPicture(stillPalette_, StillPixel));
    assets_.Place("pulse_background", testing::MakeRixPicture(backgroundPalette_, BackgroundPixel));
    assets_.Place("object_pulse", testing::MakePulseSceneLikeObject());
    path_ = assets_.Write();
  }

  // Builds a fresh harness on each call, so a test may run the scene twice. pendingFlag goes into
  // SyncFlag before the scene starts.
  void Run(std::vector<uint32_t> schedule, uint8_t pendingFlag = 0) {
    harness_ = std::make_unique<TickSceneHarness>(path_, std::move(schedule));
    harness_->player.SyncFlag = pendingFlag;
    RunPulsingObject(harness_->context, state_, *harness_->renderer);
  }

  static bool Cleared(const ImageLog::Shown& image) {
    return std::all_of(image.pixels.begin(), image.pixels.end(), [](uint8_t v) { return v == 0; });
  }
  static bool ShowsStill(const ImageLog::Shown& image) {
    for (uint32_t k = 0; k < 64'000; ++k) {
      if (image.pixels[k] != StillPixel(k % 320, k / 320)) return false;
    }
    return true;
  }
  // Pixels that differ from the background: where the object is.
  static uint32_t ObjectPixels(const ImageLog::Shown& image) {
    uint32_t n = 0;
    // Counts pixels unlike the background; an object pixel that happens to match the background is
    // not counted.
    for (uint32_t k = 0; k < 64'000; ++k) n += image.pixels[k] != BackgroundPixel(k % 320, k / 320);
    return n;
  }

  std::vector<uint8_t> stillPalette_, backgroundPalette_;
  testing::TempAssetFile assets_;
  std::string path_;
  std::unique_ptr<TickSceneHarness> harness_;
  PulseState state_;
};

TEST_F(PulseScene, StillUntilTheFirstEventThenTheObjectOverTheBackgroundUntilTheSecond) {
  Run({kFirstEvent, kSecondEvent, kSecondEvent + 500});
  EXPECT_EQ(harness_->player.SyncFlag, 0);
  // The scene leaves the tick hook set back to NoOpTick when it ends.
  EXPECT_EQ(harness_->player.TickHook, NoOpTick);
  // The second event ends the scene once its frame is shown; the third is the next scene's.
  EXPECT_GE(harness_->interrupts(), kSecondEvent);
  EXPECT_LE(harness_->interrupts(), kSecondEvent + 30);

  // By content: the cleared screen before the still, the still, the cleared
  // screen after the first event, the frames; in that order.
  uint32_t stills = 0, blackAfterEvent = 0, frames = 0;
  uint32_t fewest = 64'000, most = 0;
  for (const ImageLog::Shown& image : harness_->images.shown) {
    if (ShowsStill(image)) {
      EXPECT_EQ(blackAfterEvent + frames, 0u) << "retrace at " << image.at;
      // Stills appear only until one millisecond's ticks past the first event.
      EXPECT_LT(image.at, kFirstEvent * kMs + kMs);
      EXPECT_TRUE(std::equal(stillPalette_.begin(), stillPalette_.end(), image.palette.begin()));
      ++stills;
    } else if (Cleared(image)) {
      EXPECT_EQ(frames, 0u) << "retrace at " << image.at;
      // Cleared screens before the still are not counted, only those after it and before the first
      // frame.
      if (stills > 0) ++blackAfterEvent;
    } else {
      ++frames;
      EXPECT_TRUE(
          std::equal(backgroundPalette_.begin(), backgroundPalette_.end(), image.palette.begin()));
      EXPECT_EQ(image.pixels[0], BackgroundPixel(0, 0));
      EXPECT_EQ(image.pixels[63'999], BackgroundPixel(319, 199));
      const uint32_t n = ObjectPixels(image);
      fewest = std::min(fewest, n);
      most = std::max(most, n);
    }
  }
  EXPECT_GE(stills, 10u);
  // Three retrace waits after the tick routine is installed, then the frame's own.
  EXPECT_GE(blackAfterEvent, 3u);
  EXPECT_LE(blackAfterEvent, 4u);
  EXPECT_GE(frames, 100u);
  // The swing: from 1,400 to 2,799 units away, the object's area changes about fourfold.
  EXPECT_GT(fewest, 0u);
  // The object must at least double in area between its smallest and largest frame.
  EXPECT_GT(most, 2 * fewest);
}

TEST_F(PulseScene, AnEventFromBeforeTheSceneIsDropped) {
  Run({kFirstEvent, kSecondEvent}, 1);
  EXPECT_GE(harness_->interrupts(), kSecondEvent);
  const auto& shown = harness_->images.shown;
  const auto lastStill = std::find_if(shown.begin(), shown.end(), [](const ImageLog::Shown& s) {
    // Finds the first image shown at or after one millisecond before the first event. The image
    // before it must still be the still, so the pending flag did not cut the still short.
    return s.at >= (kFirstEvent - 1) * kMs;
  });
  ASSERT_NE(lastStill, shown.begin());
  EXPECT_TRUE(ShowsStill(*(lastStill - 1)));
}

TEST_F(PulseScene, TwoRunsShowTheSameFrames) {
  std::vector<uint32_t> crcs[2];
  for (auto& list : crcs) {
    // State is reset so both runs start alike; any difference in the CRC lists means the frames
    // depend on something besides the schedule.
    state_ = PulseState{};
    Run({200, 1'200});
    for (const auto& image : harness_->images.shown) list.push_back(image.crc);
  }
  EXPECT_GT(crcs[0].size(), 60u);
  EXPECT_EQ(crcs[0], crcs[1]);
}

}  // namespace
}  // namespace velmora
