#include "pc/gf1_output_stage.h"

#include <cmath>

namespace pc {

Gf1OutputStage Gf1StageFor(double gainDb, double separation) {
  const double gain = std::pow(10.0, gainDb / 20.0);
  const double unity = static_cast<double>(kGf1StageUnity);
  return {std::llround(unity * gain * (1.0 + separation) / 2.0),
          std::llround(unity * gain * (1.0 - separation) / 2.0)};
}

void Gf1ApplyStage(const Gf1OutputStage& stage, int32_t* left, int32_t* right, uint32_t frames) {
  constexpr int64_t kRound = kGf1StageUnity / 2;
  constexpr int kShift = 16;
  for (uint32_t i = 0; i < frames; ++i) {
    const int64_t l = left[i];
    const int64_t r = right[i];
    // The sums are at most 32 voices of 2^15: the products stay far inside 64 bits.
    left[i] = static_cast<int32_t>((stage.same * l + stage.other * r + kRound) >> kShift);
    right[i] = static_cast<int32_t>((stage.same * r + stage.other * l + kRound) >> kShift);
  }
}

}  // namespace pc
