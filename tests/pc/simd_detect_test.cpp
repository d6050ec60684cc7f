// The CPU check behind the wide loops' dispatch finds what Highway's own
// check (libhwy, linked into this test alone) finds, for every target the
// loops are compiled for; and each VELMORA_CPU cap takes the target it names.
#include <gtest/gtest.h>

#include "pc/simd_choice.h"
#include "pc/simd_detect.h"

#if VELMORA_SIMD
// clang-format off
#include "pc/simd_highway.h"
#include <hwy/targets.h>
// clang-format on

namespace pc {
namespace {

TEST(SimdDetect, FindsWhatHighwayFinds) {
  constexpr int64_t kFallbacks = HWY_EMU128 | HWY_SCALAR;
  const int64_t ours = DetectSimdTargets() & HWY_TARGETS & ~kFallbacks;
  const int64_t highway = hwy::SupportedTargets() & HWY_TARGETS & ~kFallbacks;
  EXPECT_EQ(ours, highway) << "ours " << std::hex << ours << ", Highway's " << highway;
}

#if HWY_ARCH_X86
TEST(SimdDetect, EachCapTakesTheBestTargetBelowIt) {
  const int64_t found = DetectSimdTargets() & HWY_TARGETS;
  struct Case {
    SimdCap cap;
    int64_t allowed;  // the targets the cap leaves
  };
  const Case cases[] = {
      {SimdCap::kSse4, HWY_SSE4},
      {SimdCap::kAvx2, HWY_SSE4 | HWY_AVX2},
      {SimdCap::kAvx512, HWY_SSE4 | HWY_AVX2 | HWY_AVX3 | HWY_AVX3_DL},
  };
  const SimdCap before = CurrentSimdCap();
  SetSimdCap(SimdCap::kScalar);
  EXPECT_EQ(SimdTargetName(), "scalar");
  for (const Case& c : cases) {
    SetSimdCap(c.cap);
    const int64_t usable = found & c.allowed;
    const std::string expected = usable == 0 ? "scalar" : hwy::TargetName(usable & -usable);
    EXPECT_EQ(SimdTargetName(), expected) << SimdCapName(c.cap);
  }
  SetSimdCap(before);
}
#endif

}  // namespace
}  // namespace pc
#endif
