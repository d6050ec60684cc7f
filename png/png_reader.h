// PNG files read through libpng, for packing pictures into an asset file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace pngio {

// A PNG as pack takes it: palette indices and an 8-bit palette when the file
// is palettized, else 8-bit RGBA.
struct PngImage {
  int width = 0;
  int height = 0;
  bool palettized = false;
  std::vector<uint8_t> indices;  // palettized: one byte per pixel
  std::vector<uint8_t> palette;  // palettized: 3 bytes per entry, as many entries as the file has
  std::vector<uint8_t> rgba;     // otherwise: 4 bytes per pixel
};

// Throws std::runtime_error "PATH: problem" when the file cannot be read or
// is not `width` x `height` pixels; the size is checked before any pixel is read.
[[nodiscard]] PngImage ReadPng(const std::filesystem::path& path, int width, int height);

// Any PNG of that size as 8-bit grey values, one byte per pixel.
std::vector<uint8_t> ReadGreyPng(const std::filesystem::path& path, int width, int height);

}  // namespace pngio
