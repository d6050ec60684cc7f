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

// The scan lines the CRT controller displays: vertical display end + 1, its
// bits 8 and 9 in the overflow register (07h bits 1 and 6).
uint32_t DisplayedScanLines(const Vga& vga) {
  const uint32_t overflow = vga.crtc[0x07];
  const uint32_t end = vga.crtc[0x12] | ((overflow >> 1) & 1u) << 8 | ((overflow >> 6) & 1u) << 9;
  return end + 1;
}

// How many scan lines show one row of pixels: the maximum scan line plus one,
// doubled again by the double-scan bit.
uint32_t ScanLinesPerRow(const Vga& vga) {
  const uint32_t repeat = (vga.crtc[0x09] & 0x1Fu) + 1u;
  return (vga.crtc[0x09] & 0x80u) ? repeat * 2u : repeat;
}

// The memory address counter steps once every one, two or four character
// clocks (underline location bit 5 counts by four, mode control bit 3 by two).
uint32_t ClocksPerAddress(const Vga& vga) {
  if (vga.crtc[0x14] & 0x20u) return 4;
  if (vga.crtc[0x17] & 0x08u) return 2;
  return 1;
}

// The plane address the counter value fetches: doubleword addressing
// (underline location bit 6) shifts it left by two, byte mode (mode control
// bit 6) takes it as it is, word mode shifts it left by one and brings bit 13
// or 15 (mode control bit 5) round to bit 0. Read from the registers once per
// image, not per fetch.
struct Addressing {
  explicit Addressing(const Vga& vga)
      : doubleword((vga.crtc[0x14] & 0x40u) != 0),
        byteMode((vga.crtc[0x17] & 0x40u) != 0),
        wrapBit((vga.crtc[0x17] & 0x20u) ? 15u : 13u) {}

  [[nodiscard]] uint32_t PlaneAddress(uint32_t counter) const {
    if (doubleword) return (counter << 2) & 0xFFFFu;
    if (byteMode) return counter & 0xFFFFu;
    return ((counter << 1) | ((counter >> wrapBit) & 1u)) & 0xFFFFu;
  }

  bool doubleword;
  bool byteMode;
  uint32_t wrapBit;
};

const char* GraphicsModeName(uint32_t width, uint32_t height) {
  if (width == 320 && height == 200) return "320x200";
  if (width == 320 && height == 400) return "320x400";
  return "graphics";
}

// 256-colour graphics: each character clock fetches one byte from each of the
// four planes at the same address and shows them as four pixels, plane 0 first.
void PresentGraphics(const Vga& vga, ShownImage& image) {
  const uint32_t clocks = vga.crtc[0x01] + 1u;
  const uint32_t width = clocks * 4u;
  const uint32_t height = DisplayedScanLines(vga) / ScanLinesPerRow(vga);
  const uint32_t rowStep = vga.crtc[0x13] * 2u;  // counter steps per row
  const uint32_t start = static_cast<uint32_t>(vga.crtc[0x0C] << 8 | vga.crtc[0x0D]);
  const uint32_t perAddress = ClocksPerAddress(vga);
  image.width = static_cast<uint16_t>(width);
  image.height = static_cast<uint16_t>(height);
  image.mode = GraphicsModeName(width, height);
  image.pixels.resize(size_t{width} * height);
  const Addressing addressing(vga);
  // Held apart from the vectors: the byte stores below could alias them.
  const uint8_t* const planes[4] = {vga.planes[0].data(), vga.planes[1].data(),
                                    vga.planes[2].data(), vga.planes[3].data()};
  uint8_t* out = image.pixels.data();
  for (uint32_t y = 0; y < height; ++y) {
    const uint32_t rowStart = start + y * rowStep;
    for (uint32_t clock = 0; clock < clocks; ++clock) {
      const uint32_t address = addressing.PlaneAddress(rowStart + clock / perAddress);
      for (uint32_t plane = 0; plane < 4; ++plane) *out++ = planes[plane][address];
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
