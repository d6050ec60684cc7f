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

// A row at a time: every pixel's source first (vector arithmetic, noting
// whether any falls outside the frame), the clamping rule only for a row
// where one does, then the look-ups alone.
void Refract(HeightGrid h, const uint8_t* renderTarget, uint8_t* output) {
  std::array<uint32_t, kWaterWidth> sources{};
  for (uint32_t k0 = 0; k0 < kRefractedPixels; k0 += kWaterWidth) {
    uint32_t outside = 0;
    for (uint32_t x = 0; x < kWaterWidth; ++x) {
      // Wraps below 0 to far above the frame.
      const uint32_t p = k0 + x + static_cast<uint32_t>(RefractionOffset(h, k0 + x));
      sources[x] = p;
      outside |= p >= kRenderTargetPixels ? 1u : 0u;
    }
    if (outside != 0) {
      for (uint32_t x = 0; x < kWaterWidth; ++x) {
        const uint32_t k = k0 + x;
        if (sources[x] >= kRenderTargetPixels) {
          sources[x] = RefractionSource(k, static_cast<int32_t>(sources[x] - k));
        }
      }
    }
    for (uint32_t x = 0; x < kWaterWidth; ++x) output[k0 + x] = renderTarget[sources[x]];
  }
}

}  // namespace velmora
