// Where each pixel of a polar scene finds its texel before the frame's phase
// moves it. The scenes' rules move every texel by the same number of rows and
// columns for a given phase, each wrapping by itself, so a frame is these
// places plus one move, byte by byte. The places are worked out once a phase
// from the PolarMap instead of for every pixel of every frame; they are the
// host's own working data, outside the demo's memory.
#pragma once

#include <cstdint>
#include <vector>

#include "machine/machine.h"
#include "scenes/polar_map_reader.h"
#include "services/pictures.h"

namespace velmora {

// One texel place per pixel in screen order: the row in the high byte, the
// column in the low.
using TexelPlaces = std::vector<uint16_t>;

struct TexelMove {
  uint8_t rows;
  uint8_t columns;
};

// placeOf(u, v) for each pixel's angle u and radius v.
template <typename PlaceOf>
TexelPlaces MakeTexelPlaces(const uint8_t* polarMap, PlaceOf placeOf) {
  TexelPlaces places(kFramePixels);
  for (uint32_t i = 0; i < kFramePixels; ++i) {
    places[i] = placeOf(PolarAngle(polarMap, i), PolarRadius(polarMap, i));
  }
  return places;
}

inline uint16_t TexelPlace(uint8_t row, uint8_t column) {
  return static_cast<uint16_t>(uint32_t{row} << 8 | column);
}

// The texel's offset in a 256x256 picture once the move is made: row and
// column added byte by byte, the low seven bits of each byte summed and the
// top bits put back by exclusive or, so no carry crosses from column to row.
inline uint32_t MovedTexel(uint16_t place, TexelMove move) {
  const uint32_t by = TexelPlace(move.rows, move.columns);
  return ((place & 0x7F7Fu) + (by & 0x7F7Fu)) ^ ((place ^ by) & 0x8080u);
}

// Every pixel of the frame from its moved texel, one window write a block.
void DrawMovedTexels(Machine& machine, const uint8_t* texels, const TexelPlaces& places,
                     TexelMove move);

}  // namespace velmora
