#pragma once

#include <array>
#include <cstdint>

#include "render3d/edge_walk.h"

namespace velmora {

struct TexCoord {
  int16_t u;  // column, used modulo 256
  int16_t v;  // row, used modulo 256
};

// Fills a screen triangle with texels of a 256x256 texture item (the texels
// start kTexelDataOffset bytes in), (u, v) interpolated linearly on screen.
void FillTexture(uint8_t* target, std::array<ScreenPoint, 3> corners,
                 std::array<TexCoord, 3> coords, const uint8_t* texture);

}  // namespace velmora
