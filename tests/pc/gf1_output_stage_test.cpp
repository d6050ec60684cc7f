#include "pc/gf1_output_stage.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/each_simd_cap.h"

namespace pc {
namespace {

// The stage's rule in 64-bit integers, rounding half up by the arithmetic shift.
int32_t Staged(int64_t same, int64_t other, int32_t self, int32_t opposite) {
  return static_cast<int32_t>((same * self + other * opposite + 32768) >> 16);
}

// Every instruction-set cap gives the stage's own numbers, for the stages
// velmora-mod's gain and width can make and for sums at the ends of their
// range, a length that leaves a tail after the last whole vector included.
TEST(Gf1OutputStage, EveryTargetGivesTheIntegerRule) {
  struct StageCase {
    double gainDb;
    double separation;
  };
  const StageCase stages[] = {{-60, 0}, {-11.5, 0.7}, {-6, 1}, {0, 0.3}, {24, 1}, {24, 0}};
  std::mt19937 random(11);
  constexpr int32_t kEnd = 1 << 20;  // 32 voices of 2^15
  std::vector<int32_t> left(1001);
  std::vector<int32_t> right(left.size());
  for (std::size_t i = 0; i < left.size(); ++i) {
    left[i] = static_cast<int32_t>(random() % (2u * kEnd + 1)) - kEnd;
    right[i] = static_cast<int32_t>(random() % (2u * kEnd + 1)) - kEnd;
  }
  left[0] = kEnd, right[0] = -kEnd;
  left[1] = -kEnd, right[1] = -kEnd;
  left[2] = -32768, right[2] = 32767;  // halves that round
  ForEachSimdCap([&] {
    for (const StageCase& c : stages) {
      const Gf1OutputStage stage = Gf1StageFor(c.gainDb, c.separation);
      auto l = left;
      auto r = right;
      Gf1ApplyStage(stage, l.data(), r.data(), static_cast<uint32_t>(l.size()));
      for (std::size_t i = 0; i < l.size(); ++i) {
        ASSERT_EQ(l[i], Staged(stage.same, stage.other, left[i], right[i]))
            << c.gainDb << " dB, width " << c.separation << ", frame " << i;
        ASSERT_EQ(r[i], Staged(stage.same, stage.other, right[i], left[i]))
            << c.gainDb << " dB, width " << c.separation << ", frame " << i;
      }
    }
  });
}

// Factors beyond what the wide form holds exactly take the frame-by-frame rule.
TEST(Gf1OutputStage, LargeFactorsKeepTheIntegerRule) {
  const Gf1OutputStage stage{int64_t{3} << 30, -(int64_t{1} << 29)};
  ForEachSimdCap([&] {
    std::vector<int32_t> l{1 << 20, -(1 << 20), 12345, -7};
    std::vector<int32_t> r{-(1 << 20), 1 << 20, -54321, 9};
    const auto l0 = l;
    const auto r0 = r;
    Gf1ApplyStage(stage, l.data(), r.data(), static_cast<uint32_t>(l.size()));
    for (std::size_t i = 0; i < l.size(); ++i) {
      EXPECT_EQ(l[i], Staged(stage.same, stage.other, l0[i], r0[i])) << i;
      EXPECT_EQ(r[i], Staged(stage.same, stage.other, r0[i], l0[i])) << i;
    }
  });
}

}  // namespace
}  // namespace pc
