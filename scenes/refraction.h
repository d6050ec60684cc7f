// Scene three's look through the water: each output pixel takes the render
// target's pixel displaced by the slope of the water one row lower.
#pragma once

#include <cstdint>

#include "scenes/water_surface.h"

namespace velmora {

inline constexpr uint32_t kRefractedPixels = 63'360;  // output rows 0 to 197
inline constexpr uint32_t kRenderTargetPixels = 64'000;

// The displacement d of output pixel k over the heights h.
int32_t RefractionOffset(HeightGrid h, uint32_t k);

// The render-target index that output pixel k shows for displacement d.
// A source outside the frame is taken from the nearest row inside, in the
// same column (row 0 above the frame, row 199 below it).
uint32_t RefractionSource(uint32_t k, int32_t d);

// Writes output pixels 0 to 63,359; rows 198 and 199 are left as they are.
void Refract(HeightGrid h, const uint8_t* renderTarget, uint8_t* output);

}  // namespace velmora
