#include "pc/vga_presenter.h"

#include <zlib.h>

namespace pc {
namespace {

constexpr uint32_t kTextColumns = 80;
constexpr uint32_t kTextRows = 25;
constexpr uint32_t kCellWidth = 9;
constexpr uint32_t kCellHeight = 16;
constexpr uint8_t kTextColourToDac[16] = {0,    1,    2,    3,    4,    5,    0x14, 7,
                                          0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

void PresentText(const Vga& vga, const VgaFont& font, ShownImage& image) {
  image.width = kTextColumns * kCellWidth;
  image.height = kTextRows * kCellHeight;
  image.mode = "text";
  image.pixels.assign(size_t{image.width} * image.height, 0);
  for (uint32_t row = 0; row < kTextRows; ++row) {
    for (uint32_t column = 0; column < kTextColumns; ++column) {
      const uint32_t cell = row * kTextColumns + column;
      const uint8_t character = vga.planes[0][cell];
      const uint8_t attribute = vga.planes[1][cell];
      const uint8_t fg = kTextColourToDac[attribute & 15];
      const uint8_t bg = kTextColourToDac[(attribute >> 4) & 7];
      // Line-drawing characters C0h..DFh repeat their eighth dot in the ninth column.
      const bool extend = character >= 0xC0 && character <= 0xDF;
      for (uint32_t y = 0; y < kCellHeight; ++y) {
        const uint8_t bits = font.rows[character * 16u + y];
        uint8_t* out = &image.pixels[(row * kCellHeight + y) * image.width + column * kCellWidth];
        for (uint32_t x = 0; x < 8; ++x) out[x] = ((bits >> (7 - x)) & 1u) ? fg : bg;
        out[8] = (extend && (bits & 1u)) ? fg : bg;
      }
    }
  }
}

void PresentGraphics(const Vga& vga, ShownImage& image) {
  // 400 scan lines; the maximum scan line register repeats each line.
  const uint32_t repeat = (vga.crtc[0x09] & 0x1F) + 1u;
  const uint32_t doubleScan = (vga.crtc[0x09] & 0x80) ? 2u : 1u;
  const uint32_t lines = 400 / (repeat * doubleScan);
  const uint32_t stride = vga.crtc[0x13] * 2u;
  const uint32_t start = static_cast<uint32_t>(vga.crtc[0x0C] << 8 | vga.crtc[0x0D]);
  image.width = 320;
  image.height = static_cast<uint16_t>(lines);
  image.mode = lines == 400 ? "320x400" : "320x200";
  image.pixels.resize(size_t{image.width} * image.height);
  for (uint32_t y = 0; y < lines; ++y) {
    uint8_t* out = &image.pixels[y * 320u];
    const uint32_t lineStart = start + y * stride;
    for (uint32_t x = 0; x < 320; ++x) {
      out[x] = vga.planes[x & 3][(lineStart + (x >> 2)) & 0xFFFF];
    }
  }
}

}  // namespace

void PresentVga(const Vga& vga, const VgaFont& font, ShownImage& image) {
  if (VgaTextMode(vga)) {
    PresentText(vga, font, image);
  } else {
    PresentGraphics(vga, image);
  }
  image.palette = vga.dac;
}

uint32_t ShownImageCrc(const ShownImage& image) {
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, image.pixels.data(), static_cast<uInt>(image.pixels.size()));
  crc = crc32(crc, image.palette.data(), static_cast<uInt>(image.palette.size()));
  return static_cast<uint32_t>(crc);
}

}  // namespace pc
