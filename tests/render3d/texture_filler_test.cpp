#include "render3d/texture_filler.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/test_objects.h"
#include "test_frame.h"

namespace velmora {
namespace {

using testing::GuardedFrame;
constexpr uint8_t kBackground = 0xEE;  // no texel of the u and v textures below has it

struct Texel {
  int u, v;
  bool operator==(const Texel&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Texel& t) {
  return os << "(" << t.u << ", " << t.v << ")";
}

// Draws the triangle twice, with textures that hold u and v, and reads back
// which texel each pixel shows. Texel 0xEE is avoided by using 0..237 only:
// the tests' coordinates stay within it.
class TexturedTriangle {
 public:
  TexturedTriangle(std::array<ScreenPoint, 3> corners, std::array<TexCoord, 3> coords)
      : u_(kBackground), v_(kBackground) {
    static const auto uTexture = testing::MakeTexture([](int u, int) { return u == 0xEE ? 0 : u; });
    static const auto vTexture = testing::MakeTexture([](int, int v) { return v == 0xEE ? 0 : v; });
    FillTexture(u_.target(), corners, coords, uTexture.data());
    FillTexture(v_.target(), corners, coords, vTexture.data());
    EXPECT_TRUE(u_.GuardsIntact());
    EXPECT_TRUE(v_.GuardsIntact());
  }
  [[nodiscard]] Texel at(int x, int y) const { return {u_.at(x, y), v_.at(x, y)}; }
  [[nodiscard]] bool drawn(int x, int y) const { return u_.at(x, y) != kBackground; }
  [[nodiscard]] const GuardedFrame& frame() const { return u_; }

 private:
  GuardedFrame u_, v_;
};

TEST(FillTexture, GradientsOneAndMinusOneHalf) {
  const TexturedTriangle t({{{0, 0}, {20, 10}, {0, 20}}}, {{{0, 0}, {20, 0}, {0, 20}}});
  for (int x = 0; x <= 20; ++x) EXPECT_EQ(t.at(x, 10), (Texel{x, 10 - x / 2})) << x;
  EXPECT_EQ(t.at(0, 1), (Texel{0, 1}));
  EXPECT_EQ(t.at(1, 1), (Texel{1, 1}));
  EXPECT_EQ(t.at(2, 1), (Texel{2, 0}));
  EXPECT_FALSE(t.drawn(3, 1));
}

// u's carry out of its byte runs into v.
TEST(FillTexture, UWrapCarriesIntoV) {
  const TexturedTriangle t({{{0, 0}, {20, 10}, {0, 20}}}, {{{250, 5}, {270, 5}, {250, 5}}});
  for (int x = 0; x <= 5; ++x) EXPECT_EQ(t.at(x, 10), (Texel{250 + x, 5})) << x;
  for (int x = 6; x <= 20; ++x) EXPECT_EQ(t.at(x, 10), (Texel{x - 6, 6})) << x;
}

// Walking left, u's borrow runs into v.
TEST(FillTexture, LeftwardWrapBorrowsFromV) {
  const TexturedTriangle t({{{20, 0}, {0, 10}, {20, 20}}}, {{{10, 5}, {-10, 5}, {10, 5}}});
  for (int x = 10; x <= 20; ++x) EXPECT_EQ(t.at(x, 10), (Texel{x - 10, 5})) << x;
  for (int x = 0; x <= 9; ++x) EXPECT_EQ(t.at(x, 10), (Texel{246 + x, 4})) << x;
}

TEST(FillTexture, OneCoordinateEverywhere) {
  for (const TexCoord c : {TexCoord{37, 201}, TexCoord{256, 256}}) {
    const TexturedTriangle t({{{40, 5}, {90, 70}, {7, 120}}}, {c, c, c});
    const Texel expected{c.u & 255, c.v & 255};
    int drawn = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        if (!t.drawn(x, y)) continue;
        ++drawn;
        ASSERT_EQ(t.at(x, y), expected) << x << "," << y;
      }
    }
    EXPECT_GT(drawn, 2000);
  }
}

TEST(FillTexture, SpanPastTheRightBorderStopsThere) {
  const TexturedTriangle t({{{300, 5}, {330, 5}, {300, 5}}}, {{{0, 0}, {30, 0}, {0, 0}}});
  EXPECT_EQ(t.frame().Span(5, kBackground), std::make_pair(300, 319));
  for (int x = 300; x <= 319; ++x) EXPECT_EQ(t.at(x, 5).u, x - 300) << x;
  EXPECT_FALSE(t.frame().Span(6, kBackground));
}

TEST(FillTexture, ColumnsLeftOfTheFrameAreSteppedOver) {
  const TexturedTriangle clipped({{{-10, 0}, {15, 10}, {-10, 20}}}, {{{0, 0}, {100, 30}, {0, 60}}});
  const TexturedTriangle whole({{{0, 0}, {25, 10}, {0, 20}}}, {{{0, 0}, {100, 30}, {0, 60}}});
  for (int r = 0; r <= 20; ++r) {
    for (int x = 0; x < 300; ++x) EXPECT_EQ(clipped.at(x, r), whole.at(x + 10, r)) << x << "," << r;
  }
}

// A leftward span whose short edge is left of column 0 moves that edge to 0
// for good: after the reset to the middle corner the lower half's short edge
// climbs from 0, not from -100, and crosses the long edge at row 76.
TEST(FillTexture, LeftwardClampMovesTheShortEdge) {
  const TexturedTriangle t({{{100, 0}, {-100, 50}, {100, 100}}}, {{{5, 5}, {5, 5}, {5, 5}}});
  const auto span = [&](int r) { return t.frame().Span(r, kBackground); };
  EXPECT_EQ(span(10), std::make_pair(60, 100));
  EXPECT_EQ(span(30), std::make_pair(0, 100));
  EXPECT_EQ(span(51), std::make_pair(0, 100));
  EXPECT_EQ(span(60), std::make_pair(36, 100));
  EXPECT_EQ(span(76), std::make_pair(100, 100));
  EXPECT_EQ(span(90), std::make_pair(100, 156));
  EXPECT_EQ(span(100), std::make_pair(100, 196));
  EXPECT_FALSE(span(101));
}

}  // namespace
}  // namespace velmora
