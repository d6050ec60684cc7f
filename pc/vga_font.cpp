/*
 * Builds the 256-glyph, 8 x 16 text-mode character set. LoadVgaFont tries fixed system paths in
 * order through LoadPsfFont, which reads each file with ReadGzipOrPlain, checks its header and
 * copies the first 256 glyphs into the font only after every check passes. When no candidate
 * loads, BuiltinVgaFont draws the printable ASCII range from a small 5 x 7 table into otherwise
 * blank cells.
 */
#include "pc/vga_font.h"

#include <zlib.h>

#include <cstring>
#include <vector>

namespace pc {
namespace {

// Returns the whole file, or an empty vector if it cannot be opened; gzopen and gzread also pass
// through files that are not gzip-compressed.
std::vector<uint8_t> ReadGzipOrPlain(const std::string& path) {
  std::vector<uint8_t> data;
  gzFile f = gzopen(path.c_str(), "rb");
  if (f == nullptr) return data;
  uint8_t buffer[16384];
  for (;;) {
    const int n = gzread(f, buffer, sizeof buffer);
    // Zero means end of file and a negative count a read error; either way the bytes read so far
    // are returned.
    if (n <= 0) break;
    data.insert(data.end(), buffer, buffer + n);
    // Reading stops once more than 4 MiB (1 << 22 bytes) has been collected.
    if (data.size() > (1u << 22)) break;  // no console font is this large
  }
  gzclose(f);
  return data;
}

// Little-endian 32-bit read; the caller must ensure four bytes are readable at p.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// 5 x 7 dot shapes of the printable ASCII characters, one byte per row
// (bit 4 is the left dot), for machines without a console font.
constexpr uint8_t kSmallGlyphs[95][7] = {
    {0, 0, 0, 0, 0, 0, 0},        {4, 4, 4, 4, 4, 0, 4},         // space !
    {10, 10, 0, 0, 0, 0, 0},      {10, 31, 10, 10, 10, 31, 10},  // " #
    {4, 15, 20, 14, 5, 30, 4},    {24, 25, 2, 4, 8, 19, 3},      // $ %
    {12, 18, 20, 8, 21, 18, 13},  {4, 4, 0, 0, 0, 0, 0},         // & '
    {2, 4, 8, 8, 8, 4, 2},        {8, 4, 2, 2, 2, 4, 8},         // ( )
    {0, 4, 21, 14, 21, 4, 0},     {0, 4, 4, 31, 4, 4, 0},        // * +
    {0, 0, 0, 0, 12, 4, 8},       {0, 0, 0, 31, 0, 0, 0},        // , -
    {0, 0, 0, 0, 0, 12, 12},      {0, 1, 2, 4, 8, 16, 0},        // . /
    {14, 17, 19, 21, 25, 17, 14}, {4, 12, 4, 4, 4, 4, 14},       // 0 1
    {14, 17, 1, 2, 4, 8, 31},     {31, 2, 4, 2, 1, 17, 14},      // 2 3
    {2, 6, 10, 18, 31, 2, 2},     {31, 16, 30, 1, 1, 17, 14},    // 4 5
    {6, 8, 16, 30, 17, 17, 14},   {31, 1, 2, 4, 8, 8, 8},        // 6 7
    {14, 17, 17, 14, 17, 17, 14}, {14, 17, 17, 15, 1, 2, 12},    // 8 9
    {0, 12, 12, 0, 12, 12, 0},    {0, 12, 12, 0, 12, 4, 8},      // : ;
    {2, 4, 8, 16, 8, 4, 2},       {0, 0, 31, 0, 31, 0, 0},       // < =
    {8, 4, 2, 1, 2, 4, 8},        {14, 17, 1, 2, 4, 0, 4},       // > ?
    {14, 17, 1, 13, 21, 21, 14},  {14, 17, 17, 31, 17, 17, 17},  // @ A
    {30, 17, 17, 30, 17, 17, 30}, {14, 17, 16, 16, 16, 17, 14},  // B C
    {28, 18, 17, 17, 17, 18, 28}, {31, 16, 16, 30, 16, 16, 31},  // D E
    {31, 16, 16, 30, 16, 16, 16}, {14, 17, 16, 23, 17, 17, 15},  // F G
    {17, 17, 17, 31, 17, 17, 17}, {14, 4, 4, 4, 4, 4, 14},       // H I
    {7, 2, 2, 2, 2, 18, 12},      {17, 18, 20, 24, 20, 18, 17},  // J K
    {16, 16, 16, 16, 16, 16, 31}, {17, 27, 21, 21, 17, 17, 17},  // L M
    {17, 17, 25, 21, 19, 17, 17}, {14, 17, 17, 17, 17, 17, 14},  // N O
    {30, 17, 17, 30, 16, 16, 16}, {14, 17, 17, 17, 21, 18, 13},  // P Q
    {30, 17, 17, 30, 20, 18, 17}, {15, 16, 16, 14, 1, 1, 30},    // R S
    {31, 4, 4, 4, 4, 4, 4},       {17, 17, 17, 17, 17, 17, 14},  // T U
    {17, 17, 17, 17, 17, 10, 4},  {17, 17, 17, 21, 21, 21, 10},  // V W
    {17, 17, 10, 4, 10, 17, 17},  {17, 17, 17, 10, 4, 4, 4},     // X Y
    {31, 1, 2, 4, 8, 16, 31},     {14, 8, 8, 8, 8, 8, 14},       // Z [
    {0, 16, 8, 4, 2, 1, 0},       {14, 2, 2, 2, 2, 2, 14},       // \ ]
    {4, 10, 17, 0, 0, 0, 0},      {0, 0, 0, 0, 0, 0, 31},        // ^ _
    {8, 4, 0, 0, 0, 0, 0},        {0, 0, 14, 1, 15, 17, 15},     // ` a
    {16, 16, 22, 25, 17, 17, 30}, {0, 0, 14, 16, 16, 17, 14},    // b c
    {1, 1, 13, 19, 17, 17, 15},   {0, 0, 14, 17, 31, 16, 14},    // d e
    {6, 9, 8, 28, 8, 8, 8},       {0, 15, 17, 17, 15, 1, 14},    // f g
    {16, 16, 22, 25, 17, 17, 17}, {4, 0, 12, 4, 4, 4, 14},       // h i
    {2, 0, 6, 2, 2, 18, 12},      {16, 16, 18, 20, 24, 20, 18},  // j k
    {12, 4, 4, 4, 4, 4, 14},      {0, 0, 26, 21, 21, 17, 17},    // l m
    {0, 0, 22, 25, 17, 17, 17},   {0, 0, 14, 17, 17, 17, 14},    // n o
    {0, 0, 30, 17, 30, 16, 16},   {0, 0, 13, 19, 15, 1, 1},      // p q
    {0, 0, 22, 25, 16, 16, 16},   {0, 0, 14, 16, 14, 1, 30},     // r s
    {8, 8, 28, 8, 8, 9, 6},       {0, 0, 17, 17, 17, 19, 13},    // t u
    {0, 0, 17, 17, 17, 10, 4},    {0, 0, 17, 17, 21, 21, 10},    // v w
    {0, 0, 17, 10, 4, 10, 17},    {0, 0, 17, 17, 15, 1, 14},     // x y
    {0, 0, 31, 2, 4, 8, 31},      {2, 4, 4, 8, 4, 4, 2},         // z {
    {4, 4, 4, 4, 4, 4, 4},        {8, 4, 4, 2, 4, 4, 8},         // | }
    {0, 0, 8, 21, 2, 0, 0},                                      // ~
};

}  // namespace

bool LoadPsfFont(const std::string& path, VgaFont& font) {
  const std::vector<uint8_t> data = ReadGzipOrPlain(path);
  uint32_t glyphStart = 0;
  uint32_t glyphBytes = 0;
  uint32_t glyphCount = 0;
  uint32_t width = 8;
  // Two-byte-signature header: data[3] is the bytes per glyph, bit 0 of data[2] selects 512 glyphs
  // instead of 256, and the width is always 8.
  if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
    glyphStart = 4;
    glyphBytes = data[3];
    glyphCount = (data[2] & 1) ? 512 : 256;
  } else if (data.size() >= 32 && Le32(data.data()) == 0x864AB572u) {
    glyphStart = Le32(&data[8]);
    glyphCount = Le32(&data[16]);
    glyphBytes = Le32(&data[20]);
    width = Le32(&data[28]);
    if (Le32(&data[24]) != 16) return false;
  } else {
    return false;
  }
  // Only one byte per row across 16 rows fits VgaFont's layout; fonts with fewer than 256 glyphs
  // are refused, and in a 512-glyph font only the first 256 are kept.
  if (width != 8 || glyphBytes != 16 || glyphCount < 256) return false;
  // The sum is taken in 64 bits so that a huge glyph offset cannot wrap around and pass the check.
  if (data.size() < static_cast<uint64_t>(glyphStart) + 256u * 16u) return false;
  // Copies 256 * 16 = 4096 bytes. Because every rejection returns before this line, a failed load
  // never changes the font.
  std::memcpy(font.rows.data(), &data[glyphStart], font.rows.size());
  font.source = path;
  return true;
}

