// PNG files written through libpng: palette-indexed (every pixel's index can
// be read back exactly), 8-bit grey, and RGB.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace pngio {

// Frames come by the thousand: they trade size for speed.
enum class Compression : uint8_t { Small, Fast };

// Each writes width x height pixels, row by row, and throws
// std::runtime_error "PATH: problem" when the file cannot be written.

// One byte per pixel; palette6 holds 256 colours of three 6-bit DAC values,
// widened to 8 bits by the DAC's rule (base/dac_colour.h).
void WriteIndexedPng(const std::filesystem::path& path, uint32_t width, uint32_t height,
                     std::span<const uint8_t> pixels, std::span<const uint8_t> palette6,
                     Compression compression = Compression::Small);

// One byte per pixel.
void WriteGreyPng(const std::filesystem::path& path, uint32_t width, uint32_t height,
                  std::span<const uint8_t> pixels);

// Three bytes per pixel.
void WriteRgbPng(const std::filesystem::path& path, uint32_t width, uint32_t height,
                 std::span<const uint8_t> rgb);

}  // namespace pngio
