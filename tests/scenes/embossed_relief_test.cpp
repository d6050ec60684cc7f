#include "scenes/embossed_relief.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "scene_rig.h"

namespace velmora {
namespace {

using testing::TestAssetFile;

// --- the light ---------------------------------------------------------------

// The colour rule written out once more: each axis falls off linearly from
// where the slope matches the distance to the light.
int ExpectedColour(int x, int y, int gx, int gy, int lightX, int lightY) {
  const int ix = std::max(0, 127 - std::abs(gx - (x - lightX)));
  const int iy = std::max(0, 127 - std::abs(gy - (y - lightY)));
  return ix * iy / 64;
}

struct ColourCase {
  int dx, dy;  // from the light
  int gx, gy;
  int colour;
};

class ReliefColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ReliefColourTest, FallsOffFromWhereSlopeMatchesDistance) {
  const ColourCase& c = GetParam();
  constexpr int16_t kLightX = 160, kLightY = 100;
  EXPECT_EQ(ReliefColour(kLightX + c.dx, kLightY + c.dy, c.gx, c.gy, kLightX, kLightY), c.colour);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReliefColourTest,
    ::testing::Values(ColourCase{0, 0, 0, 0, 252},   // flat, under the light
                      ColourCase{1, 0, 0, 0, 250},   // 126 * 127 / 64
                      ColourCase{64, 0, 0, 0, 125},  // 63 * 127 / 64
                      ColourCase{-64, 0, 0, 0, 125}, ColourCase{126, 0, 0, 0, 1},
                      ColourCase{127, 0, 0, 0, 0},  // 127 pixels away: dark
                      ColourCase{0, -127, 0, 0, 0},
                      ColourCase{200, 0, 0, 0, 0},        // clamped, not negative
                      ColourCase{10, 10, 0, 0, 213},      // 117 * 117 / 64, the product of both
                      ColourCase{5, -3, 5, -3, 252},      // a slope moves the highlight
                      ColourCase{0, 0, 255, 0, 0},        // steepest step, far from the light
                      ColourCase{-249, 0, -255, 0, 240},  // 121 * 127 / 64
                      ColourCase{0, 0, -127, 127, 0}));

// --- the unchained screen ------------------------------------------------------

void SetSequencer(pc::Pc& machine, uint8_t index, uint8_t value) {
  machine.Out8(0x3C4, index);
  machine.Out8(0x3C5, value);
}

void SetCrtc(pc::Pc& machine, uint8_t index, uint8_t value) {
  machine.Out8(0x3D4, index);
  machine.Out8(0x3D5, value);
}

void ProgramUnchained400(pc::Pc& machine) {
  machine.SetVideoMode(0x13);
  SetSequencer(machine, 0x04, 0x06);
  SetCrtc(machine, 0x14, 0x00);
  SetCrtc(machine, 0x17, 0xE3);
  SetCrtc(machine, 0x13, 0x28);
  SetCrtc(machine, 0x09, 0x00);
}

pc::ShownImage Present(const pc::Pc& machine) {
  pc::ShownImage image;
  pc::PresentVga(machine.GetVga(), pc::BuiltinVgaFont(), image);
  return image;
}

// Relief pixel (x, y) as the monitor shows it, or where no relief pixel is
// drawn, colour 0.
void ExpectReliefImage(const pc::ShownImage& image, const std::vector<uint8_t>& field, int lightX,
                       int lightY) {
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 400);
  const auto h = [&](int x, int y) { return int{field[static_cast<size_t>(320 * y + x)]}; };
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int ry = y - 100;
      int expected = 0;
      if (x >= 1 && x <= 318 && ry >= 1 && ry <= 198) {
        expected = ExpectedColour(x, ry, h(x + 1, ry) - h(x - 1, ry), h(x, ry + 1) - h(x, ry - 1),
                                  lightX, lightY);
      }
      ASSERT_EQ(image.pixels[static_cast<size_t>(320 * y + x)], expected)
          << "x=" << x << " y=" << y;
    }
  }
}