// Table entry c is character 32 + c. Shifting a row left by two moves the table's left dot (bit 4)
// to bit 6, one dot in from the cell's left edge: the 'I' row value 14 (01110) becomes 0x38.
// Characters outside the table stay blank.
VgaFont BuiltinVgaFont() {
  VgaFont font;
  for (uint32_t c = 0; c < 95; ++c) {
    for (uint32_t r = 0; r < 7; ++r) {
      // Centred in the 8 x 16 cell: columns 1..5, rows 4..10 (descenders stay in the box).
      font.rows[(32 + c) * 16 + 4 + r] = static_cast<uint8_t>(kSmallGlyphs[c][r] << 2);
    }
  }
  font.source = "built-in";
  return font;
}

VgaFont LoadVgaFont() {
  static const char* const kCandidates[] = {
      "/usr/share/consolefonts/Lat15-VGA16.psf.gz",
      "/usr/share/consolefonts/Uni2-VGA16.psf.gz",
      "/usr/share/kbd/consolefonts/default8x16.psfu.gz",
  };
  VgaFont font;
  // The candidates are tried in order and the first that loads wins; font is still default when a
  // candidate fails, since LoadPsfFont leaves it untouched.
  for (const char* path : kCandidates) {
    if (LoadPsfFont(path, font)) return font;
  }
  return BuiltinVgaFont();
}

}  // namespace pc
