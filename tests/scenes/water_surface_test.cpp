#include "scenes/water_surface.h"

#include <gtest/gtest.h>

#include <vector>

#include "scenes/refraction.h"
#include "scenes/water_ripples.h"

namespace velmora {
namespace {

// Two grids and the frame buffers of the water, in host memory.
struct WaterFixture {
  std::vector<uint8_t> a = std::vector<uint8_t>(kWaterGridBytes + 1, 0);
  std::vector<uint8_t> b = std::vector<uint8_t>(kWaterGridBytes + 1, 0);
  std::vector<uint8_t> target = std::vector<uint8_t>(64'000);
  std::vector<uint8_t> output = std::vector<uint8_t>(64'000, 0xEE);
  uint8_t syncFlag = 0;
  WaterState state;
  WaterBuffers buffers;

  WaterFixture() {
    // One byte in: the arena does not align its blocks either.
    buffers.WaterA.bytes = a.data() + 1;
    buffers.WaterB.bytes = b.data() + 1;
    buffers.RenderTarget = target.data();
    buffers.OutputFrame = output.data();
    state.WaterA = buffers.WaterA;
    state.WaterB = buffers.WaterB;
    state.SyncFlag = &syncFlag;
    for (uint32_t k = 0; k < 64'000; ++k) target[k] = static_cast<uint8_t>(k * 7 + k / 320);
  }
  [[nodiscard]] HeightGrid A() const { return buffers.WaterA; }
  [[nodiscard]] HeightGrid B() const { return buffers.WaterB; }
};

constexpr uint32_t At(uint32_t x, uint32_t y) { return y * kWaterWidth + x; }

TEST(WaterSurface, WithNoDropTheOutputIsTheRenderTargetRowForRow) {
  WaterFixture f;
  for (int frame = 0; frame < 3; ++frame) {
    RippleFrame(f.state, f.buffers);
    for (uint32_t k = 0; k < kRefractedPixels; ++k) ASSERT_EQ(f.output[k], f.target[k]) << k;
    // Rows 198 and 199 of the output are never written.
    for (uint32_t k = kRefractedPixels; k < 64'000; ++k) ASSERT_EQ(f.output[k], 0xEE) << k;
  }
}

TEST(WaterSurface, ADropSeenByTheNextStepTurnsNegativeAndIsDampedByOne) {
  WaterFixture f;
  f.state.WaterToggle = 1;  // the last step read WaterB: the drop lands there
  f.syncFlag = 1;
  WaterTickStep(f.state);
  const DropPosition p = DropPositions[0];
  const auto x0 = static_cast<uint32_t>(p.x), y0 = static_cast<uint32_t>(p.y);
  ASSERT_EQ(f.B().At(At(x0 + 4, y0 + 4)), 255);

  RippleFrame(f.state, f.buffers);  // toggle 0: WaterA (all 0) is read, WaterB written
  struct Case {
    uint32_t c, r;
    int16_t expected;
  };
  // a = 0 - drop; a - (a >> 13) moves a small negative value 1 towards zero.
  for (const Case& c : {Case{4, 4, -254}, Case{1, 4, -113}, Case{4, 0, -63}, Case{1, 0, -50},
                        Case{0, 4, 0}, Case{8, 4, 0}}) {
    EXPECT_EQ(f.B().At(At(x0 + c.c, y0 + c.r)), c.expected) << "block cell " << c.c << "," << c.r;
  }
  // Just outside the block, on the water that was still: a = 0.
  EXPECT_EQ(f.B().At(At(x0 + 4, y0 - 1)), 0);
  EXPECT_EQ(f.B().At(At(x0 + 9, y0 + 4)), 0);
}

TEST(WaterSurface, DampingTakesOneFromSmallNegativesAndLeavesSmallPositives) {
  struct Case {
    int16_t a;
    int16_t expected;
  };
  // With cur all 0 the step's a is -nxt[k]; nxt[k] becomes a - (a >> 13).
  const Case cases[] = {
      {0, 0},         {1, 1},           {-1, 0},          {-2, -1},
      {8191, 8191},   {8192, 8191},     {-8192, -8191},   {-8193, -8191},
      {32767, 32764}, {-32767, -32763}, {-32768, -32764},  // -(-32768) wraps to itself
  };
  for (const Case& c : cases) {
    WaterFixture f;
    const uint32_t k = At(100, 100);
    f.B().Put(k, Sub16(0, c.a));
    WaterStep({f.A(), f.B()});
    EXPECT_EQ(f.B().At(k), c.expected) << "a = " << c.a;
  }
}

TEST(WaterSurface, NeighbourSumAndHalvingWrapAt16Bits) {
  struct Case {
    int16_t up, down, left, right, old;
    int16_t expected;
  };
  const Case cases[] = {
      {10, 20, 30, 40, 0, 50},  // (100 >> 1) - 0
      {1, 0, 0, 0, 0, 0},       // 1 >> 1
      {-3, 0, 0, 0, 0, -1},     // -3 >> 1 is -2 (not -1), damped to -1
      {-1, 0, 0, 0, -1, 0},
      {32767, 32767, 32767, 32767, 0, -1},  // the sum wraps to -4: a = -2, damped
      {-32768, -32768, 0, 0, 0, 0},         // the sum wraps to 0
      {100, 100, 100, 100, 300, -99},
  };
  for (const Case& c : cases) {
    WaterFixture f;
    const uint32_t k = At(50, 60);
    f.A().Put(k - kWaterWidth, c.up);
    f.A().Put(k + kWaterWidth, c.down);
    f.A().Put(k - 1, c.left);
    f.A().Put(k + 1, c.right);
    f.B().Put(k, c.old);
    WaterStep({f.A(), f.B()});
    EXPECT_EQ(f.B().At(k), c.expected) << c.up << " " << c.down << " " << c.left << " " << c.right;
  }
}

TEST(WaterSurface, StepCoversRows1To198AndColumns0To317Only) {
  WaterFixture f;
  // nxt holds a marker everywhere; cur is still, so every computed cell gets
  // a = -marker, and the marker survives only where the step never comes.
  constexpr int16_t kMarker = 1000;
  for (uint32_t k = 0; k < kWaterCells; ++k) f.B().Put(k, kMarker);
  WaterStep({f.A(), f.B()});
  for (uint32_t y = 0; y < kWaterHeight; ++y) {
    for (uint32_t x = 0; x < kWaterWidth; ++x) {
      const bool computed = y >= 1 && y <= 198 && x <= 317;
      ASSERT_EQ(f.B().At(At(x, y)), computed ? -999 : kMarker) << x << "," << y;
    }
  }
}

TEST(WaterSurface, ColumnZeroTakesColumn319OfTheRowAboveAsItsLeftNeighbour) {
  WaterFixture f;
  f.A().Put(At(319, 9), 64);  // left of (0, 10) in the flat grid
  WaterStep({f.A(), f.B()});
  EXPECT_EQ(f.B().At(At(0, 10)), 32);
  EXPECT_EQ(f.B().At(At(318, 9)), 0);  // column 318 is never computed
  EXPECT_EQ(f.B().At(At(319, 10)), 0);
  EXPECT_EQ(f.B().At(At(319, 8)), 0);
}

TEST(WaterSurface, GridsSwapByTheToggle) {
  WaterFixture f;
  const WaterGrids zero = GridsForToggle(0, f.A(), f.B());
  const WaterGrids one = GridsForToggle(1, f.A(), f.B());
  EXPECT_EQ(zero.cur.bytes, f.A().bytes);
  EXPECT_EQ(zero.nxt.bytes, f.B().bytes);
  EXPECT_EQ(one.cur.bytes, f.B().bytes);
  EXPECT_EQ(one.nxt.bytes, f.A().bytes);
}

TEST(WaterSurface, HeightsAreLittleEndianWordsAtAnyAddress) {
  WaterFixture f;
  f.A().Put(0, -2);
  f.A().Put(63'999, 0x1234);
  EXPECT_EQ(f.a[1], 0xFE);
  EXPECT_EQ(f.a[2], 0xFF);
  EXPECT_EQ(f.a[127'999], 0x34);
  EXPECT_EQ(f.a[128'000], 0x12);
  EXPECT_EQ(f.A().At(0), -2);
}

}  // namespace
}  // namespace velmora