struct FieldCase {
  const char* what;
  uint8_t (*height)(int x, int y);
  int16_t lightX, lightY;
  int peakX, peakY;  // relief pixel where the colour is 252
};

class DrawReliefTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(DrawReliefTest, LightsEveryInnerPixelIntoItsPlane) {
  const FieldCase& c = GetParam();
  pc::Pc machine{pc::PcConfig{}};
  ProgramUnchained400(machine);
  std::vector<uint8_t> field(kMapBytes);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) field[static_cast<size_t>(320 * y + x)] = c.height(x, y);
  }
  DrawRelief(machine, field.data(), c.lightX, c.lightY);
  const pc::ShownImage image = Present(machine);
  ExpectReliefImage(image, field, c.lightX, c.lightY);
  if (c.peakX >= 0) {
    EXPECT_EQ(image.pixels[static_cast<size_t>(320 * (c.peakY + 100) + c.peakX)], 252);
  }
  // The plane of the last column drawn (x = 1) is the one left enabled.
  EXPECT_EQ(machine.GetVga().seq[2], 0x02);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, DrawReliefTest,
    ::testing::Values(
        FieldCase{"flat", [](int, int) -> uint8_t { return 100; }, 160, 100, 160, 100},
        FieldCase{"flat_light_near_the_corner", [](int, int) -> uint8_t { return 7; }, 69, 68, 69,
                  68},
        FieldCase{"rising_to_the_right",
                  [](int x, int) { return static_cast<uint8_t>(50 + x / 2); }, 160, 100, 161, 100},
        FieldCase{"rising_downwards", [](int, int y) { return static_cast<uint8_t>(y); }, 250, 132,
                  250, 134},
        FieldCase{"rough",
                  [](int x, int y) {
                    return testing::Scramble(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 9);
                  },
                  120, 90, -1, -1},
        // Lights far off the relief: the row's 16-bit arithmetic must give
        // ReliefColour's darkness, and its light just at the edge of reach.
        FieldCase{"rough_light_at_the_int16_ends",
                  [](int x, int y) {
                    return testing::Scramble(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 4);
                  },
                  -32768, 32767, -1, -1},
        FieldCase{"rough_light_far_right_and_above",
                  [](int x, int y) {
                    return testing::Scramble(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 5);
                  },
                  32767, -32768, -1, -1},
        FieldCase{"steep_light_just_off_the_left_edge",
                  [](int x, int) { return static_cast<uint8_t>(x < 160 ? 0 : 255); }, -100, 100, -1,
                  -1}),
    [](const auto& test) { return std::string(test.param.what); });

// --- the heights -------------------------------------------------------------

struct Maps {
  std::vector<uint8_t> heightField = std::vector<uint8_t>(kMapBytes);
  std::vector<uint8_t> base = std::vector<uint8_t>(kMapBytes);
  std::vector<uint8_t> riseA = std::vector<uint8_t>(kMapBytes);
  std::vector<uint8_t> riseB = std::vector<uint8_t>(kMapBytes);
  std::vector<uint8_t> spare = std::vector<uint8_t>(kMapBytes);
  std::vector<uint8_t> closing = std::vector<uint8_t>(kClosingBytes);
  ReliefMaps View() {
    return {heightField.data(), base.data(),  riseA.data(),
            riseB.data(),       spare.data(), closing.data()};
  }
};

struct CombineCase {
  uint8_t base, a, riseA, b, riseB;
  uint8_t height;
};

class CombineTest : public ::testing::TestWithParam<CombineCase> {};

