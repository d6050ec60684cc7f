// The output stage (gf1_output_stage.h); its wide form, which also clips and
// clears the sums, is compiled for each target through hwy/foreach_target.h.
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
uint32_t StageClipClearWide(int64_t, int64_t, int32_t*, int32_t*, int16_t*, uint32_t) { return 0; }
#else
// The stage in doubles, then the clip and the clearing of the sums as the
// mixer's clip does them (gf1_mix_run.cpp), a vector of sums at a time, the
// staged sums never stored. With the factors WideFormExact lets through,
// every product and sum is a whole number of 65,536ths below 2^42, held
// exactly (the factors come already divided by 65,536, which only moves
// their exponent), so the floor of the sum is what the 64-bit shift gives.
// Returns the frames it did.
uint32_t StageClipClearWide(int64_t same, int64_t other, int32_t* left, int32_t* right,
                            int16_t* stereo, uint32_t frames) {
  const hn::ScalableTag<int32_t> di32;
  const hn::Half<decltype(di32)> dh32;
  const hn::Rebind<double, decltype(dh32)> dd;
  const hn::Repartition<int16_t, decltype(di32)> di16;
  const auto lanes = static_cast<uint32_t>(hn::Lanes(di32));
  const double unity = static_cast<double>(kGf1StageUnity);
  const auto s = hn::Set(dd, static_cast<double>(same) / unity);
  const auto o = hn::Set(dd, static_cast<double>(other) / unity);
  const auto half = hn::Set(dd, 0.5);
  // One side of half the lanes: this side `self`, the other `opposite`.
  const auto staged = [&](auto self, auto opposite) {
    return hn::DemoteTo(dh32,
                        hn::Floor(hn::MulAdd(s, hn::PromoteTo(dd, self),
                                             hn::MulAdd(o, hn::PromoteTo(dd, opposite), half))));
  };
  uint32_t i = 0;
  for (; i + lanes <= frames; i += lanes) {
    const auto l = hn::LoadU(di32, left + i);
    const auto r = hn::LoadU(di32, right + i);
    const auto lLow = hn::LowerHalf(dh32, l);
    const auto rLow = hn::LowerHalf(dh32, r);
    const auto lHigh = hn::UpperHalf(dh32, l);
    const auto rHigh = hn::UpperHalf(dh32, r);
    const auto outLeft = hn::Combine(di32, staged(lHigh, rHigh), staged(lLow, rLow));
    const auto outRight = hn::Combine(di32, staged(rHigh, lHigh), staged(rLow, lLow));
    // Interleaving and narrowing both work block by block, so their orders cancel.
    const auto pairs = hn::ReorderDemote2To(di16, hn::InterleaveLower(di32, outLeft, outRight),
                                            hn::InterleaveUpper(di32, outLeft, outRight));
    hn::StoreU(pairs, di16, stereo + 2 * i);
    hn::StoreU(hn::Zero(di32), di32, left + i);
    hn::StoreU(hn::Zero(di32), di32, right + i);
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
VELMORA_EXPORT(StageClipClearWide);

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
  for (uint32_t i = 0; i < frames; ++i) {
    const int64_t l = left[i];
    const int64_t r = right[i];
    // The sums are at most 32 voices of 2^15: the products stay far inside 64 bits.
    left[i] = static_cast<int32_t>((stage.same * l + stage.other * r + kRound) >> kShift);
    right[i] = static_cast<int32_t>((stage.same * r + stage.other * l + kRound) >> kShift);
  }
}

uint32_t Gf1StageClipAndClearWide(const Gf1OutputStage& stage, int32_t* left, int32_t* right,
                                  int16_t* stereo, uint32_t frames) {
#if VELMORA_SIMD
  if (WideFormExact(stage)) {
    return VELMORA_DISPATCH(StageClipClearWide)(stage.same, stage.other, left, right, stereo,
                                                frames);
  }
#else
  (void)stage, (void)left, (void)right, (void)stereo, (void)frames;
#endif
  return 0;
}

}  // namespace pc
#endif
