/*
 * Maps each pixel of the 320 × 200 screen to a byte angle and a compressed distance about (160,
 * 100).
 */
#include "default_show/polar_map.h"

#include <cmath>
#include <numbers>

namespace velmora::tools {

PolarEntry PolarEntryAt(int x, int y) {
  const int dx = x - 160;
  const int dy = y - 100;
  // atan2 has no angle at the origin; the map gives the centre "straight down".
  if (dx == 0 && dy == 0) return {128, 0};
  // The negated arguments put angle 0 straight up. The pixel (60, 100) gives pi/2, which is u =
  // 64.
  const double angle = std::atan2(static_cast<double>(-dx), static_cast<double>(-dy));
  const long turns = std::lround(128.0 * angle / std::numbers::pi);
  const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy));
  // v never reaches 256: distance 100 gives 128, and the far corner (about 188.7) gives 167.
  const long radius = std::lround(256.0 * d / (d + 100.0));
  return {static_cast<uint8_t>(static_cast<unsigned long>(turns) & 0xFFu),
          static_cast<uint8_t>(radius)};
}

std::vector<uint8_t> BuildPolarMap() {
  std::vector<uint8_t> map;
  map.reserve(kPolarMapBytes);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const PolarEntry e = PolarEntryAt(x, y);
      map.push_back(e.u);
      map.push_back(e.v);
    }
  }
  return map;
}

}  // namespace velmora::tools
