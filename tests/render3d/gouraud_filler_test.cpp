#include "render3d/gouraud_filler.h"

#include <gtest/gtest.h>

#include "test_frame.h"

namespace velmora {
namespace {

using testing::GuardedFrame;
constexpr uint8_t kBackground = 250;

GuardedFrame Fill(std::array<ScreenPoint, 3> corners, std::array<uint8_t, 3> intensities) {
  GuardedFrame frame(kBackground);
  FillGouraud(frame.target(), corners, intensities);
  EXPECT_TRUE(frame.GuardsIntact());
  return frame;
}

// Expected columns of the pointed triangle (0,0), (20,10), (0,20).
std::pair<int, int> PointedColumns(int r) { return {0, r <= 10 ? 2 * r : 42 - 2 * r}; }

TEST(FillGouraud, GradientOfOne) {
  const GuardedFrame frame = Fill({{{0, 0}, {20, 10}, {0, 20}}}, {10, 30, 10});
  for (int r = 0; r <= 20; ++r) {
    ASSERT_EQ(frame.Span(r, kBackground), PointedColumns(r)) << r;
    for (int x = 0; x <= PointedColumns(r).second; ++x)
      EXPECT_EQ(frame.at(x, r), 10 + x) << x << "," << r;
  }
  EXPECT_FALSE(frame.Span(21, kBackground));
}

TEST(FillGouraud, GradientOfMinusOneWalksLeft) {
  const GuardedFrame frame = Fill({{{20, 0}, {0, 10}, {20, 20}}}, {10, 30, 10});
  for (int r = 0; r <= 20; ++r) {
    const auto [first, last] = PointedColumns(r);
    ASSERT_EQ(frame.Span(r, kBackground), std::make_pair(20 - last, 20 - first)) << r;
    for (int x = 20 - last; x <= 20; ++x) EXPECT_EQ(frame.at(x, r), 30 - x) << x << "," << r;
  }
}

// The 0x8888 start fraction makes the first half step carry already.
TEST(FillGouraud, GradientOfOneHalf) {
  const GuardedFrame frame = Fill({{{0, 0}, {20, 10}, {0, 20}}}, {0, 10, 0});
  const uint8_t row10[21] = {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10};
  for (int x = 0; x <= 20; ++x) EXPECT_EQ(frame.at(x, 10), row10[x]) << x;
}

TEST(FillGouraud, EqualIntensitiesGiveOneColour) {
  const GuardedFrame frame = Fill({{{40, 5}, {90, 70}, {7, 120}}}, {77, 77, 77});
  int coloured = 0;
  for (int i = 0; i < 64000; ++i) {
    const uint8_t p = frame.target()[i];
    if (p != kBackground) {
      EXPECT_EQ(p, 77);
      ++coloured;
    }
  }
  EXPECT_GT(coloured, 2000);
}

// The middle corner lies less than a column right of the long edge: the
// width is 0, so is the gradient, and each row has the long edge's value.
TEST(FillGouraud, ZeroWidthMeansNoGradient) {
  const GuardedFrame frame = Fill({{{0, 0}, {2, 10}, {3, 20}}}, {0, 200, 100});
  for (int r = 0; r <= 20; ++r) {
    const auto span = frame.Span(r, kBackground);
    ASSERT_TRUE(span) << r;
    for (int x = span->first; x <= span->second; ++x)
      EXPECT_EQ(frame.at(x, r), 5 * r) << x << "," << r;
  }
}

// Columns left of the frame are stepped over: the visible pixels are those of
// the same triangle drawn 10 columns further right.
TEST(FillGouraud, ClippedSpansKeepTheirValues) {
  const GuardedFrame clipped = Fill({{{-10, 0}, {15, 10}, {-10, 20}}}, {0, 100, 0});
  const GuardedFrame whole = Fill({{{0, 0}, {25, 10}, {0, 20}}}, {0, 100, 0});
  EXPECT_EQ(clipped.Span(10, kBackground), std::make_pair(0, 15));
  for (int r = 0; r <= 20; ++r) {
    for (int x = 0; x < 300; ++x) EXPECT_EQ(clipped.at(x, r), whole.at(x + 10, r)) << x << "," << r;
  }
  // Right of the frame, walking left from the long edge.
  const GuardedFrame right = Fill({{{330, 0}, {300, 10}, {330, 20}}}, {0, 60, 0});
  const GuardedFrame inside = Fill({{{300, 0}, {270, 10}, {300, 20}}}, {0, 60, 0});
  for (int r = 0; r <= 20; ++r) {
    for (int x = 0; x <= 319; ++x) {
      EXPECT_EQ(right.at(x, r), x >= 30 ? inside.at(x - 30, r) : kBackground) << x << "," << r;
    }
  }
}

}  // namespace
}  // namespace velmora
