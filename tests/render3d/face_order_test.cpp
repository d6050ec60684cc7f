/*
 * Tests the face sorting, culling and texture-coordinate helpers. SortKeys sorts signed 16-bit
 * keys ascending and moves the matching order entry with each key; one test pins the exact result
 * of its quicksort, another checks random inputs for sortedness and pairing. FaceVisible is
 * checked for winding, the frame's edges, the depth limit and 32-bit wrapping, and EnvMapCoord and
 * PlanarMapCoord for set outputs.
 */
#include "render3d/face_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace velmora {
namespace {

// One sort input with the exact keys and order entries expected afterwards.
struct SortCase {
  const char* name;
  std::vector<int16_t> keys;
  std::vector<uint16_t> order;
  std::vector<int16_t> sortedKeys;
  std::vector<uint16_t> sortedOrder;
};

TEST(SortKeys, ExactOrderOfTheQuicksort) {
  const SortCase cases[] = {
      {"mixed", {5, 3, 5, 1}, {0, 18, 36, 54}, {1, 3, 5, 5}, {54, 18, 36, 0}},
      {"four equal keys", {7, 7, 7, 7}, {0, 18, 36, 54}, {7, 7, 7, 7}, {36, 54, 0, 18}},
      {"one face", {-9}, {0}, {-9}, {0}},
      {"depth sums 3001, 3000", {-3000, -3001}, {0, 18}, {-3001, -3000}, {18, 0}},
  };
  for (const auto& c : cases) {
    auto keys = c.keys;
    auto order = c.order;
    SortKeys(keys, order);
    EXPECT_EQ(keys, c.sortedKeys) << c.name;
    EXPECT_EQ(order, c.sortedOrder) << c.name;
  }
}

// Any keys, ties and extremes included: ascending, the pairs kept together.
TEST(SortKeys, SortsAnyKeysAndKeepsPairs) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    // Between 1 and 3641 keys, the same count the object check allows as faces.
    const std::size_t n = 1 + random() % 3641;
    // Every third round draws keys from only four values, giving long runs of ties; the other
    // rounds cover the whole int16 range.
    const int spread = round % 3 == 0 ? 4 : 65536;
    std::vector<int16_t> keys(n);
    std::vector<uint16_t> order(n);
    for (std::size_t i = 0; i < n; ++i) {
      keys[i] = static_cast<int16_t>(static_cast<int>(random() % static_cast<unsigned>(spread)) -
                                     spread / 2);
      // Entries are 18 times the key's starting index, so order[i] / 18 recovers which key it came
      // with.
      order[i] = static_cast<uint16_t>(18 * i);
    }
    const auto original = keys;
    SortKeys(keys, order);
    ASSERT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    // Each key must still sit next to the order entry it started with.
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(keys[i], original[order[i] / 18]);
    auto seen = order;
    std::sort(seen.begin(), seen.end());
    // Sorted back, the order entries must be exactly 0, 18, 36 and so on, with none lost or
    // repeated.
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(seen[i], 18 * i);
  }
}

struct VisibilityCase {
  const char* name;
  std::array<ScreenPoint, 3> corners;
  std::array<int16_t, 3> depths;
  bool visible;
};

TEST(FaceVisible, CullingRules) {
  const std::array<int16_t, 3> far{500, 500, 500};
  const VisibilityCase cases[] = {
      {"counter-clockwise on screen", {{{10, 10}, {10, 20}, {20, 10}}}, far, true},
      {"clockwise", {{{10, 10}, {20, 10}, {10, 20}}}, far, false},
      {"edge-on", {{{10, 10}, {20, 20}, {30, 30}}}, far, false},
      {"all below the frame, spanning it across",
       {{{-500, 200}, {-500, 300}, {900, 200}}},
       far,
       false},
      {"Y -5, 10, 250", {{{10, -5}, {10, 250}, {20, 10}}}, far, true},
      {"all above", {{{10, -30}, {10, -20}, {20, -30}}}, far, false},
      {"all left", {{{-30, 10}, {-30, 20}, {-20, 10}}}, far, false},
      {"all right", {{{320, 10}, {320, 20}, {330, 10}}}, far, false},
      {"one corner on the last column", {{{319, 10}, {319, 20}, {330, 10}}}, far, true},
      {"depths 31, 500, 500", {{{10, 10}, {10, 20}, {20, 10}}}, {31, 500, 500}, true},
      {"depths 30, 500, 500", {{{10, 10}, {10, 20}, {20, 10}}}, {30, 500, 500}, false},
      {"negative depth", {{{10, 10}, {10, 20}, {20, 10}}}, {500, -500, 500}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(FaceVisible(c.corners, c.depths), c.visible) << c.name;
}

TEST(FaceVisible, WindingProductWrapsAt32Bits) {
  // (X2 - X0)(Y1 - Y0) = 65535 x 65535 wraps to a negative 32-bit value, so
  // this face, counter-clockwise on an unbounded screen, is culled.
  const std::array<ScreenPoint, 3> corners{{{-32768, -32768}, {-32768, 32767}, {32767, -32768}}};
  EXPECT_FALSE(FaceVisible(corners, {500, 500, 500}));
}

TEST(TextureCoordinates, FromNormalsAndVertices) {
  const TexCoord env = EnvMapCoord({4096, -4096, 0}, ShadingMode::EnvMap);
  EXPECT_EQ(env.u, 256);
  EXPECT_EQ(env.v, 0);
  const TexCoord half = EnvMapCoord({4096, -4096, 0}, ShadingMode::EnvMapHalf);
  // Half mode gives the full mode's values moved halfway toward 128: 256 becomes 192 and 0 becomes
  // 64.
  EXPECT_EQ(half.u, 192);
  EXPECT_EQ(half.v, 64);
  const TexCoord planar = PlanarMapCoord({-1267, 1191, 0});
  EXPECT_EQ(planar.u, -189);
  EXPECT_EQ(planar.v, -169);
}

}  // namespace
}  // namespace velmora
