#include "scenes/polar_whirl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "scene_rig.h"
#include "scenes/polar_map_reader.h"

namespace velmora {
namespace {

using testing::RulePolarMap;
using testing::TestAssetFile;
using testing::TestTexel;

TEST(PetalWave, FollowsItsRuleInDoubleWithTheTwoPeaksHeldAt39) {
  for (uint32_t i = 0; i < 256; ++i) {
    const double wave =
        std::floor(20.0 + 20.0 * std::sin(2.0 * std::numbers::pi * 6.0 * i / 256.0));
    ASSERT_EQ(PetalWave[i], static_cast<uint8_t>(std::min(wave, 39.0))) << "i=" << i;
  }
  EXPECT_EQ(PetalWave[96], 39);
  EXPECT_EQ(PetalWave[224], 39);
  EXPECT_EQ(PetalWave[128], 19);  // sin(6 pi) in double is just below 0
  EXPECT_EQ(PetalWave[64], 20);
  EXPECT_EQ((std::vector<uint8_t>{PetalWave.begin(), PetalWave.begin() + 4}),
            (std::vector<uint8_t>{20, 22, 25, 28}));
  EXPECT_EQ(std::count(PetalWave.begin(), PetalWave.end(), 0),
            26);  // six star points, a few entries wide
}

// A picture whose texels are never 0, so that a drawn pixel always shows on a
// screen cleared to 0.
std::vector<uint8_t> NonZeroTexels() {
  std::vector<uint8_t> texels(65536);
  for (uint32_t i = 0; i < texels.size(); ++i)
    texels[i] = static_cast<uint8_t>(TestTexel(1, i >> 8, i & 255) | 1);
  return texels;
}

struct ScreenFixture {
  pc::Pc machine{pc::PcConfig{}};
  std::vector<uint8_t> map = RulePolarMap();
  std::vector<uint8_t> texels = NonZeroTexels();
  ScreenFixture() { machine.SetVideoMode(0x13); }
  std::vector<uint8_t> Screen() {
    std::vector<uint8_t> screen(64000);
    machine.ScreenRead(0, screen.data(), 64000);
    return screen;
  }
  uint8_t Row(uint32_t i) const {
    return static_cast<uint8_t>(PetalWave[map[2 * i]] + map[2 * i + 1]);
  }
};

class RevealFrameTest : public ::testing::TestWithParam<uint8_t> {};

TEST_P(RevealFrameTest, DrawsExactlyThePixelsWhoseRowIsAtMostTheLimit) {
  ScreenFixture f;
  // Whatever the screen held stays where the frame does not draw.
  std::vector<uint8_t> before(64000);
  for (uint32_t i = 0; i < before.size(); ++i) before[i] = static_cast<uint8_t>(i * 31 + 7);
  f.machine.ScreenWrite(0, before.data(), 64000);
  WhirlState state{GetParam(), 77};
  DrawWhirlFrame(f.machine, f.texels.data(), WhirlPlaces(f.map.data()), state, /*reveal=*/true);
  const std::vector<uint8_t> screen = f.Screen();
  for (uint32_t i = 0; i < 64000; ++i) {
    const uint8_t u = f.map[2 * i];
    const uint8_t expected = f.Row(i) <= GetParam()
                                 ? f.texels[uint32_t{f.Row(i)} << 8 | static_cast<uint8_t>(u + 77)]
                                 : before[i];
    ASSERT_EQ(screen[i], expected) << "pixel " << i;
  }
  EXPECT_EQ(state.SpinPhase, 78);
}

INSTANTIATE_TEST_SUITE_P(Limits, RevealFrameTest,
                         ::testing::Values(0, 3, 4, 19, 100, 198, 199, 255));

TEST(PolarWhirl, StarGrowsFromTheCentreAndIsCompleteAtFrame199) {
  ScreenFixture f;
  WhirlState state;
  std::vector<uint32_t> drawn;  // pixels shown after each reveal frame
  for (int frame = 1; frame <= 200; ++frame) {
    ++state.RevealLimit;
    DrawWhirlFrame(f.machine, f.texels.data(), WhirlPlaces(f.map.data()), state, true);
    const std::vector<uint8_t> screen = f.Screen();
    drawn.push_back(static_cast<uint32_t>(
        std::count_if(screen.begin(), screen.end(), [](uint8_t v) { return v != 0; })));
  }
  EXPECT_EQ(drawn[0], 0u);
  EXPECT_EQ(drawn[2], 0u);
  EXPECT_EQ(drawn[3], 2u);  // the fourth frame: two pixels next to the centre
  EXPECT_LT(drawn[197], 64000u);
  EXPECT_EQ(drawn[198], 64000u);
  EXPECT_EQ(f.Row(100 * 320 + 160), 19);  // the centre pixel: PetalWave[128]
  for (size_t k = 1; k < drawn.size(); ++k) EXPECT_GE(drawn[k], drawn[k - 1]);
}

TEST(PolarWhirl, FullFrameDrawsEveryPixelAndTurnsOneStep) {
  ScreenFixture f;
  WhirlState state{200, 255};
  DrawWhirlFrame(f.machine, f.texels.data(), WhirlPlaces(f.map.data()), state, false);
  EXPECT_EQ(state.SpinPhase, 0);  // wraps
  const std::vector<uint8_t> screen = f.Screen();
  for (uint32_t i = 0; i < 64000; ++i) {
    const auto column = static_cast<uint8_t>(f.map[2 * i] + 255);
    ASSERT_EQ(screen[i], f.texels[uint32_t{f.Row(i)} << 8 | column]) << "pixel " << i;
  }
}

class PolarWhirlRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    file_ = new testing::WrittenAssetFile(TestAssetFile{}, "whirl_assets");
  }
  static void TearDownTestSuite() { delete file_; }
  static testing::WrittenAssetFile* file_;
};
testing::WrittenAssetFile* PolarWhirlRun::file_ = nullptr;

