// Pause, mute and volume as the window's keys set them, the level the device
// plays at, and the window's title that tells what is set.
#include "host/live_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

TEST(LiveControls, TheVolumeStepsByTenWithinNoneAndFull) {
  struct Case {
    uint32_t from;
    int32_t steps;
    uint32_t to;
    bool changed;
  };
  for (const Case& c : std::vector<Case>{{100, -1, 90, true},
                                         {100, 1, 100, false},
                                         {10, -1, 0, true},
                                         {0, -1, 0, false},
                                         {0, 3, 30, true},
                                         {50, -20, 0, true},
                                         {50, 20, 100, true}}) {
    LiveControls controls{.volume = c.from};
    EXPECT_EQ(ApplyControls(WindowActions{.volumeSteps = c.steps}, controls), c.changed)
        << c.from << " by " << c.steps;
    EXPECT_EQ(controls.volume, c.to) << c.from << " by " << c.steps;
  }
}

TEST(LiveControls, PauseAndMuteToggleAndMuteKeepsTheVolumeForLater) {
  LiveControls controls;
  EXPECT_FALSE(ApplyControls(WindowActions{}, controls));
  ASSERT_TRUE(ApplyControls(WindowActions{.volumeSteps = -3}, controls));
  ASSERT_TRUE(ApplyControls(WindowActions{.togglePause = true, .toggleMute = true}, controls));
  EXPECT_TRUE(controls.paused);
  EXPECT_EQ(HeardLevel(controls), 0u);
  ASSERT_TRUE(ApplyControls(WindowActions{.toggleMute = true}, controls));
  EXPECT_EQ(HeardLevel(controls), 70u);
  ASSERT_TRUE(ApplyControls(WindowActions{.togglePause = true}, controls));
  EXPECT_FALSE(controls.paused);
}

TEST(LiveControls, TheTitleSaysWhatIsNotAsItStarted) {
  EXPECT_EQ(WindowTitle({}), "Velmora");
  EXPECT_EQ(WindowTitle({.paused = true}), "Velmora - paused");
  EXPECT_EQ(WindowTitle({.muted = true}), "Velmora - muted");
  EXPECT_EQ(WindowTitle({.volume = 0}), "Velmora - volume 0 %");
  EXPECT_EQ(WindowTitle({.paused = true, .muted = true, .volume = 70}),
            "Velmora - paused, muted, volume 70 %");
}

}  // namespace
}  // namespace host
