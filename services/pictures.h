// Views of the two picture layouts of the asset file over a span of bytes.
// The views copy nothing; they only say where palette, pixels and header
// fields lie. The span must outlive the view.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace velmora {

// A palette: red, green and blue of colours 0 to 255, 6-bit DAC values.
inline constexpr size_t kPaletteBytes = 768;
inline constexpr uint8_t kPaletteMaxValue = 63;

// Frame buffer and screen: 320x200 palette indices, row by row.
inline constexpr size_t kFrameWidth = 320;
inline constexpr size_t kFrameHeight = 200;
inline constexpr size_t kFramePixels = kFrameWidth * kFrameHeight;

inline constexpr std::array<uint8_t, 4> kRixMagic{'R', 'I', 'X', '3'};
inline constexpr uint8_t kRixPaletteType = 0xAF;
inline constexpr uint8_t kRixStoragePlain = 0;
inline constexpr size_t kRixHeaderBytes = 10;
inline constexpr size_t kRixPixelsStart = kRixHeaderBytes + kPaletteBytes;  // 778

constexpr size_t RixImageBytes(size_t width, size_t height) {
  return kRixPixelsStart + width * height;
}

// A RawImage stores one pixel fewer than a full frame: the last pixel, row
// 199 column 319, is not stored and the palette follows at once.
inline constexpr size_t kRawPixelsStored = kFramePixels - 1;                // 63,999
inline constexpr size_t kRawImageBytes = kRawPixelsStored + kPaletteBytes;  // 64,767

// "RIX3" header, 768-byte palette, width x height pixels.
class RixImage {
 public:
  // Throws std::length_error when the bytes cannot hold a header and a palette.
  explicit RixImage(std::span<const uint8_t> bytes);

  [[nodiscard]] bool HasMagic() const;
  [[nodiscard]] uint16_t width() const;
  [[nodiscard]] uint16_t height() const;
  [[nodiscard]] uint8_t paletteType() const { return bytes_[8]; }
  [[nodiscard]] uint8_t storageType() const { return bytes_[9]; }
  [[nodiscard]] std::span<const uint8_t> palette() const {
    return bytes_.subspan(kRixHeaderBytes, kPaletteBytes);
  }
  // Everything after the palette; width x height bytes in a well-formed picture.
  [[nodiscard]] std::span<const uint8_t> pixels() const { return bytes_.subspan(kRixPixelsStart); }

 private:
  std::span<const uint8_t> bytes_;
};

// 63,999 pixels of a 320x200 picture, then a 768-byte palette.
class RawImage {
 public:
  // Throws std::length_error when the bytes are shorter than a RawImage.
  explicit RawImage(std::span<const uint8_t> bytes);

  [[nodiscard]] std::span<const uint8_t> pixels() const { return bytes_.first(kRawPixelsStored); }
  [[nodiscard]] std::span<const uint8_t> palette() const {
    return bytes_.subspan(kRawPixelsStored, kPaletteBytes);
  }

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace velmora