TEST_F(PolarWhirlRun, AFlagAlreadySetEndsTheSceneAfterOneFrame) {
  testing::SceneRig rig(file_->path);
  rig.player.SyncFlag = 1;
  WhirlState state;
  RunPolarWhirl(rig.context, state);
  EXPECT_EQ(state.RevealLimit, 1);
  EXPECT_EQ(state.SpinPhase, 1);
  EXPECT_EQ(rig.player.SyncFlag, 0);
  // The picture's palette is in force; no pixel has a row value as low as 1.
  const uint32_t salt = TestAssetFile::Salt("whirl");
  for (uint32_t i = 0; i < 768; ++i)
    ASSERT_EQ(rig.machine.GetVga().dac[i], testing::TestPaletteByte(salt, i));
  std::vector<uint8_t> screen(64000);
  rig.machine.ScreenRead(0, screen.data(), 64000);
  EXPECT_EQ(std::count(screen.begin(), screen.end(), 0), 64000);
}

TEST_F(PolarWhirlRun, RevealsFor200FramesThenTurnsUntilTheEvent) {
  testing::SceneRig rig(file_->path);
  rig.RaiseSyncAt({4000});   // about 280 frames
  WhirlState state{0, 250};  // the counters carry whatever the program left in them
  std::vector<uint8_t> limits;
  rig.shown.onRetrace = [&](uint64_t, const pc::ShownImage&) {
    limits.push_back(state.RevealLimit);
  };
  RunPolarWhirl(rig.context, state);
  EXPECT_EQ(state.RevealLimit, 200);
  EXPECT_EQ(rig.player.SyncFlag, 0);
  // One frame per retrace: the limit the monitor sees climbs by one each time.
  const auto first = std::find(limits.begin(), limits.end(), 1);
  ASSERT_NE(first, limits.end());
  for (auto it = first; it != limits.end(); ++it) {
    ASSERT_EQ(*it, std::min<size_t>(200, static_cast<size_t>(it - first) + 1));
  }
  // Each retrace is followed by one frame, drawn as it ends.
  const auto frames = static_cast<size_t>(limits.end() - first);
  EXPECT_EQ(state.SpinPhase, static_cast<uint8_t>(250 + frames));
  // The screen holds the last full frame, taken from the scene's own picture.
  const std::vector<uint8_t> map = RulePolarMap();
  std::vector<uint8_t> screen(64000);
  rig.machine.ScreenRead(0, screen.data(), 64000);
  const auto spin = static_cast<uint8_t>(state.SpinPhase - 1);
  const uint32_t salt = TestAssetFile::Salt("whirl");
  for (uint32_t i = 0; i < 64000; ++i) {
    const uint8_t u = map[2 * i];
    const auto row = static_cast<uint8_t>(PetalWave[u] + map[2 * i + 1]);
    ASSERT_EQ(screen[i], TestTexel(salt, row, static_cast<uint8_t>(u + spin))) << "pixel " << i;
  }
}

}  // namespace
}  // namespace velmora
