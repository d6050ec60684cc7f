#pragma once

#include <array>
#include <cstdint>

#include "render3d/edge_walk.h"

namespace velmora {

// Fills a screen triangle (corners in face-record order) with one colour.
void FillFlat(uint8_t* target, std::array<ScreenPoint, 3> corners, uint8_t colour);

}  // namespace velmora