TEST_P(CombineTest, TakesTheHighestOfBaseAndRaisedMapsModulo256) {
  const CombineCase& c = GetParam();
  Maps m;
  m.base.assign(kMapBytes, c.base);
  m.riseA.assign(kMapBytes, c.a);
  m.riseB.assign(kMapBytes, c.b);
  CombineHeights(m.View(), c.riseA, c.riseB);
  EXPECT_EQ(m.heightField.front(), c.height);
  EXPECT_EQ(m.heightField.back(), c.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CombineTest,
    ::testing::Values(CombineCase{100, 0, 0, 63, 0, 100},
                      CombineCase{67, 63, 0, 63, 0, 67},  // stage 0: nothing rises through
                      CombineCase{70, 0, 80, 0, 0, 80},   // a 0 of the risen map shows at 80
                      CombineCase{67, 63, 80, 10, 40, 143},
                      CombineCase{70, 200, 80, 0, 0, 70},  // 280 wraps to 24
                      CombineCase{124, 0, 0, 60, 250, 124}, CombineCase{0, 255, 255, 0, 0, 254}));

TEST(EmbossedRelief, InStageZeroTheRisingMapsNeverShow) {
  Maps m;
  for (uint32_t k = 0; k < kMapBytes; ++k) {
    m.base[k] = static_cast<uint8_t>(67 + testing::Scramble(k, 0, 1) % 58);  // 67 to 124
    m.riseA[k] = testing::Scramble(k, 1, 2) % 64;                            // 0 to 63
    m.riseB[k] = testing::Scramble(k, 2, 3) % 64;
  }
  ReliefState state;
  for (int frame = 0; frame < 300; ++frame) {
    ASSERT_TRUE(ReliefStageStep(state, m.View()));
    CombineHeights(m.View(), state.RiseA, state.RiseB);
    ASSERT_EQ(m.heightField, m.base) << "frame " << frame;
  }
  EXPECT_EQ(state.ReliefStage, 0);
}

struct StageCase {
  uint8_t stage, riseA, riseB;
  uint8_t nextStage, nextA, nextB;
  bool spareCopied;
};

class StageStepTest : public ::testing::TestWithParam<StageCase> {};

TEST_P(StageStepTest, MovesTheRisesAndAdvancesWhenOneTops) {
  const StageCase& c = GetParam();
  Maps m;
  m.riseA.assign(kMapBytes, 1);
  m.spare.assign(kMapBytes, 2);
  ReliefState state;
  state.ReliefStage = c.stage;
  state.RiseA = c.riseA;
  state.RiseB = c.riseB;
  EXPECT_EQ(ReliefStageStep(state, m.View()), c.stage != 7);
  EXPECT_EQ(state.ReliefStage, c.nextStage);
  EXPECT_EQ(state.RiseA, c.nextA);
  EXPECT_EQ(state.RiseB, c.nextB);
  EXPECT_EQ(m.riseA, std::vector<uint8_t>(kMapBytes, c.spareCopied ? 2 : 1));
}

INSTANTIATE_TEST_SUITE_P(
    Stages, StageStepTest,
    ::testing::Values(StageCase{0, 0, 0, 0, 0, 0, false}, StageCase{1, 5, 0, 1, 6, 0, false},
                      StageCase{1, 79, 0, 2, 80, 0, false}, StageCase{1, 255, 9, 1, 0, 9, false},
                      StageCase{2, 80, 0, 2, 80, 0, false}, StageCase{3, 41, 10, 3, 40, 12, false},
                      StageCase{3, 41, 78, 4, 40, 80, true}, StageCase{3, 0, 255, 3, 255, 1, false},
                      StageCase{4, 40, 80, 4, 40, 80, false},
                      StageCase{5, 40, 80, 5, 42, 78, false},
                      StageCase{5, 78, 42, 6, 80, 40, false},
                      StageCase{5, 79, 42, 5, 81, 40, false},
                      StageCase{6, 80, 40, 6, 80, 40, false},
                      StageCase{7, 80, 40, 7, 80, 40, false}, StageCase{8, 3, 4, 8, 3, 4, false}));

TEST(EmbossedRelief, AnOddRiseAInStageFiveNeverReaches80) {
  Maps m;
  ReliefState state;
  state.ReliefStage = 5;
  state.RiseA = 41;  // an early event cut stage 3 short
  state.RiseB = 10;
  std::set<uint8_t> seen;
  for (int frame = 0; frame < 1024; ++frame) {
    ASSERT_TRUE(ReliefStageStep(state, m.View()));
    seen.insert(state.RiseA);
    ASSERT_EQ(state.ReliefStage, 5) << "frame " << frame;
  }
  EXPECT_EQ(seen.count(80), 0u);
  EXPECT_EQ(seen.size(), 128u);  // every odd value: it wraps round and round
}

struct LightCase {
  uint32_t phase;
  int16_t x, y;
};

class PlaceLightTest : public ::testing::TestWithParam<LightCase> {};

TEST_P(PlaceLightTest, FloorsTheScaledSineAndCosine) {
  ReliefState state;
  state.LightPhase = GetParam().phase;
  PlaceLight(state);
  EXPECT_EQ(state.LightX, GetParam().x);
  EXPECT_EQ(state.LightY, GetParam().y);
}

INSTANTIATE_TEST_SUITE_P(Phases, PlaceLightTest,
                         ::testing::Values(LightCase{0, 224, 100}, LightCase{256, 224, 132},
                                           LightCase{512, 96, 100}, LightCase{768, 96, 68},
                                           LightCase{516, 94, 99},  // sin just below 0 floors to -1
                                           LightCase{1024 + 256, 224, 132},
                                           LightCase{0xFFFFFF00u, 96, 68}));

TEST(EmbossedRelief, LightTracesItsEllipseOncePer256Frames) {
  ReliefState state;
  int minX = 1000, maxX = -1000, minY = 1000, maxY = -1000;
  std::vector<std::pair<int16_t, int16_t>> path;
  for (int frame = 0; frame < 512; ++frame) {
    PlaceLight(state);
    path.emplace_back(state.LightX, state.LightY);
    minX = std::min<int>(minX, state.LightX);
    maxX = std::max<int>(maxX, state.LightX);
    minY = std::min<int>(minY, state.LightY);
    maxY = std::max<int>(maxY, state.LightY);
    state.LightPhase += 4;
  }
  EXPECT_EQ(minX, 69);
  EXPECT_EQ(maxX, 250);
  EXPECT_EQ(minY, 68);
  EXPECT_EQ(maxY, 132);
  for (size_t k = 0; k < 256; ++k) EXPECT_EQ(path[k], path[k + 256]);
}

// --- the closing fade -------------------------------------------------------

TEST(EmbossedRelief, FadeEndsAt1ForComponentsOf43AndMore) {
  pc::Pc machine{pc::PcConfig{}};
  machine.SetVideoMode(0x13);
  ReliefState state;
  for (uint32_t i = 0; i < 768; ++i) {
    state.PicturePalette[i] = static_cast<uint8_t>(i % 64);
    state.FadeLevels[i] = static_cast<uint16_t>(state.PicturePalette[i] << 8);
  }
  FadeStep(machine, state);
  for (uint32_t i = 0; i < 768; ++i) {
    ASSERT_EQ(machine.GetVga().dac[i], i % 64 == 0 ? 0 : i % 64 - 1)
        << "after one step, component " << i;
  }
  for (uint32_t step = 1; step < kFadeSteps; ++step) FadeStep(machine, state);
  for (uint32_t i = 0; i < 768; ++i) {
    const uint32_t c = i % 64;
    ASSERT_EQ(machine.GetVga().dac[i], c >= 43 ? 1 : 0) << "component " << c;
    ASSERT_EQ(machine.GetVga().dac[i], 6 * c / 256);
  }
}

// --- the whole scene ------------------------------------------------------

class EmbossedReliefRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestAssetFile assets;
    assets.FillHeight("height_map_base", 100);  // a flat relief; the rising maps hold 0 to 63
    file_ = new testing::WrittenAssetFile(assets, "relief_assets");
  }
  static void TearDownTestSuite() { delete file_; }
  static testing::WrittenAssetFile* file_;
};
testing::WrittenAssetFile* EmbossedReliefRun::file_ = nullptr;

