/*
 * Tests the flat triangle filler by drawing into a guarded 320 x 200 frame and reading back, for
 * each row, the first and last column drawn. Each test checks that every drawn row has no gaps,
 * that nothing was written past the frame's guards, and that rows and columns outside the frame
 * are clipped while the visible part stays as the unclipped triangle would draw it.
 */
#include "render3d/flat_filler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>

#include "test_frame.h"

namespace velmora {
namespace {

using testing::GuardedFrame;
using Rows = std::map<int, std::pair<int, int>>;  // row -> first, last column

// Draws in colour 7 and maps each row holding a non-zero pixel to its first and last column,
// failing if any row has a gap.
Rows Fill(std::array<ScreenPoint, 3> corners) {
  GuardedFrame frame;
  FillFlat(frame.target(), corners, 7);
  EXPECT_TRUE(frame.GuardsIntact());
  Rows rows;
  for (int y = 0; y < 200; ++y) {
    bool gapless = false;
    if (auto span = frame.Span(y, 0, &gapless)) rows[y] = *span;
    EXPECT_TRUE(gapless) << "row " << y;
  }
  return rows;
}

TEST(FillFlat, PointedTriangleInEveryCornerOrder) {
  Rows expected;
  for (int r = 0; r <= 10; ++r) expected[r] = {0, r};
  // Row r spans 0 to r up to row 10, then 0 to 21 - r, so rows 10 and 11 both end at column 10.
  for (int r = 11; r <= 20; ++r) expected[r] = {0, 21 - r};  // row 11 repeats row 10's width
  std::array<ScreenPoint, 3> corners{{{0, 0}, {10, 10}, {0, 20}}};
  // next_permutation needs the corners sorted by the same comparator first; the three y values
  // differ, so all six orders are tried.
  std::sort(corners.begin(), corners.end(), [](auto a, auto b) { return a.y < b.y; });
  do {
    EXPECT_EQ(Fill(corners), expected);
  } while (std::next_permutation(corners.begin(), corners.end(),
                                 [](auto a, auto b) { return a.y < b.y; }));
}

TEST(FillFlat, FlatTopIsWalkedByTheLowerHalfAlone) {
  Rows expected;
  // Two corners share row 10, so only the lower half is drawn: row r spans columns 10 to 30 - r.
  for (int r = 10; r <= 20; ++r) expected[r] = {10, 30 - r};
  EXPECT_EQ(Fill({{{10, 10}, {10, 20}, {20, 10}}}), expected);
}

TEST(FillFlat, OneRowTriangle) {
  GuardedFrame frame;
  FillFlat(frame.target(), {{{5, 5}, {6, 5}, {5, 6}}}, 9);
  int set = 0;
  // Only the three corner pixels may hold colour 9 anywhere in the 64,000 bytes.
  for (int i = 0; i < 64000; ++i) set += frame.target()[i] == 9;
  EXPECT_EQ(set, 3);
  EXPECT_EQ(frame.at(5, 5), 9);
  EXPECT_EQ(frame.at(6, 5), 9);
  EXPECT_EQ(frame.at(5, 6), 9);
}

// Rows above the frame are stepped through, not drawn: the visible part is
// exactly the full triangle's, cut at row 0.
TEST(FillFlat, CutExactlyAtTheTop) {
  const Rows cut = Fill({{{100, -50}, {200, 60}, {37, 150}}});
  const Rows whole = Fill({{{100, 0}, {200, 110}, {37, 200}}});
  ASSERT_EQ(cut.begin()->first, 0);
  // Row r of the cut triangle must match row r + 50 of the same triangle moved down 50 rows.
  for (int r = 0; r <= 149; ++r) EXPECT_EQ(cut.at(r), whole.at(r + 50)) << r;
  EXPECT_EQ(cut.rbegin()->first, 150);
}

TEST(FillFlat, StopsAfterTheLastRow) {
  // The bottom corner at row 4000 is clipped: drawing ends at row 199.
  const Rows rows = Fill({{{100, 150}, {250, 300}, {50, 4000}}});
  EXPECT_EQ(rows.begin()->first, 150);
  EXPECT_EQ(rows.rbegin()->first, 199);
}

struct SpanCase {
  int16_t from, to;
  std::optional<std::pair<int, int>> columns;
};

TEST(FillFlat, SpansClipToTheColumns) {
  const SpanCase cases[] = {
      {-20, 400, std::make_pair(0, 319)},
      {400, -20, std::make_pair(0, 319)},
      {330, 400, std::nullopt},
      {-40, -1, std::nullopt},
      {319, 500, std::make_pair(319, 319)},
      {-500, 0, std::make_pair(0, 0)},
  };
  for (const auto& c : cases) {
    // All three corners on one row: the lower half draws that one span,
    // from the middle corner's column to the top one's.
    GuardedFrame frame;
    FillFlat(frame.target(), {{{c.to, 5}, {c.from, 5}, {c.to, 5}}}, 3);
    EXPECT_EQ(frame.Span(5, 0), c.columns) << c.from << ".." << c.to;
    EXPECT_FALSE(frame.Span(4, 0));
    EXPECT_FALSE(frame.Span(6, 0));
    EXPECT_TRUE(frame.GuardsIntact());
  }
}

}  // namespace
}  // namespace velmora
