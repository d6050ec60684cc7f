// The VGA DAC's colour components are 6 bits (0..63); image files and the
// screen take 8. One rule each way, so that an 8-bit file made from a palette
// narrows back to the very same DAC values.
#pragma once

#include <cstdint>

namespace base {

// 0 -> 0 and 63 -> 255, rounded to the nearest 8-bit step. Only the low
// 6 bits count, as on the DAC itself.
inline constexpr uint8_t DacTo8Bit(uint8_t dac) {
  return static_cast<uint8_t>((uint32_t{dac} % 64u * 255u + 31u) / 63u);
}

// The nearest DAC value to an 8-bit component; undoes DacTo8Bit exactly.
inline constexpr uint8_t DacFrom8Bit(uint8_t eight) {
  return static_cast<uint8_t>((uint32_t{eight} * 63u + 127u) / 255u);
}

}  // namespace base
