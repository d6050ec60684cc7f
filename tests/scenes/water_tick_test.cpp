/*
 * Drives WaterTickStep and PlaceWaterObject directly on grids in host memory. The tests cover how
 * each tick advances the angle and offset accumulators, how a SyncFlag event stamps a drop into
 * the grid picked by WaterToggle and counts toward the scene's end, and how the accumulators
 * become render angles and offsets. TickFixture gives each test two zeroed grids and its own
 * SyncFlag byte, which WaterTickStep reads and clears.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "render3d/object_format.h"
#include "scenes/water_ripples.h"

namespace velmora {
namespace {

struct TickFixture {
  std::vector<uint8_t> a = std::vector<uint8_t>(kWaterGridBytes, 0);
  std::vector<uint8_t> b = std::vector<uint8_t>(kWaterGridBytes, 0);
  uint8_t syncFlag = 0;
  WaterState state;
  TickFixture() {
    state.WaterA.bytes = a.data();
    state.WaterB.bytes = b.data();
    state.SyncFlag = &syncFlag;
  }
};

// Cell (r, c) of the block at p is index (p.y + r) * kWaterWidth + p.x + c, compared with
// DropShape[r][c].
bool HoldsDrop(HeightGrid grid, DropPosition p) {
  for (uint32_t r = 0; r < kDropSize; ++r) {
    for (uint32_t c = 0; c < kDropSize; ++c) {
      const uint32_t k =
          (static_cast<uint32_t>(p.y) + r) * kWaterWidth + static_cast<uint32_t>(p.x) + c;
      if (grid.At(k) != DropShape[r][c]) return false;
    }
  }
  return true;
}

// Checks every byte, so a stray write of any size shows.
bool IsStill(const std::vector<uint8_t>& grid) {
  for (uint8_t byte : grid) {
    if (byte != 0) return false;
  }
  return true;
}

TEST(WaterTick, EveryTickMovesTheAnglesAndTheVerticalOffset) {
  TickFixture f;
  f.state.AngleAccumulators = {16'384, 0, std::numeric_limits<int32_t>::max() - 2};
  f.state.OffsetAccumulators = {0, -384'000, 0};
  // Each tick adds 4, 3 and 5 to the angle accumulators and 13 to the middle offset. Starting at
  // max - 2, the third one wraps: max - 2 + 5000 = min + 4997.
  for (int i = 0; i < 1000; ++i) WaterTickStep(f.state);
  EXPECT_EQ(f.state.AngleAccumulators[0], 16'384 + 4'000);
  EXPECT_EQ(f.state.AngleAccumulators[1], 3'000);
  EXPECT_EQ(f.state.AngleAccumulators[2], std::numeric_limits<int32_t>::min() + 4'997);  // wraps
  EXPECT_EQ(f.state.OffsetAccumulators, (std::array<int32_t, 3>{0, -384'000 + 13'000, 0}));
  EXPECT_EQ(f.state.DropCount, 0);
  EXPECT_TRUE(IsStill(f.a) && IsStill(f.b));
}

TEST(WaterTick, EventsCountDropsAndThe49thEndsTheSceneWithItsDropLanding) {
  struct Case {
    uint16_t dropsBefore;
    uint8_t toggle;
    uint8_t sceneEnd;  // after the event
    bool stamped;
  };
  // dropsBefore 48 makes the event the 49th, which sets SceneEnd. A 50th still stamps
  // DropPositions[49], and index 98 still stamps, but for index 99 the step writes no drop.
  const Case cases[] = {
      {0, 0, 0, true},  {0, 1, 0, true},   {47, 1, 0, true}, {48, 0, 1, true},
      {48, 1, 1, true}, {49, 0, 1, true},   // the 50th, before the routine is removed
      {98, 1, 1, true}, {99, 0, 1, false},  // past the list: nothing is read or written
  };
  for (const Case& c : cases) {
    TickFixture f;
    f.state.DropCount = c.dropsBefore;
    f.state.WaterToggle = c.toggle;
    f.syncFlag = 1;
    WaterTickStep(f.state);
    SCOPED_TRACE(::testing::Message()
                 << "drops before " << c.dropsBefore << ", toggle " << int{c.toggle});
    // The event is consumed: SyncFlag goes back to 0 and the count rises by one.
    EXPECT_EQ(f.syncFlag, 0);
    EXPECT_EQ(f.state.DropCount, c.dropsBefore + 1);
    EXPECT_EQ(f.state.SceneEnd, c.sceneEnd);
    const HeightGrid selected = c.toggle == 1 ? f.state.WaterB : f.state.WaterA;
    const std::vector<uint8_t>& other = c.toggle == 1 ? f.a : f.b;
    if (c.stamped) {
      EXPECT_TRUE(HoldsDrop(selected, DropPositions[c.dropsBefore]));
    } else {
      EXPECT_TRUE(IsStill(c.toggle == 1 ? f.b : f.a));
    }
    // The drop goes only into the grid picked by the toggle.
    EXPECT_TRUE(IsStill(other));
  }
}

TEST(WaterTick, WithoutAnEventNothingDrops) {
  TickFixture f;
  f.state.DropCount = 48;
  WaterTickStep(f.state);
  EXPECT_EQ(f.state.DropCount, 48);
  EXPECT_EQ(f.state.SceneEnd, 0);
  EXPECT_TRUE(IsStill(f.a) && IsStill(f.b));
}

TEST(WaterTick, ADropReplacesTheBlockZeroColumnsIncluded) {
  TickFixture f;
  const DropPosition p = DropPositions[0];
  const HeightGrid grid = f.state.WaterA;
  // The grid is filled with -7 first, so stamping is shown to replace cells rather than add to
  // them.
  for (uint32_t k = 0; k < kWaterCells; ++k) grid.Put(k, -7);
  f.syncFlag = 1;
  WaterTickStep(f.state);
  EXPECT_TRUE(HoldsDrop(grid, p));
  const auto x = static_cast<uint32_t>(p.x), y = static_cast<uint32_t>(p.y);
  // The block spans columns x to x + 8 and rows y to y + 8, and DropShape's zero cells are written
  // too.
  EXPECT_EQ(grid.At(y * kWaterWidth + x), 0);            // the block's first column
  EXPECT_EQ(grid.At((y + 4) * kWaterWidth + x + 8), 0);  // and its last
  EXPECT_EQ(grid.At(y * kWaterWidth + x - 1), -7);       // outside it
  EXPECT_EQ(grid.At((y + 9) * kWaterWidth + x + 4), -7);
}

TEST(WaterTick, AccumulatorsBecomeAnglesAndOffsetsShiftedBySix) {
  struct Case {
    int32_t accumulator;
    int16_t angle;
    int16_t offset;
  };
  const Case cases[] = {
      {16'384, 256, 256},     {0, 0, 0},
      {65'536, 0, 1024},      {-1, 1023, -1},
      {-64, 1023, -1},        {-65, 1022, -2},
      {-384'000, 144, -6000}, {1 << 21, 0, -32'768},  // the offset keeps its low 16 bits only
  };
  std::vector<uint8_t> object(kWaterObjectBytes, 0);
  std::vector<uint8_t> target(kWaterFrameBytes, 0);
  WaterBuffers buffers;
  buffers.Object = object.data();
  buffers.RenderTarget = target.data();
  for (const Case& c : cases) {
    WaterState state;
    state.AngleAccumulators = {c.accumulator, c.accumulator, c.accumulator};
    state.OffsetAccumulators = {0, c.accumulator, 0};
    RenderParams params;
    PlaceWaterObject(state, buffers, params);
    EXPECT_EQ(params.objectAngles, (Angles{c.angle, c.angle, c.angle})) << c.accumulator;
    EXPECT_EQ(params.offset, (Triple16{0, c.offset, 0})) << c.accumulator;
    EXPECT_EQ(params.target, target.data());
    // The object's distance is 5800 whatever the accumulators hold.
    EXPECT_EQ(ObjectHeader(object.data()).distance(), 5'800);
  }
}

}  // namespace
}  // namespace velmora
