// The water surface of scene three: two grids of 320x200 signed 16-bit
// heights that take turns as the state before and after a step, the drops
// that stones make in them, and the damped wave step itself.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace velmora {

inline constexpr uint32_t kWaterWidth = 320;
inline constexpr uint32_t kWaterHeight = 200;
inline constexpr uint32_t kWaterCells = kWaterWidth * kWaterHeight;
inline constexpr uint32_t kWaterGridBytes = 2 * kWaterCells;  // 128,000

// Heights wrap at 16 bits, as the words they are stored in.
inline int16_t Add16(int16_t a, int16_t b) {
  return static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b)));
}
inline int16_t Sub16(int16_t a, int16_t b) {
  return static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<uint16_t>(a) - static_cast<uint16_t>(b)));
}
// Arithmetic shift right of a 16-bit height.
inline int16_t Sar16(int16_t a, int n) { return static_cast<int16_t>(a >> n); }

// One grid in arena memory: 64,000 little-endian words, row by row. The arena
// does not align its blocks, so words are put together from their bytes; on
// a little-endian host that is one unaligned copy, which lets the compiler
// turn the loops over the grid into vector arithmetic.
struct HeightGrid {
  uint8_t* bytes = nullptr;

  [[nodiscard]] int16_t At(uint32_t k) const {
    const uint8_t* p = bytes + 2 * k;
    if constexpr (std::endian::native == std::endian::little) {
      int16_t value;
      std::memcpy(&value, p, 2);
      return value;
    }
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
  }
  void Put(uint32_t k, int16_t value) const {
    uint8_t* p = bytes + 2 * k;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(p, &value, 2);
      return;
    }
    const auto word = static_cast<uint16_t>(value);
    p[0] = static_cast<uint8_t>(word);
    p[1] = static_cast<uint8_t>(word >> 8);
  }
};

// The grid a step reads (cur) and the one it overwrites (nxt).
struct WaterGrids {
  HeightGrid cur;
  HeightGrid nxt;
};

// WaterToggle 0 reads WaterA into WaterB, 1 reads WaterB into WaterA.
inline WaterGrids GridsForToggle(uint8_t waterToggle, HeightGrid waterA, HeightGrid waterB) {
  return waterToggle == 0 ? WaterGrids{waterA, waterB} : WaterGrids{waterB, waterA};
}

inline constexpr uint32_t kDropSize = 9;
extern const std::array<std::array<uint8_t, kDropSize>, kDropSize> DropShape;

struct DropPosition {
  int16_t x;  // top-left corner of the 9x9 block
  int16_t y;
};
inline constexpr uint32_t kDropPositionCount = 99;
// The block of event n (1, 2, ...) lies at DropPositions[n - 1].
extern const std::array<DropPosition, kDropPositionCount> DropPositions;

// The block replaces what the grid held, zero columns included.
void StampDrop(HeightGrid grid, DropPosition at);

// Rows 1 to 198, columns 0 to 317: the sum of the four neighbours in cur,
// halved, less the old value in nxt, then damped by a 1/8192 part.
// Columns 318 and 319 and rows 0 and 199 keep what they hold.
void WaterStep(WaterGrids grids);

}  // namespace velmora
