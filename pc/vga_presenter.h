// What the monitor shows at a retrace, derived from the VGA's registers and
// memory alone: 80 x 25 text (720 x 400 dots) or 256-colour graphics, whose
// size, layout and addressing come from the CRT controller (320 x 200 in mode
// 13h, 320 x 400 unchained).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pc/vga.h"
#include "pc/vga_font.h"

namespace pc {

struct ShownImage {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> pixels;         // one DAC index per pixel, row by row
  std::array<uint8_t, 768> palette{};  // the DAC in force, 6-bit values
  const char* mode = "";               // "text", "320x200" or "320x400"
};

void PresentVga(const Vga& vga, const VgaFont& font, ShownImage& image);

// CRC-32 of the pixels followed by the palette.
uint32_t ShownImageCrc(const ShownImage& image);

}  // namespace pc
