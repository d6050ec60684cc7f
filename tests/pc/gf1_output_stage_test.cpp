#include "pc/gf1_output_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "pc/gf1_mix_run.h"
#include "pc/simd_choice.h"
#include "support/each_simd_cap.h"

namespace pc {
namespace {

// The stage's rule in 64-bit integers, rounding half up by the arithmetic shift.
int32_t Staged(int64_t same, int64_t other, int32_t self, int32_t opposite) {
  return static_cast<int32_t>((same * self + other * opposite + 32768) >> 16);
}

// The stage's frames as the mixer makes them: the one-pass stage, clip and
// clear for whole vectors, then the frame-by-frame stage and the clip for the
// rest. Checks that the one pass left the sums it did cleared.
std::vector<int16_t> StagedFrames(const Gf1OutputStage& stage, std::vector<int32_t> left,
                                  std::vector<int32_t> right) {
  const auto frames = static_cast<uint32_t>(left.size());
  std::vector<int16_t> stereo(2 * frames, 0);
  const uint32_t done =
      Gf1StageClipAndClearWide(stage, left.data(), right.data(), stereo.data(), frames);
  EXPECT_LE(done, frames);
  if (SimdWide() && frames >= 16) {
    EXPECT_GT(done, 0u) << "the wide form did no frames";
  }
  for (uint32_t i = 0; i < done; ++i) {
    EXPECT_EQ(left[i], 0) << "frame " << i << " not cleared";
    EXPECT_EQ(right[i], 0) << "frame " << i << " not cleared";
  }
  Gf1ApplyStage(stage, left.data() + done, right.data() + done, frames - done);
  Gf1ClipSums(left.data() + done, right.data() + done, stereo.data() + 2 * done, frames - done);
  return stereo;
}

// Every instruction-set cap gives the stage's own numbers, clipped, for the
// stages velmora-mod's gain and width can make and for sums at the ends of
// their range (the quietest stage keeps those inside the clip), in lengths
// around a vector's and one that leaves a tail after the last whole vector.
TEST(Gf1OutputStage, EveryTargetGivesTheIntegerRule) {
  struct StageCase {
    double gainDb;
    double separation;
  };
  const StageCase stages[] = {{-60, 0}, {-11.5, 0.7}, {-6, 1}, {0, 0.3},
                              {3, 0.7}, {24, 1},      {24, 0}};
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
      for (const std::size_t frames :
           {std::size_t{1}, std::size_t{7}, std::size_t{16}, std::size_t{17}, left.size()}) {
        const std::vector<int32_t> l(left.begin(), left.begin() + static_cast<long>(frames));
        const std::vector<int32_t> r(right.begin(), right.begin() + static_cast<long>(frames));
        const std::vector<int16_t> stereo = StagedFrames(stage, l, r);
        for (std::size_t i = 0; i < frames; ++i) {
          ASSERT_EQ(stereo[2 * i],
                    std::clamp(Staged(stage.same, stage.other, l[i], r[i]), -32768, 32767))
              << c.gainDb << " dB, width " << c.separation << ", frame " << i << " of " << frames;
          ASSERT_EQ(stereo[2 * i + 1],
                    std::clamp(Staged(stage.same, stage.other, r[i], l[i]), -32768, 32767))
              << c.gainDb << " dB, width " << c.separation << ", frame " << i << " of " << frames;
        }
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
    std::vector<int16_t> stereo(2 * l.size());
    EXPECT_EQ(Gf1StageClipAndClearWide(stage, l.data(), r.data(), stereo.data(),
                                       static_cast<uint32_t>(l.size())),
              0u);
    Gf1ApplyStage(stage, l.data(), r.data(), static_cast<uint32_t>(l.size()));
    for (std::size_t i = 0; i < l.size(); ++i) {
      EXPECT_EQ(l[i], Staged(stage.same, stage.other, l0[i], r0[i])) << i;
      EXPECT_EQ(r[i], Staged(stage.same, stage.other, r0[i], l0[i])) << i;
    }
  });
}

}  // namespace
}  // namespace pc
