#pragma once

#include <array>
#include <cstdint>

#include "render3d/edge_walk.h"

namespace velmora {

// Fills a screen triangle whose corners carry palette indices, interpolated
// down the long edge and then across each span with one gradient per triangle.
void FillGouraud(uint8_t* target, std::array<ScreenPoint, 3> corners,
                 std::array<uint8_t, 3> intensities);

}  // namespace velmora
