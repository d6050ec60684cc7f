/*
 * Runs the whole water ripple scene in the emulated PC and checks how it ends, what its frames
 * show, and that it repeats. SetUp writes a checkerboard background, an XOR texture and an object
 * into a temporary asset file. Each test then calls Run with the timer interrupts that raise
 * SyncFlag. RunWaterRipples returns when the scene ends, and state_ and harness_ are kept for the
 * checks that follow.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "scenes/water_ripples.h"
#include "support/test_objects.h"
#include "tick_scene_harness.h"

namespace velmora {
namespace {

using testing::EventSchedule;
using testing::TickSceneHarness;

// Only these rows are compared with the background; rows 196 to 199 are expected to stay 0.
constexpr uint32_t kShownRows = 196;

uint8_t BackgroundPixel(uint32_t x, uint32_t y) {
  // Alternating 8x8 squares hold a ramp along x or along y, so a row or column read from the wrong
  // place shows. For example, (0, 0) is 40 and (8, 0) is 200.
  return static_cast<uint8_t>((x / 8 + y / 8) % 2 == 0 ? 40 + x / 4 : 200 - y / 2);
}

class WaterScene : public ::testing::Test {
 protected:
  void SetUp() override {
    palette_ = testing::RampPalette(0);
    testing::TempAssetFile& a = assets_;
    a.Place("water_background", testing::MakeRawPicture(palette_, BackgroundPixel));
    std::vector<uint8_t> texture = testing::MakeTexture([](int u, int v) { return (u ^ v) & 255; });
    // The ramp palette is copied in at byte 10, where MakeRixPicture places a picture's palette.
    std::copy(palette_.begin(), palette_.end(), texture.begin() + 10);
    a.Place("water_texture", texture);
    a.Place("object_mapped", testing::MakeWaterSceneLikeObject());
    path_ = a.Write();
  }

  // Runs the scene to its end; the state and the harness are kept for checks.
  void Run(std::vector<uint32_t> schedule, uint8_t pendingFlag = 0) {
    // Each Run builds a fresh harness, so the interrupt count, image log and SyncFlag start over.
    harness_ = std::make_unique<TickSceneHarness>(path_, std::move(schedule));
    // A nonzero pendingFlag acts as an event already waiting when the scene begins.
    harness_->player.SyncFlag = pendingFlag;
    RunWaterRipples(harness_->context, state_, *harness_->renderer);
  }

  static bool ShowsBackground(const testing::ImageLog::Shown& image) {
    for (uint32_t y = 0; y < kShownRows; ++y) {
      for (uint32_t x = 0; x < 320; ++x) {
        if (image.pixels[y * 320 + x] != BackgroundPixel(x, y)) return false;
      }
    }
    return true;
  }

  std::vector<uint8_t> palette_;
  testing::TempAssetFile assets_;
  std::string path_;
  std::unique_ptr<TickSceneHarness> harness_;
  WaterState state_;
};

TEST_F(WaterScene, The49thEventEndsTheSceneAfterItsFrameAndItsDropStillLands) {
  // Events fall at interrupts 100, 125, …, 1300, so the limit below is interrupt 1330.
  const std::vector<uint32_t> schedule = EventSchedule(100, 25, 49);
  Run(schedule);
  EXPECT_EQ(state_.DropCount, 49);
  EXPECT_EQ(state_.SceneEnd, 1);
  EXPECT_EQ(harness_->player.TickHook, NoOpTick);
  EXPECT_EQ(harness_->player.SyncFlag, 0);
  // Within the frame in progress: a frame takes at most about two retraces.
  EXPECT_LE(harness_->interrupts(), schedule.back() + 30);
  // No step ran after the last drop: the grid it went into holds it whole.
  const HeightGrid grid = state_.WaterToggle == 1 ? state_.WaterB : state_.WaterA;
  // DropPositions[48] is where the 49th drop lands.
  const DropPosition p = DropPositions[48];
  for (uint32_t r = 0; r < kDropSize; ++r) {
    for (uint32_t c = 0; c < kDropSize; ++c) {
      const uint32_t k =
          (static_cast<uint32_t>(p.y) + r) * kWaterWidth + static_cast<uint32_t>(p.x) + c;
      ASSERT_EQ(grid.At(k), DropShape[r][c]) << r << "," << c;
    }
  }
}

TEST_F(WaterScene, AnEventPendingAtTheStartIsTheFirstDrop) {
  // 48 scheduled events plus the pending one make 49 drops.
  Run(EventSchedule(100, 25, 48), 1);
  EXPECT_EQ(state_.DropCount, 49);
  EXPECT_EQ(state_.SceneEnd, 1);
}

TEST_F(WaterScene, StillWaterShowsTheBackgroundAndRows196To199StayBlack) {
  Run(EventSchedule(100, 25, 49));
  const auto& shown = harness_->images.shown;
  // Interrupts come every 1193 timer ticks, so no event has fired before this time.
  const pc::Ticks firstDrop = 99 * 1193;
  uint32_t before = 0;
  bool rippled = false;
  for (const auto& image : shown) {
    ASSERT_EQ(image.pixels.size(), 64'000u);
    for (uint32_t k = kShownRows * 320; k < 64'000; ++k) ASSERT_EQ(image.pixels[k], 0) << k;
    const bool cleared =
        std::all_of(image.pixels.begin(), image.pixels.end(), [](uint8_t v) { return v == 0; });
    // All-zero frames are skipped; only nonblank early frames must equal the background with the
    // unrotated palette.
    if (image.at < firstDrop && !cleared) {
      EXPECT_TRUE(ShowsBackground(image)) << "retrace at " << image.at;
      EXPECT_TRUE(std::equal(palette_.begin(), palette_.end(), image.palette.begin()));
      ++before;
    }
    // Any frame differing from the background at least 50 interrupts after the first event counts
    // as rippled.
    if (image.at > firstDrop + 50 * 1193 && !ShowsBackground(image)) rippled = true;
  }
  EXPECT_GE(before, 5u);
  EXPECT_TRUE(rippled);
}

TEST_F(WaterScene, TwoRunsShowTheSameFrames) {
  std::vector<uint32_t> crcs[2];
  for (auto& list : crcs) {
    // state_ is reset so both runs start from the same state.
    state_ = WaterState{};
    Run(EventSchedule(60, 17, 49));
    for (const auto& image : harness_->images.shown) list.push_back(image.crc);
  }
  // More than 50 frames keeps the comparison from passing on nearly empty lists.
  EXPECT_GT(crcs[0].size(), 50u);
  EXPECT_EQ(crcs[0], crcs[1]);
}

}  // namespace
}  // namespace velmora