struct Observed {
  uint8_t stage, riseA, riseB;
  uint32_t lightPhase;
};

struct RunCase {
  const char* what;
  bool flagAtStart;
  std::vector<uint64_t>
      events;            // retraces at which SyncFlag is raised; the last one starts the fade
  uint8_t riseA, riseB;  // at the end of the frame loop
};

class ReliefRunTest : public EmbossedReliefRun, public ::testing::WithParamInterface<RunCase> {};

TEST_P(ReliefRunTest, StagesFollowTheEventsAndTheFadeTakes250Retraces) {
  const RunCase& c = GetParam();
  testing::SceneRig rig(file_->path);
  ReliefState state;
  std::vector<Observed> observed;
  pc::ShownImage firstImage;
  std::vector<pc::ShownImage> fadeImages;  // from the retrace of the last event on
  uint64_t retraces = 0;
  const std::set<uint64_t> events(c.events.begin(), c.events.end());
  rig.shown.onRetrace = [&](uint64_t, const pc::ShownImage& image) {
    ++retraces;
    observed.push_back({state.ReliefStage, state.RiseA, state.RiseB, state.LightPhase});
    if (retraces == 1) firstImage = image;
    if (retraces >= c.events.back()) fadeImages.push_back(image);
    if (events.contains(retraces)) rig.player.SyncFlag = 1;
  };
  rig.player.SyncFlag = c.flagAtStart ? 1 : 0;
  RunEmbossedRelief(rig.context, state);

  const uint64_t fadeEvent = c.events.back();
  EXPECT_EQ(retraces, fadeEvent + kFadeSteps) << "one retrace per fade step after the last event";
  EXPECT_EQ(state.ReliefStage, 7);
  EXPECT_EQ(state.RiseA, c.riseA);
  EXPECT_EQ(state.RiseB, c.riseB);
  EXPECT_EQ(rig.player.SyncFlag, 0);

  // The first frame, shown at the first retrace: the flat relief under the
  // light at phase 0; the first frame already rises when the flag was set.
  EXPECT_EQ(observed.front().riseA, c.flagAtStart ? 1 : 0);
  ExpectReliefImage(firstImage, std::vector<uint8_t>(kMapBytes, 100), 224, 100);
  // Paced by the retrace: the light moves one step between two retraces.
  const auto loopEnd = std::find_if(observed.begin(), observed.end(),
                                    [](const Observed& o) { return o.stage == 7; });
  ASSERT_NE(loopEnd, observed.end());
  for (auto it = observed.begin() + 1; it != loopEnd; ++it) {
    ASSERT_EQ(it->lightPhase, (it - 1)->lightPhase + 4)
        << "retrace " << (it - observed.begin()) + 1;
  }

  // The closing picture, drawn column by column, faded one step per retrace.
  const uint32_t salt = TestAssetFile::Salt("relief_closing");
  ASSERT_EQ(fadeImages.size(), kFadeSteps + 1);  // the picture at the event, then 250 fade steps
  for (const pc::ShownImage& image : fadeImages) {
    ASSERT_EQ(image.height, 400);
    for (uint32_t y = 0; y < 400; ++y) {
      for (uint32_t x = 0; x < 320; ++x)
        ASSERT_EQ(image.pixels[320 * y + x], testing::TestTexel(salt, y, x));
    }
  }
  for (uint32_t i = 0; i < 768; ++i) {
    const uint32_t c6 = testing::TestPaletteByte(salt, i);
    ASSERT_EQ(fadeImages[0].palette[i], c6) << "the picture's own palette until the event";
    for (uint32_t step = 1; step <= kFadeSteps; ++step) {
      ASSERT_EQ(fadeImages[step].palette[i], (256 * c6 - step * c6) >> 8) << "step " << step;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, ReliefRunTest,
    ::testing::Values(
        // Every rise finishes before the next event: four events reach stage 7.
        RunCase{"rises_finish", false, {10, 120, 200, 260, 300}, 80, 40},
        // Every event cuts a rise short: seven events in the frame loop.
        RunCase{"rises_cut_short", false, {10, 20, 30, 40, 50, 60, 70, 100}, 20, 0},
        // A flag set before the loop: the first frame is already in stage 1.
        RunCase{"flag_set_at_start", true, {5, 6, 7, 8, 9, 10, 12}, 6, 0}),
    [](const auto& test) { return std::string(test.param.what); });

}  // namespace
}  // namespace velmora
