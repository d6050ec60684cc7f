/*
 * Tests conversion between six-bit DAC colour values and eight-bit values. DacTo8Bit widens 0 to
 * 63 onto 0 to 255, rounding to the nearest value and ignoring bits above the low six. DacFrom8Bit
 * narrows back to the nearest DAC value, and every DAC value survives the round trip.
 */
#include "base/dac_colour.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(DacColour, EndsMapToEndsAndEveryValueNarrowsBack) {
  EXPECT_EQ(base::DacTo8Bit(0), 0);
  EXPECT_EQ(base::DacTo8Bit(63), 255);
  EXPECT_EQ(base::DacTo8Bit(32), 130);  // rounded to nearest: 32 * 255 / 63 = 129.52
  for (uint8_t v = 0; v < 64; ++v) {
    // Narrowing inverts widening for all 64 DAC values.
    EXPECT_EQ(base::DacFrom8Bit(base::DacTo8Bit(v)), v) << int{v};
    if (v > 0) {
      // Widening is strictly increasing, so no two DAC values share an 8-bit value.
      EXPECT_GT(base::DacTo8Bit(v), base::DacTo8Bit(static_cast<uint8_t>(v - 1)));
    }
  }
}

TEST(DacColour, OnlyTheLowSixBitsCountAsOnTheDac) {
  // 64 keeps none of its low six bits, so it behaves as 0. 0xFF keeps 63.
  EXPECT_EQ(base::DacTo8Bit(64), base::DacTo8Bit(0));
  EXPECT_EQ(base::DacTo8Bit(0xFF), base::DacTo8Bit(63));
}

TEST(DacColour, EightBitValuesGoToTheNearestDacValue) {
  EXPECT_EQ(base::DacFrom8Bit(255), 63);
  EXPECT_EQ(base::DacFrom8Bit(2), 0);  // 0.49
  EXPECT_EQ(base::DacFrom8Bit(3), 1);  // 0.74
}

}  // namespace
