// The project's own 5x7 capital letters, digits and a little punctuation,
// for the titles and credits painted into the pictures.
#pragma once

#include <string_view>

#include "default_show/indexed_picture.h"

namespace velmora::tools {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;

// Whether pixel (column, row) of the glyph for `c` is set; unknown characters are blank.
bool GlyphPixel(char c, int column, int row);

// Width in pixels of `text` drawn at `scale` (one blank column between glyphs).
int TextWidth(std::string_view text, int scale);

// Any visitor(x, y) for every picture pixel that the text covers, top-left at (x, y).
template <typename Visit>
void ForEachTextPixel(std::string_view text, int x, int y, int scale, Visit visit) {
  for (char c : text) {
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int column = 0; column < kGlyphWidth; ++column) {
        if (!GlyphPixel(c, column, row)) continue;
        for (int sy = 0; sy < scale; ++sy) {
          for (int sx = 0; sx < scale; ++sx) visit(x + column * scale + sx, y + row * scale + sy);
        }
      }
    }
    x += (kGlyphWidth + 1) * scale;
  }
}

// Text in one colour, with an optional drop shadow one scale step down-right.
void DrawText(IndexedPicture& picture, std::string_view text, int x, int y, int scale,
              uint8_t colour);
void DrawTextCentred(IndexedPicture& picture, std::string_view text, int y, int scale,
                     uint8_t colour, int shadowColour = -1);

}  // namespace velmora::tools
