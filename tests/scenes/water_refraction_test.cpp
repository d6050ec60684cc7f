#include "scenes/refraction.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace velmora {
namespace {

constexpr uint32_t At(uint32_t x, uint32_t y) { return y * kWaterWidth + x; }

struct Heights {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kWaterGridBytes, 0);
  HeightGrid grid{bytes.data()};
};

TEST(WaterRefraction, OffsetIsTheSlopeOneRowLowerWithRowsTakenModulo65536) {
  struct Case {
    int16_t left, right, up, down;  // around j = k + 320
    int32_t expected;
  };
  const Case cases[] = {
      {0, 16, 0, 0, 2},
      {16, 0, 0, 0, -2},
      {0, 1, 0, 0, 0},
      {1, 0, 0, 0, -1},  // arithmetic shift: -1 >> 3 is -1
      {0, 0, 0, 8, 320},
      {0, 0, 8, 0, -320},
      {0, 8, 0, 8, 321},
      {0, 0, 0, 824, -32'576},  // dy 103: 32,960 reads as negative
      {0, 0, 824, 0, 32'576},
      {-32'768, 32'767, 0, 0, -1},  // the difference wraps to -1
      {0, 0, -32'768, 32'767, -320},
  };
  const uint32_t k = At(100, 50);
  const uint32_t j = k + kWaterWidth;
  for (const Case& c : cases) {
    Heights h;
    h.grid.Put(j - 1, c.left);
    h.grid.Put(j + 1, c.right);
    h.grid.Put(j - kWaterWidth, c.up);
    h.grid.Put(j + kWaterWidth, c.down);
    h.grid.Put(j, 12'345);  // the height under the pixel itself plays no part
    EXPECT_EQ(RefractionOffset(h.grid, k), c.expected)
        << c.left << " " << c.right << " " << c.up << " " << c.down;
  }
}

TEST(WaterRefraction, SourceOutsideTheFrameComesFromTheEdgeRowInItsColumn) {
  struct Case {
    uint32_t k;
    int32_t d;
    uint32_t expected;
  };
  const Case cases[] = {
      {1000, 5, 1005},
      {0, 0, 0},
      {63'359, 640, 63'999},  // the last pixel is still inside
      {5, -5, 0},             // the first pixel too
      {5, -10, 315},          // row -1, column 315: row 0, column 315
      {100, -32'576, 164},    // row -102, column 164
      {63'359, 641, 63'680},  // row 200, column 0: row 199, column 0
      {63'359, 700, 63'739},
      {63'000, 32'576, 63'896},  // row 298, column 216
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RefractionSource(c.k, c.d), c.expected) << c.k << " " << c.d;
  }
}

TEST(WaterRefraction, RipplesAtTheTopAndBottomShowTheEdgeRows) {
  Heights h;
  std::vector<uint8_t> target(kRenderTargetPixels);  // exactly the frame: nothing past it exists
  for (uint32_t k = 0; k < target.size(); ++k) target[k] = static_cast<uint8_t>(k % 251);
  std::vector<uint8_t> output(64'000, 0xEE);
  h.grid.Put(At(10, 2), -80);   // output (10, 0): dy = -10, ten rows above the frame
  h.grid.Put(At(11, 1), 16);    // and dx = 2
  h.grid.Put(At(30, 199), 80);  // output (30, 197): dy = 10, eight rows below it
  Refract(h.grid, target.data(), output.data());
  EXPECT_EQ(output[At(10, 0)], target[At(12, 0)]);
  EXPECT_EQ(output[At(30, 197)], target[At(30, 199)]);
  EXPECT_EQ(output[At(200, 100)], target[At(200, 100)]);  // still water shows itself
  EXPECT_EQ(output[At(30, 198)], 0xEE);                   // rows 198, 199 are not written
}

// Every pixel of a rough surface, steep enough that many sources fall off
// the top and bottom, reads what its offset and the clamping rule name.
TEST(WaterRefraction, EveryPixelReadsItsOwnSource) {
  for (const int spread : {64, 1024, 65536}) {
    Heights h;
    std::mt19937 random(static_cast<uint32_t>(spread));
    for (uint32_t k = 0; k < kWaterGridBytes / 2; ++k) {
      h.grid.Put(k, static_cast<int16_t>(
                        static_cast<int>(random() % static_cast<uint32_t>(spread)) - spread / 2));
    }
    std::vector<uint8_t> target(kRenderTargetPixels);
    for (uint8_t& b : target) b = static_cast<uint8_t>(random());
    std::vector<uint8_t> output(64'000, 0xEE);
    Refract(h.grid, target.data(), output.data());
    for (uint32_t k = 0; k < kRefractedPixels; ++k) {
      ASSERT_EQ(output[k], target[RefractionSource(k, RefractionOffset(h.grid, k))])
          << "spread " << spread << ", pixel " << k;
    }
  }
}

}  // namespace
}  // namespace velmora
