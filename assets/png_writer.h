// PNG files through libpng.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace velmora::tools {

// A palettized PNG; the palette holds 6-bit components, widened to 8 bits.
void WritePalettePng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> pixels,
                     std::span<const uint8_t> palette6);

// An 8-bit greyscale PNG.
void WriteGreyPng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> pixels);

}  // namespace velmora::tools
