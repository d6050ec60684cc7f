// The output stage (gf1_output_stage.h); its loop also has a wide form,
// compiled for each target through hwy/foreach_target.h.
#include "pc/gf1_output_stage.h"

#include <cmath>

#include "pc/simd_choice.h"

#if VELMORA_SIMD
#include "pc/simd_highway.h"
// The targets chosen before Highway's headers; foreach_target.h before highway.h.
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pc/gf1_output_stage.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>
// clang-format on

HWY_BEFORE_NAMESPACE();
namespace pc {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_EMU128 || HWY_TARGET == HWY_SCALAR || !HWY_HAVE_FLOAT64
uint32_t ApplyStageWide(int64_t, int64_t, int32_t*, int32_t*, uint32_t) { return 0; }
#else
// In doubles: with the factors Gf1ApplyStage lets through, every product and
// sum is a whole number of 65,536ths below 2^42, held exactly (the factors
// come already divided by 65,536, which only moves their exponent), so the
// floor of the sum is what the 64-bit shift gives. Returns the frames it did.
uint32_t ApplyStageWide(int64_t same, int64_t other, int32_t* left, int32_t* right,
                        uint32_t frames) {
  const hn::ScalableTag<double> dd;
  const hn::Rebind<int32_t, decltype(dd)> di;
  const auto lanes = static_cast<uint32_t>(hn::Lanes(dd));
  const double unity = static_cast<double>(kGf1StageUnity);
  const auto s = hn::Set(dd, static_cast<double>(same) / unity);
  const auto o = hn::Set(dd, static_cast<double>(other) / unity);
  const auto half = hn::Set(dd, 0.5);
  uint32_t i = 0;
  for (; i + lanes <= frames; i += lanes) {
    const auto l = hn::PromoteTo(dd, hn::LoadU(di, left + i));
    const auto r = hn::PromoteTo(dd, hn::LoadU(di, right + i));
    const auto outLeft = hn::Floor(hn::MulAdd(s, l, hn::MulAdd(o, r, half)));
    const auto outRight = hn::Floor(hn::MulAdd(s, r, hn::MulAdd(o, l, half)));
    hn::StoreU(hn::DemoteTo(di, outLeft), di, left + i);
    hn::StoreU(hn::DemoteTo(di, outRight), di, right + i);
  }
  return i;
}
#endif

}  // namespace HWY_NAMESPACE
}  // namespace pc
HWY_AFTER_NAMESPACE();
#endif  // VELMORA_SIMD

#if !VELMORA_SIMD || HWY_ONCE
#if VELMORA_SIMD
#include "pc/simd_dispatch.h"
#endif

namespace pc {
namespace {

#if VELMORA_SIMD
VELMORA_EXPORT(ApplyStageWide);

// Factors up to 2^20 each (a gain of +24 dB is below 2^20): the sums, at most
// 32 voices of 2^15, then give products and results the wide form holds exactly
// and that fit 32 bits.
bool WideFormExact(const Gf1OutputStage& stage) {
  constexpr int64_t kLimit = int64_t{1} << 20;
  return stage.same >= -kLimit && stage.same <= kLimit && stage.other >= -kLimit &&
         stage.other <= kLimit;
}
#endif

}  // namespace

Gf1OutputStage Gf1StageFor(double gainDb, double separation) {
  const double gain = std::pow(10.0, gainDb / 20.0);
  const double unity = static_cast<double>(kGf1StageUnity);
  return {std::llround(unity * gain * (1.0 + separation) / 2.0),
          std::llround(unity * gain * (1.0 - separation) / 2.0)};
}

void Gf1ApplyStage(const Gf1OutputStage& stage, int32_t* left, int32_t* right, uint32_t frames) {
  constexpr int64_t kRound = kGf1StageUnity / 2;
  constexpr int kShift = 16;
  uint32_t i = 0;
#if VELMORA_SIMD
  if (WideFormExact(stage)) {
    i = VELMORA_DISPATCH(ApplyStageWide)(stage.same, stage.other, left, right, frames);
  }
#endif
  for (; i < frames; ++i) {
    const int64_t l = left[i];
    const int64_t r = right[i];
    // The sums are at most 32 voices of 2^15: the products stay far inside 64 bits.
    left[i] = static_cast<int32_t>((stage.same * l + stage.other * r + kRound) >> kShift);
    right[i] = static_cast<int32_t>((stage.same * r + stage.other * l + kRound) >> kShift);
  }
}

}  // namespace pc
#endif
