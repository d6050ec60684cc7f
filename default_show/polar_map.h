// The PolarMap of the asset file: per screen pixel the angle u and the
// radius v about the screen centre (160, 100).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::tools {

inline constexpr size_t kPolarMapBytes = 128'000;

struct PolarEntry {
  uint8_t u;  // 0 straight up, 64 left, 128 down, 192 right
  uint8_t v;  // 0 at the centre, 128 at distance 100, at most 167
};

PolarEntry PolarEntryAt(int x, int y);

// 128,000 bytes: u then v for each pixel, row by row.
std::vector<uint8_t> BuildPolarMap();

}  // namespace velmora::tools
