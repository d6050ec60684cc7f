// The character generator of text mode: 256 glyphs of 8 x 16 dots. A console
// font from the system is loaded when there is one; a small one is built in.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pc {

struct VgaFont {
  std::array<uint8_t, 256 * 16> rows{};  // glyph g, row r at 16 * g + r; bit 7 is the left dot
  std::string source;                    // where it came from
};

// Reads a PSF (version 1 or 2, optionally gzip-compressed) font of 8 x 16
// glyphs. Returns false, and leaves the font alone, if the file is not one.
[[nodiscard]] bool LoadPsfFont(const std::string& path, VgaFont& font);
// The first system console font found, or the built-in one.
[[nodiscard]] VgaFont LoadVgaFont();
VgaFont BuiltinVgaFont();

}  // namespace pc
