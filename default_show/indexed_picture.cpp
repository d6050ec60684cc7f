/*
 * Fills palettes colour by colour or as rounded linear ramps, gives each picture a zeroed pixel
 * buffer, and lays a finished picture out as bytes. The RIX layout is magic, little-endian width
 * and height, type and storage bytes, palette, then pixels. The RawImage layout accepts only
 * 320x200 and puts pixels before the palette.
 */
#include "default_show/indexed_picture.h"

#include <algorithm>
#include <stdexcept>

#include "services/pictures.h"

namespace velmora::tools {

void SetColour(Palette& palette, int index, Rgb colour) {
  // Each colour takes three consecutive bytes, so index i fills bytes 3i..3i+2 of the 768; callers
  // keep index within 0..255.
  const auto at = static_cast<size_t>(index) * 3;
  palette[at] = colour.r;
  palette[at + 1] = colour.g;
  palette[at + 2] = colour.b;
}

namespace {
// Adding steps/2 before the integer division rounds to nearest. Example: a = 0, b = 63, steps 2,
// step 1 gives (63 + 1) / 2 = 32.
uint8_t Blend(uint8_t a, uint8_t b, int step, int steps) {
  return static_cast<uint8_t>((a * (steps - step) + b * step + steps / 2) / steps);
}
}  // namespace

void SetRamp(Palette& palette, int first, int last, Rgb from, Rgb to) {
  const int steps = last - first;
  for (int i = first; i <= last; ++i) {
    // When first == last, Blend would divide by zero, so the one colour takes `from`; when last <
    // first, the loop writes nothing.
    if (steps == 0) {
      SetColour(palette, i, from);
      continue;
    }
    const int s = i - first;
    SetColour(palette, i,
              {Blend(from.r, to.r, s, steps), Blend(from.g, to.g, s, steps),
               Blend(from.b, to.b, s, steps)});
  }
}

IndexedPicture::IndexedPicture(int w, int h)
    : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}

std::vector<uint8_t> EncodeRixImage(const IndexedPicture& picture) {
  std::vector<uint8_t> bytes(kRixMagic.begin(), kRixMagic.end());
  const auto w = static_cast<uint16_t>(picture.width);
  const auto h = static_cast<uint16_t>(picture.height);
  bytes.push_back(static_cast<uint8_t>(w & 0xFFu));
  bytes.push_back(static_cast<uint8_t>(w >> 8));
  bytes.push_back(static_cast<uint8_t>(h & 0xFFu));
  bytes.push_back(static_cast<uint8_t>(h >> 8));
  bytes.push_back(kRixPaletteType);
  bytes.push_back(kRixStoragePlain);
  bytes.insert(bytes.end(), picture.palette.begin(), picture.palette.end());
  bytes.insert(bytes.end(), picture.pixels.begin(), picture.pixels.end());
  return bytes;
}

std::vector<uint8_t> EncodeRawImage(const IndexedPicture& picture) {
  if (picture.width != 320 || picture.height != 200) {
    throw std::invalid_argument("a RawImage is 320x200");
  }
  std::vector<uint8_t> bytes(kRawImageBytes);
  std::copy_n(picture.pixels.begin(), kRawPixelsStored, bytes.begin());
  std::copy_n(picture.palette.begin(), kPaletteBytes, bytes.begin() + kRawPixelsStored);
  return bytes;
}

}  // namespace velmora::tools
