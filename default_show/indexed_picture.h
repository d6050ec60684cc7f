// A palettized picture as the builder paints it, before it is laid out as a
// RixImage or a RawImage.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::tools {

// One colour of a palette, 6-bit components 0..63.
struct Rgb {
  uint8_t r, g, b;
};

using Palette = std::array<uint8_t, 768>;

void SetColour(Palette& palette, int index, Rgb colour);
// Colours first..last blend linearly from `from` to `to`.
void SetRamp(Palette& palette, int first, int last, Rgb from, Rgb to);

struct IndexedPicture {
  IndexedPicture(int width, int height);

  int width;
  int height;
  std::vector<uint8_t> pixels;  // row by row from the top
  Palette palette{};

  uint8_t& At(int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; }
  [[nodiscard]] uint8_t At(int x, int y) const {
    return pixels[static_cast<size_t>(y * width + x)];
  }
  [[nodiscard]] bool Contains(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height;
  }
};

// The "RIX3" layout: header, palette, pixels.
std::vector<uint8_t> EncodeRixImage(const IndexedPicture& picture);
// The RawImage layout of a 320x200 picture: all pixels but the last, then the palette.
std::vector<uint8_t> EncodeRawImage(const IndexedPicture& picture);

}  // namespace velmora::tools
