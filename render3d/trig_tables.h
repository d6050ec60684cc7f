// The system's sine and cosine tables: 1024 angle steps per full turn.
// The renderer turns its matrix and light with the 8.8 pair; the relief
// scene moves its light with the 16.16 pair.
#pragma once

#include <array>
#include <cstdint>

namespace velmora {

inline constexpr int kAngleSteps = 1024;

// 256 stands for 1.0; rounded to nearest, except SinTab8[916] = -158.
extern const std::array<int16_t, 1024> SinTab8;
extern const std::array<int16_t, 1024> CosTab8;

// 65,536 stands for 1.0; truncated towards zero. Entry 1024 repeats entry 0.
extern const std::array<int32_t, 1025> SinTab16;
extern const std::array<int32_t, 1025> CosTab16;

}  // namespace velmora
