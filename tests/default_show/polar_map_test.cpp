// The PolarMap: angle and radius about the screen centre, rounded to the nearest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "default_show/polar_map.h"
#include "services/asset_items.h"
#include "support/built_asset_file.h"

namespace velmora::tools {
namespace {

TEST(PolarMap, CentreEdgeMidpointsAndCorners) {
  struct Case {
    int x, y;
    int u, v;
  };
  // Worked by hand from u = 128 atan2(-dx, -dy) / pi and v = 256 d / (d + 100).
  const Case cases[] = {
      {160, 100, 128, 0},    // the centre is "straight down"
      {160, 0, 0, 128},      // top middle: d = 100
      {160, 199, 128, 127},  // bottom middle: d = 99, 127.36
      {0, 100, 64, 158},     // left middle: d = 160, 157.54
      {319, 100, 192, 157},  // right middle: d = 159, 157.16
      {0, 0, 41, 167},       // atan2(160, 100) = 41.24 steps
      {319, 0, 215, 167},    // -41.13 steps
      {0, 199, 87, 167},     // 86.57 steps
      {319, 199, 169, 167},  // -86.69 steps
      {159, 100, 64, 3},    {161, 100, 192, 3}, {160, 99, 0, 3}, {160, 101, 128, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pixel (" << c.x << ", " << c.y << ")");
    const PolarEntry e = PolarEntryAt(c.x, c.y);
    EXPECT_EQ(e.u, c.u);
    EXPECT_EQ(e.v, c.v);
  }
}

TEST(PolarMap, StoredRowByRowWithOneSpareByte) {
  const std::vector<uint8_t>& file = BuiltAssetFile();
  const AssetItem& item = *FindAssetItem("polar_map");
  const std::vector<uint8_t> map = BuildPolarMap();
  ASSERT_EQ(map.size(), 128'000u);
  EXPECT_TRUE(std::equal(map.begin(), map.end(), file.begin() + item.offset));
  EXPECT_EQ(map[2 * (100 * 320 + 160)], 128);
  EXPECT_EQ(map[2 * (100 * 320 + 160) + 1], 0);
  uint8_t highest = 0;
  for (size_t i = 1; i < map.size(); i += 2) highest = std::max(highest, map[i]);
  EXPECT_EQ(highest, 167);
}

// The whirl draws a pixel once its row value PetalWave[u] + v is reached:
// the map must make the first pixels appear at the fourth frame, two of
// them next to the centre, and the last at frame 199.
TEST(PolarMap, WhirlRevealStartsAtFourAndEndsAt199) {
  auto petal = [](int i) {
    const int value = static_cast<int>(
        std::floor(20.0 + 20.0 * std::sin(2.0 * std::numbers::pi * 6.0 * i / 256.0)));
    return std::min(value, 39);
  };
  int lowest = 1000, highest = 0, atLowest = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const PolarEntry e = PolarEntryAt(x, y);
      const int row = petal(e.u) + e.v;
      if (row < lowest) atLowest = 0;
      lowest = std::min(lowest, row);
      if (row == lowest) ++atLowest;
      highest = std::max(highest, row);
    }
  }
  EXPECT_EQ(lowest, 4);
  EXPECT_EQ(atLowest, 2);
  EXPECT_EQ(highest, 199);
}

}  // namespace
}  // namespace velmora::tools
