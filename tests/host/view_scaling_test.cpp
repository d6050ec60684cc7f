#include "host/view_scaling.h"

#include <gtest/gtest.h>

namespace host {
namespace {

struct PlanCase {
  const char* name;
  ScaleMode mode;
  uint32_t srcW, srcH, outW, outH;
  ViewRect dest;
  uint32_t stageW, stageH;
  bool linear;
};

class PlanScaleTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanScaleTest, PlacesThePictureAsTheModeSays) {
  const PlanCase& c = GetParam();
  const ScalePlan plan = PlanScale(c.mode, c.srcW, c.srcH, c.outW, c.outH);
  EXPECT_EQ(plan.dest, c.dest) << plan.dest.x << "," << plan.dest.y << " " << plan.dest.w << "x"
                               << plan.dest.h;
  EXPECT_EQ(plan.stageW, c.stageW);
  EXPECT_EQ(plan.stageH, c.stageH);
  EXPECT_EQ(plan.linear, c.linear);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanScaleTest,
    ::testing::Values(
        // The default window: every mode of the VGA fills it at 4:3.
        PlanCase{
            "Sharp320x200", ScaleMode::Sharp, 320, 200, 960, 720, {0, 0, 960, 720}, 960, 800, true},
        PlanCase{
            "Sharp320x400", ScaleMode::Sharp, 320, 400, 960, 720, {0, 0, 960, 720}, 960, 800, true},
        PlanCase{
            "SharpText", ScaleMode::Sharp, 720, 400, 960, 720, {0, 0, 960, 720}, 1440, 800, true},
        // A wide screen: bars left and right; a tall window: bars above and below.
        PlanCase{"SharpWide",
                 ScaleMode::Sharp,
                 320,
                 200,
                 1920,
                 1080,
                 {240, 0, 1440, 1080},
                 1600,
                 1200,
                 true},
        PlanCase{
            "LinearTall", ScaleMode::Linear, 320, 200, 800, 1000, {0, 200, 800, 600}, 0, 0, true},
        // Whole multiples only: the largest that fit, the shape as near 4:3 as they allow.
        PlanCase{"Integer320x200",
                 ScaleMode::Integer,
                 320,
                 200,
                 960,
                 720,
                 {160, 160, 640, 400},
                 0,
                 0,
                 false},
        PlanCase{"Integer320x400",
                 ScaleMode::Integer,
                 320,
                 400,
                 1920,
                 1080,
                 {320, 140, 1280, 800},
                 0,
                 0,
                 false},
        PlanCase{"IntegerText",
                 ScaleMode::Integer,
                 720,
                 400,
                 1920,
                 1080,
                 {600, 340, 720, 400},
                 0,
                 0,
                 false},
        PlanCase{"Integer320x200Large",
                 ScaleMode::Integer,
                 320,
                 200,
                 1600,
                 1200,
                 {0, 0, 1600, 1200},
                 0,
                 0,
                 false},
        // A window smaller than the picture: shrunk to fit rather than cut.
        PlanCase{"IntegerTooSmall",
                 ScaleMode::Integer,
                 720,
                 400,
                 640,
                 480,
                 {0, 0, 640, 480},
                 0,
                 0,
                 false},
        // Nothing to show yet.
        PlanCase{"NoPicture", ScaleMode::Sharp, 0, 0, 960, 720, {0, 0, 960, 720}, 0, 0, false}),
    [](const ::testing::TestParamInfo<PlanCase>& param) { return std::string(param.param.name); });

TEST(Fit4By3, OddSizesStayInsideAndCentred) {
  for (uint32_t w = 100; w < 400; w += 7) {
    for (uint32_t h = 100; h < 400; h += 11) {
      const ViewRect r = Fit4By3(w, h);
      ASSERT_LE(uint32_t(r.x + r.w), w);
      ASSERT_LE(uint32_t(r.y + r.h), h);
      ASSERT_TRUE(uint32_t(r.w) == w || uint32_t(r.h) == h) << w << "x" << h;
      ASSERT_NEAR(double(r.w) / r.h, 4.0 / 3.0, 0.02) << w << "x" << h;
    }
  }
}

TEST(ScaleModeNames, OnlyTheThreeNamesParse) {
  EXPECT_EQ(ParseScaleMode("sharp"), ScaleMode::Sharp);
  EXPECT_EQ(ParseScaleMode("integer"), ScaleMode::Integer);
  EXPECT_EQ(ParseScaleMode("linear"), ScaleMode::Linear);
  EXPECT_FALSE(ParseScaleMode("Sharp"));
  EXPECT_FALSE(ParseScaleMode(""));
}

}  // namespace
}  // namespace host
