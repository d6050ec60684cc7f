#include "scenes/texel_places.h"

#include <algorithm>
#include <array>

namespace velmora {

// A block at a time: first every offset of the block (the compiler makes that
// vector arithmetic), then the look-ups alone.
void DrawMovedTexels(Machine& machine, const uint8_t* texels, const TexelPlaces& places,
                     TexelMove move) {
  constexpr uint32_t kBlock = 4096;
  std::array<uint16_t, kBlock> offsets;
  std::array<uint8_t, kBlock> block;
  for (uint32_t start = 0; start < kFramePixels; start += kBlock) {
    const uint32_t n = std::min(kBlock, static_cast<uint32_t>(kFramePixels) - start);
    const uint16_t* at = places.data() + start;
    for (uint32_t k = 0; k < n; ++k) offsets[k] = static_cast<uint16_t>(MovedTexel(at[k], move));
    for (uint32_t k = 0; k < n; ++k) block[k] = texels[offsets[k]];
    machine.ScreenWrite(start, block.data(), n);
  }
}

}  // namespace velmora
