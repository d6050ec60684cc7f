// Palette-indexed PNG files (8 bits per pixel), so that every pixel's index
// can be read back exactly.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace host {

// palette: 256 colours of 6-bit DAC values, scaled to 8 bits in the file.
// Returns an error message, empty on success.
std::string WriteIndexedPng(const std::string& path, uint32_t width, uint32_t height,
                            const uint8_t* pixels, const uint8_t* palette);

inline constexpr uint8_t DacTo8Bit(uint8_t v) {
  return static_cast<uint8_t>((uint32_t{v & 0x3Fu} * 255u + 31u) / 63u);
}

}  // namespace host
