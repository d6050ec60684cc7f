/*
 * The constructors check only a minimum length, so every later read of a header field or palette
 * at a fixed offset stays inside the span. Fields are decoded on each call, not stored.
 */
#include "services/pictures.h"

#include <algorithm>
#include <stdexcept>

namespace velmora {

namespace {
// Low byte first: the bytes 40h 01h give 320.
uint16_t LittleEndian16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}
}  // namespace

RixImage::RixImage(std::span<const uint8_t> bytes) : bytes_(bytes) {
  if (bytes.size() < kRixPixelsStart) {
    throw std::length_error("RixImage needs at least 778 bytes");
  }
}

// This compares the first four bytes, which the 778-byte minimum guarantees are there.
bool RixImage::HasMagic() const {
  return std::equal(kRixMagic.begin(), kRixMagic.end(), bytes_.begin());
}
uint16_t RixImage::width() const { return LittleEndian16(bytes_, 4); }
uint16_t RixImage::height() const { return LittleEndian16(bytes_, 6); }

RawImage::RawImage(std::span<const uint8_t> bytes) : bytes_(bytes) {
  if (bytes.size() < kRawImageBytes) {
    throw std::length_error("RawImage needs 64,767 bytes");
  }
}

}  // namespace velmora
