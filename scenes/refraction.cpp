#include "scenes/refraction.h"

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
  const auto rows = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(dy) * kWaterWidth));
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

void Refract(HeightGrid h, const uint8_t* renderTarget, uint8_t* output) {
  for (uint32_t k = 0; k < kRefractedPixels; ++k) {
    output[k] = renderTarget[RefractionSource(k, RefractionOffset(h, k))];
  }
}

}  // namespace velmora
