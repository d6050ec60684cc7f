#include "scenes/refraction.h"

#include <array>

namespace velmora {
namespace {

constexpr int32_t kRow = static_cast<int32_t>(kWaterWidth);
constexpr int32_t kLastRowStart = static_cast<int32_t>(kRenderTargetPixels) - kRow;

}  // namespace

int32_t RefractionOffset(HeightGrid h, uint32_t k) {
  const uint32_t j = k + kWaterWidth;  // the height one row lower
  const int16_t dx = Sar16(Sub16(h.At(j + 1), h.At(j - 1)), 3);
  const int16_t dy = Sar16(Sub16(h.At(j + kWaterWidth), h.At(j - kWaterWidth)), 3);
  // dy x 320 keeps only its low 16 bits, read as signed.
  const auto rows =
      static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(dy) * kWaterWidth));
  return int32_t{rows} + int32_t{dx};
}

uint32_t RefractionSource(uint32_t k, int32_t d) {
  const int32_t p = static_cast<int32_t>(k) + d;
  if (p < 0) return static_cast<uint32_t>(((p % kRow) + kRow) % kRow);
  if (p >= static_cast<int32_t>(kRenderTargetPixels)) {
    return static_cast<uint32_t>(kLastRowStart + p % kRow);
  }
  return static_cast<uint32_t>(p);
}

// A row at a time: the displacements first (vector arithmetic), then the
// look-ups, with the clamping rule only for sources outside the frame.
void Refract(HeightGrid h, const uint8_t* renderTarget, uint8_t* output) {
  std::array<int32_t, kWaterWidth> offsets{};
  for (uint32_t k0 = 0; k0 < kRefractedPixels; k0 += kWaterWidth) {
    for (uint32_t x = 0; x < kWaterWidth; ++x) offsets[x] = RefractionOffset(h, k0 + x);
    for (uint32_t x = 0; x < kWaterWidth; ++x) {
      const uint32_t k = k0 + x;
      const uint32_t p =
          k + static_cast<uint32_t>(offsets[x]);  // wraps below 0 to far above the frame
      output[k] = renderTarget[p < kRenderTargetPixels ? p : RefractionSource(k, offsets[x])];
    }
  }
}

}  // namespace velmora
