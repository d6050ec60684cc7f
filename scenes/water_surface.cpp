#include "scenes/water_surface.h"

namespace velmora {
namespace {

constexpr std::array<std::array<uint8_t, kDropSize>, kDropSize> kDropShape{{
    {0, 51, 57, 61, 64, 61, 57, 51, 0},
    {0, 60, 79, 81, 85, 81, 79, 60, 0},
    {0, 71, 90, 114, 128, 114, 90, 71, 0},
    {0, 90, 114, 180, 255, 180, 114, 90, 0},
    {0, 114, 180, 255, 255, 255, 180, 114, 0},
    {0, 90, 114, 180, 255, 180, 114, 90, 0},
    {0, 71, 90, 114, 128, 114, 90, 71, 0},
    {0, 60, 79, 81, 85, 81, 79, 60, 0},
    {0, 51, 57, 61, 64, 61, 57, 51, 0},
}};

constexpr std::array<DropPosition, kDropPositionCount> kDropPositions{{
    {155, 74},  {100, 132}, {42, 131}, {202, 125}, {49, 89},   {212, 134}, {114, 155}, {214, 46},
    {229, 83},  {144, 132}, {50, 111}, {133, 75},  {164, 117}, {92, 73},   {205, 138}, {157, 158},
    {222, 67},  {179, 157}, {88, 104}, {61, 159},  {175, 41},  {155, 52},  {60, 135},  {96, 45},
    {99, 85},   {100, 153}, {235, 88}, {95, 59},   {72, 117},  {122, 89},  {182, 79},  {166, 64},
    {77, 110},  {56, 94},   {221, 71}, {197, 85},  {97, 150},  {166, 115}, {125, 51},  {152, 123},
    {222, 140}, {44, 105},  {223, 91}, {175, 100}, {142, 95},  {110, 88},  {93, 46},   {88, 157},
    {52, 86},   {112, 98},  {71, 96},  {91, 115},  {148, 58},  {227, 118}, {141, 86},  {61, 134},
    {131, 130}, {159, 139}, {43, 65},  {54, 52},   {106, 55},  {40, 104},  {171, 105}, {205, 49},
    {78, 121},  {130, 82},  {69, 124}, {225, 103}, {57, 130},  {120, 95},  {138, 64},  {105, 51},
    {157, 60},  {225, 51},  {128, 72}, {214, 130}, {94, 120},  {91, 50},   {46, 78},   {198, 75},
    {87, 97},   {90, 80},   {48, 97},  {81, 143},  {157, 130}, {225, 79},  {148, 49},  {166, 89},
    {232, 53},  {224, 114}, {109, 57}, {135, 66},  {238, 55},  {45, 81},   {149, 150}, {147, 88},
    {209, 139}, {174, 126}, {239, 80},
}};

// Stamping writes without bounds checks: every block must lie inside the grid.
consteval bool DropsLieInsideTheGrid() {
  for (const DropPosition& p : kDropPositions) {
    if (p.x < 0 || p.y < 0) return false;
    if (static_cast<uint32_t>(p.x) + kDropSize > kWaterWidth) return false;
    if (static_cast<uint32_t>(p.y) + kDropSize > kWaterHeight) return false;
  }
  return true;
}
static_assert(DropsLieInsideTheGrid());

}  // namespace

const std::array<std::array<uint8_t, kDropSize>, kDropSize> DropShape = kDropShape;
const std::array<DropPosition, kDropPositionCount> DropPositions = kDropPositions;

void StampDrop(HeightGrid grid, DropPosition at) {
  const auto x = static_cast<uint32_t>(at.x);
  const auto y = static_cast<uint32_t>(at.y);
  for (uint32_t r = 0; r < kDropSize; ++r) {
    for (uint32_t c = 0; c < kDropSize; ++c) {
      grid.Put((y + r) * kWaterWidth + x + c, static_cast<int16_t>(DropShape[r][c]));
    }
  }
}

void WaterStep(WaterGrids grids) {
  const HeightGrid cur = grids.cur;
  const HeightGrid nxt = grids.nxt;
  for (uint32_t y = 1; y < kWaterHeight - 1; ++y) {
    // Columns 0 to 317: at column 0 the left neighbour is column 319 of the
    // row above, which is what the flat index gives.
    for (uint32_t x = 0; x < kWaterWidth - 2; ++x) {
      const uint32_t k = y * kWaterWidth + x;
      const int16_t s = Add16(Add16(cur.At(k - kWaterWidth), cur.At(k + kWaterWidth)),
                              Add16(cur.At(k + 1), cur.At(k - 1)));
      const int16_t a = Sub16(Sar16(s, 1), nxt.At(k));
      nxt.Put(k, Sub16(a, Sar16(a, 13)));
    }
  }
}

}  // namespace velmora
