#include "render3d/trig_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace velmora {
namespace {

TEST(TrigTables, ListedEntries) {
  EXPECT_EQ(SinTab8[916], -158);
  EXPECT_EQ(SinTab8[256], 256);
  EXPECT_EQ(CosTab8[0], 256);
  EXPECT_EQ(CosTab8[512], -256);
  EXPECT_EQ(SinTab16[1], 402);
  EXPECT_EQ(SinTab16[256], 65536);
  EXPECT_EQ(CosTab16[512], -65536);
  EXPECT_EQ(SinTab16[0], 0);
  EXPECT_EQ(SinTab16[2], 804);
  EXPECT_EQ(SinTab16[3], 1206);
  EXPECT_EQ(SinTab16[1024], 0);
  EXPECT_EQ(CosTab16[1024], 65536);
}

// Every entry against the library's long double sin and cos: the 8.8 pair
// rounded to nearest (but for entry 916), the 16.16 pair truncated. No value
// may sit so close to a rounding edge that the two computations could differ.
TEST(TrigTables, EveryEntryFollowsItsRule) {
  for (int i = 0; i <= 1024; ++i) {
    const long double angle = 2.0L * std::numbers::pi_v<long double> * i / 1024.0L;
    const long double s = std::sin(angle), c = std::cos(angle);
    if (i < 1024) {
      const long double s8 = 256 * s, c8 = 256 * c;
      EXPECT_GT(std::fabs(std::fabs(s8 - std::trunc(s8)) - 0.5L), 1e-9L) << "sin " << i;
      EXPECT_GT(std::fabs(std::fabs(c8 - std::trunc(c8)) - 0.5L), 1e-9L) << "cos " << i;
      if (i != 916) {
        EXPECT_EQ(SinTab8[static_cast<std::size_t>(i)], std::lround(s8)) << i;
      }
      EXPECT_EQ(CosTab8[static_cast<std::size_t>(i)], std::lround(c8)) << i;
    }
    const long double s16 = 65536 * s, c16 = 65536 * c;
    if (i % 256 != 0) {  // quarter turns are exact: 0 and +-65536
      EXPECT_GT(std::fabs(s16 - std::round(s16)), 1e-9L) << "sin16 " << i;
      EXPECT_GT(std::fabs(c16 - std::round(c16)), 1e-9L) << "cos16 " << i;
    }
    EXPECT_EQ(SinTab16[static_cast<std::size_t>(i)], static_cast<int32_t>(s16)) << i;
    EXPECT_EQ(CosTab16[static_cast<std::size_t>(i)], static_cast<int32_t>(c16)) << i;
  }
  // Entry 916 is the one exception: rounding would give -157.
  EXPECT_EQ(std::lround(256 * std::sin(2.0L * std::numbers::pi_v<long double> * 916 / 1024)), -157);
}

TEST(TrigTables, QuarterTurnSymmetry) {
  for (std::size_t i = 0; i < 1024; ++i) {
    EXPECT_EQ(CosTab16[i], SinTab16[(i + 256) % 1024]) << i;
    EXPECT_EQ(SinTab16[i], -SinTab16[(1024 - i) % 1024]) << i;
    if (i != 916 && (1024 - i) % 1024 != 916) {
      EXPECT_EQ(SinTab8[i], -SinTab8[(1024 - i) % 1024]) << i;
    }
  }
}

}  // namespace
}  // namespace velmora
