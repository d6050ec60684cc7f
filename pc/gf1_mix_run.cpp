// The wide forms of the mixer's loops, written once with Google Highway and
// compiled for each target (this file is included once per target through
// hwy/foreach_target.h); the frame-by-frame forms in gf1_mix_run.h are the
// reference they are held to.
#include "pc/gf1_mix_run.h"

#include "pc/simd_choice.h"

#if VELMORA_SIMD
#include "pc/simd_highway.h"
// The targets chosen before Highway's headers; foreach_target.h before highway.h.
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pc/gf1_mix_run.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>
// clang-format on

#include "pc/gf1_state.h"

HWY_BEFORE_NAMESPACE();
namespace pc {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_EMU128 || HWY_TARGET == HWY_SCALAR
// No wide instructions: the dispatch comes here when no wide target runs.
void MixRunWide(const Gf1MixRun& run, Gf1Sums sums, uint32_t frames) {
  Gf1MixRunFramesScalar(run, sums, frames);
}
void ClipSumsWide(const int32_t* left, const int32_t* right, int16_t* stereo, uint32_t frames) {
  Gf1ClipSumsScalar(left, right, stereo, frames);
}
void ClipAndClearSumsWide(int32_t* left, int32_t* right, int16_t* stereo, uint32_t frames) {
  Gf1ClipAndClearSumsScalar(left, right, stereo, frames);
}
#else

using D32 = hn::ScalableTag<uint32_t>;
using DI32 = hn::RebindToSigned<D32>;
using DU16 = hn::Repartition<uint16_t, D32>;
using DI16 = hn::Repartition<int16_t, D32>;
using DU8 = hn::Repartition<uint8_t, D32>;
using V32 = hn::Vec<D32>;
using VU16 = hn::Vec<DU16>;
using VU8 = hn::Vec<DU8>;

constexpr uint32_t kBlockBytes = 16;  // Highway's byte lookups stay inside 128-bit blocks
constexpr uint32_t kBlockFrames = 4;  // 32-bit lanes, one frame each, in a block
constexpr uint32_t kLanes = static_cast<uint32_t>(hn::MaxLanes(D32()));
constexpr uint32_t kBlocks = kLanes / kBlockFrames;
constexpr uint32_t kPass = 2 * kLanes;  // frames per pass: two vectors of 32-bit lanes
#if HWY_TARGET == HWY_AVX3_DL
// With AVX-512 VBMI a byte permute reaches across the whole vector: a pass
// reads one 128-byte window, at most 31 * step / 1024 + 2 bytes past its
// first frame's byte, which with this step (two bytes a frame) stays inside,
// the first byte lying in the window's first 64.
constexpr uint32_t kWideMaxStep = 2048;
constexpr uint32_t kWindowBytes = 128;
#else
// A block's four frames read at most (1023 + 3 * step) / 1024 + 2 bytes from
// its first frame's byte, which with this step stays inside the 16 bytes
// loaded there.
constexpr uint32_t kWideMaxStep = 4096;
constexpr uint32_t kWindowBytes = kBlockBytes;
#endif
constexpr uint32_t kMaxGain = 65535;

bool WideFits(const Gf1MixRun& run, uint32_t frames) {
  if (run.step > kWideMaxStep || run.left > kMaxGain || run.right > kMaxGain) return false;
  const uint64_t last = uint64_t{run.position} + uint64_t{frames} * run.step;
  return (last >> kGf1FractionBits) + kWindowBytes < kGf1MemorySize;
}

#if HWY_TARGET != HWY_AVX3_DL
// Each 128-bit block holds the 16 bytes of memory from starts[block] on.
template <class D>
hn::Vec<D> Windows(D d, const uint8_t* memory, const uint32_t* starts) {
  constexpr size_t kBytes = hn::MaxLanes(D());
  if constexpr (kBytes <= kBlockBytes) {
    return hn::LoadU(d, memory + starts[0]);
  } else {
    const hn::Half<D> half;
    return hn::Combine(d, Windows(half, memory, starts + kBytes / kBlockBytes / 2),
                       Windows(half, memory, starts));
  }
}
#endif

// The constants of a run, kept in registers across its passes.
struct WideRun {
  V32 blockBase;   // clears a position's bits below the byte
  V32 lookupBias;  // byte a's index in byte 0, b's in byte 2, bytes 1 and 3 zeroed
  V32 unsign;      // a signed byte b as b + 128
  V32 fractionMask;
  V32 weightBias;
  VU16 gain[2];         // left, right
  VU16 negativeAdd[2];  // 65536 - gain (0 on a silent side)
  VU16 halfRange[2];    // 32768, taken off a negative sample's average (0 on a silent side)
};

WideRun MakeWideRun(const Gf1MixRun& run) {
  const D32 d32;
  const DU16 du16;
  WideRun c;
  c.blockBase = hn::Set(d32, ~((1u << kGf1FractionBits) - 1u));
  c.lookupBias = hn::Set(d32, 0x80018000u);
  c.unsign = hn::Set(d32, 0x00800080u);
  c.fractionMask = hn::Set(d32, 0x1FFu);
  c.weightBias = hn::Set(d32, 512u);
  const uint32_t gains[2] = {run.left, run.right};
  for (int side = 0; side < 2; ++side) {
    const uint32_t g = gains[side];
    c.gain[side] = hn::Set(du16, static_cast<uint16_t>(g));
    c.negativeAdd[side] = hn::Set(du16, static_cast<uint16_t>(g == 0 ? 0u : 65536u - g));
    c.halfRange[side] = hn::Set(du16, static_cast<uint16_t>(g == 0 ? 0u : 0x8000u));
  }
  return c;
}

// The samples of a vector of frames at positions `pos`, plus 65536 so that
// they are never negative: (a + 128) * (512 - f) + (b + 128) * f. A byte
// lookup in each block's window puts a in byte 0 of each lane and the next
// byte b in byte 2, the odd bytes zeroed, so that the lane holds the pair as
// 16-bit words for one pairwise multiply-add with the words (512 - f, f).
// Below, the pair's words weighted by (512 - f, f), f taken from bits 1..9 of q.
HWY_INLINE V32 Weighted(const WideRun& c, V32 pair, V32 q) {
  const D32 d32;
  const DI16 di16;
  const DI32 di32;
  const V32 f =
      hn::And(hn::ShiftRight<kGf1FractionBits - kGf1InterpolationBits>(q), c.fractionMask);
  const V32 weights = hn::Add(hn::Sub(hn::ShiftLeft<16>(f), f), c.weightBias);
  auto odd = hn::Zero(di32);
  const auto even = hn::ReorderWidenMulAccumulate(di32, hn::BitCast(di16, pair),
                                                  hn::BitCast(di16, weights), hn::Zero(di32), odd);
  return hn::BitCast(d32, hn::RearrangeToOddPlusEven(even, odd));
}

#if HWY_TARGET == HWY_AVX3_DL
// The 128-byte window of memory a pass reads, as the two tables of a byte
// permute, which takes bit 6 of a byte's address as its table choice.
struct Window {
  __m512i low;
  __m512i high;
};

HWY_INLINE Window WindowAt(const uint8_t* memory, uint32_t position) {
  const uint32_t start = (position >> kGf1FractionBits) & ~63u;
  const uint32_t swap = start & 64u;
  return {_mm512_loadu_si512(memory + start + swap),
          _mm512_loadu_si512(memory + start + 64u - swap)};
}

// A byte-select control for the bit-field extraction: each byte of a 64-bit
// lane takes the eight bits starting at the given offset in its dword.
constexpr uint64_t FieldControl(uint8_t byte0, uint8_t byte1, uint8_t byte2, uint8_t byte3) {
  uint64_t control = 0;
  const uint8_t bytes[4] = {byte0, byte1, byte2, byte3};
  for (int half = 0; half < 2; ++half) {
    for (int b = 0; b < 4; ++b) {
      control |= uint64_t{static_cast<uint8_t>(bytes[b] + 32 * half)} << (8 * (4 * half + b));
    }
  }
  return control;
}

// The bytes by one permute of the window: address bits 0..7 (position bits
// 10..17) into bytes 0 and 2, byte 2 then asking for the next byte (a carry
// out is lost: the window's 128 bytes need only seven bits).
HWY_INLINE V32 BiasedSamples(const WideRun& c, const Window& window, V32 pos) {
  constexpr __mmask64 kEvenBytes = 0x5555555555555555ull;
  const __m512i field = _mm512_set1_epi64(static_cast<long long>(FieldControl(10, 10, 10, 10)));
  const __m512i index =
      _mm512_add_epi32(_mm512_multishift_epi64_epi8(field, pos.raw), _mm512_set1_epi32(1 << 16));
  const V32 pair{_mm512_maskz_permutex2var_epi8(kEvenBytes, window.low, index, window.high)};
  return Weighted(c, hn::Xor(pair, c.unsign), pos);
}
#else
HWY_INLINE V32 BiasedSamples(const WideRun& c, VU8 window, V32 pos) {
  const D32 d32;
  const DU8 du8;
  // Frame positions from the block's first frame's byte on: below 2^14.
  const V32 q = hn::Sub(pos, hn::And(hn::Broadcast<0>(pos), c.blockBase));
  const V32 r = hn::ShiftRight<kGf1FractionBits>(q);
  const V32 index = hn::Add(hn::Or(r, hn::ShiftLeft<16>(r)), c.lookupBias);
  const V32 pair = hn::BitCast(d32, hn::TableLookupBytesOr0(window, hn::BitCast(du8, index)));
  return Weighted(c, hn::Xor(pair, c.unsign), q);
}
#endif

// One side of a pass, as 16-bit lanes. With the biased sample
// s + 65536 = h * 65536 + l (h is 1 exactly when s >= 0) and the gain g,
//   floor((s * g + 2^16) / 2^17) = floor((H + 1 + g * (h - 1)) / 2),
// H being the high half of l * g (the low half cannot reach the next 2^17).
// For h = 1 that is the rounding average of H and 0; for h = 0 the average of
// H and 65536 - g, less 32768.
HWY_INLINE VU16 ScaleSide(const WideRun& c, int side, VU16 low, hn::Mask<DU16> negative) {
  const VU16 high = hn::MulHigh(low, c.gain[side]);
#if HWY_TARGET == HWY_AVX3_DL
  // The same with AVX-512's lane masks: the negative lanes' average and
  // correction overwrite the plain average in place, one instruction each.
  const __m512i plain = _mm512_avg_epu16(high.raw, _mm512_setzero_si512());
  const __m512i average =
      _mm512_mask_avg_epu16(plain, negative.raw, high.raw, c.negativeAdd[side].raw);
  return VU16{_mm512_mask_sub_epi16(average, negative.raw, average, c.halfRange[side].raw)};
#else
  const VU16 average = hn::AverageRound(high, hn::IfThenElseZero(negative, c.negativeAdd[side]));
  return hn::Sub(average, hn::IfThenElseZero(negative, c.halfRange[side]));
#endif
}

// Adds a side's pass (frame k in 16-bit lane 2k for k below kLanes, lane
// 2(k - kLanes) + 1 after) to its sums; a partial pass adds only its first
// `frames`, the rest of its lanes adding 0 to the sums' slack or to frames a
// later run adds to.
template <bool kPartial>
HWY_INLINE void AddSide(VU16 result, int32_t* sums, uint32_t frames) {
  const DI32 di32;
  const auto words = hn::BitCast(di32, result);
#if HWY_ARCH_X86
  // The low words widened by one multiply-add with (1, 0) where the shifts
  // take two: x86's pairwise multiply-add is a single instruction.
  const DI16 di16;
  auto unused = hn::Zero(di32);
  auto first = hn::RearrangeToOddPlusEven(
      hn::ReorderWidenMulAccumulate(di32, hn::BitCast(di16, result),
                                    hn::BitCast(di16, hn::Set(di32, 1)), hn::Zero(di32), unused),
      unused);
#else
  auto first = hn::ShiftRight<16>(hn::ShiftLeft<16>(words));
#endif
  auto second = hn::ShiftRight<16>(words);
  if constexpr (kPartial) {
    first = hn::IfThenElseZero(hn::FirstN(di32, frames), first);
    second = hn::IfThenElseZero(hn::FirstN(di32, frames > kLanes ? frames - kLanes : 0), second);
  }
  hn::StoreU(hn::Add(hn::LoadU(di32, sums), first), di32, sums);
  hn::StoreU(hn::Add(hn::LoadU(di32, sums + kLanes), second), di32, sums + kLanes);
}

// One pass of kPass frames from `position` on (of which a partial pass adds
// its first `frames`); p holds the positions of its first kLanes frames.
template <bool kPartial>
HWY_INLINE void MixPass(const WideRun& c, const Gf1MixRun& run, uint32_t position, V32 p,
                        int32_t* left, int32_t* right, uint32_t frames) {
  const D32 d32;
  const DU16 du16;
#if HWY_TARGET == HWY_AVX3_DL
  const Window window = WindowAt(run.memory, position);
  const V32 first = BiasedSamples(c, window, p);
  const V32 second = BiasedSamples(c, window, hn::Add(p, hn::Set(d32, kLanes * run.step)));
#else
  const DU8 du8;
  uint32_t starts[2 * kBlocks];
  for (uint32_t j = 0; j < 2 * kBlocks; ++j) {
    starts[j] = (position + j * kBlockFrames * run.step) >> kGf1FractionBits;
  }
  const V32 first = BiasedSamples(c, Windows(du8, run.memory, starts), p);
  const V32 second = BiasedSamples(c, Windows(du8, run.memory, starts + kBlocks),
                                   hn::Add(p, hn::Set(d32, kLanes * run.step)));
#endif
  // Frame k's low half in word 2k, frame kLanes + k's in word 2k + 1; likewise
  // the high halves, 0 where the sample is negative.
  const VU16 low =
      hn::OddEven(hn::BitCast(du16, hn::ShiftLeft<16>(second)), hn::BitCast(du16, first));
  const VU16 high =
      hn::OddEven(hn::BitCast(du16, second), hn::BitCast(du16, hn::ShiftRight<16>(first)));
  const auto negative = hn::Eq(high, hn::Zero(du16));
  AddSide<kPartial>(ScaleSide(c, 0, low, negative), left, frames);
  AddSide<kPartial>(ScaleSide(c, 1, low, negative), right, frames);
}

void MixRunWide(const Gf1MixRun& given, Gf1Sums sums, uint32_t frames) {
  if (!WideFits(given, frames + kPass)) {
    Gf1MixRunFramesScalar(given, sums, frames);
    return;
  }
  // A copy the sums cannot alias, so that the passes keep the step and the
  // memory's address in registers instead of reading them again after each store.
  const Gf1MixRun run = given;
  const D32 d32;
  const WideRun c = MakeWideRun(run);
  const V32 passStep = hn::Set(d32, kPass * run.step);
  V32 p = hn::Add(hn::Set(d32, run.position), hn::Mul(hn::Iota(d32, 0), hn::Set(d32, run.step)));
  uint32_t position = run.position;
  uint32_t done = 0;
  for (; done + kPass <= frames; done += kPass) {
    MixPass<false>(c, run, position, p, sums.left + done, sums.right + done, kPass);
    p = hn::Add(p, passStep);
    position += kPass * run.step;
  }
  if (done == frames) return;
  // The last, partial pass reaches into the sums' slack (kGf1SumsSlack).
  static_assert(kPass <= kGf1SumsSlack);
  MixPass<true>(c, run, position, p, sums.left + done, sums.right + done, frames - done);
}

// The clip a vector at a time; with kClear, each vector of sums is cleared
// once read, in place of clearing the block's sums before the next.
template <bool kClear, typename Sum>
HWY_INLINE uint32_t ClipVectors(Sum* left, Sum* right, int16_t* stereo, uint32_t frames) {
  const DI32 di32;
  const DI16 di16;
  uint32_t i = 0;
  // Interleaving and narrowing both work block by block, so their orders cancel.
  for (; i + kLanes <= frames; i += kLanes) {
    const auto l = hn::LoadU(di32, left + i);
    const auto r = hn::LoadU(di32, right + i);
    const auto pairs = hn::ReorderDemote2To(di16, hn::InterleaveLower(di32, l, r),
                                            hn::InterleaveUpper(di32, l, r));
    hn::StoreU(pairs, di16, stereo + 2 * i);
    if constexpr (kClear) {
      hn::StoreU(hn::Zero(di32), di32, left + i);
      hn::StoreU(hn::Zero(di32), di32, right + i);
    }
  }
  return i;
}

void ClipSumsWide(const int32_t* left, const int32_t* right, int16_t* stereo, uint32_t frames) {
  const uint32_t i = ClipVectors<false>(left, right, stereo, frames);
  Gf1ClipSumsScalar(left + i, right + i, stereo + 2 * i, frames - i);
}

void ClipAndClearSumsWide(int32_t* left, int32_t* right, int16_t* stereo, uint32_t frames) {
  const uint32_t i = ClipVectors<true>(left, right, stereo, frames);
  Gf1ClipAndClearSumsScalar(left + i, right + i, stereo + 2 * i, frames - i);
}

#endif  // wide target

}  // namespace HWY_NAMESPACE
}  // namespace pc
HWY_AFTER_NAMESPACE();
#endif  // VELMORA_SIMD

#if !VELMORA_SIMD || HWY_ONCE
#if VELMORA_SIMD
#include "pc/simd_dispatch.h"
#endif

namespace pc {

#if VELMORA_SIMD
VELMORA_EXPORT(MixRunWide);
VELMORA_EXPORT(ClipSumsWide);
VELMORA_EXPORT(ClipAndClearSumsWide);
#endif

bool Gf1WideMixAvailable() { return SimdWide(); }

void Gf1MixRunFramesWide(const Gf1MixRun& run, Gf1Sums sums, uint32_t frames) {
#if VELMORA_SIMD
  VELMORA_DISPATCH(MixRunWide)(run, sums, frames);
#else
  Gf1MixRunFramesScalar(run, sums, frames);
#endif
}

void Gf1ClipSums(const int32_t* left, const int32_t* right, int16_t* stereo, uint32_t frames) {
#if VELMORA_SIMD
  VELMORA_DISPATCH(ClipSumsWide)(left, right, stereo, frames);
#else
  Gf1ClipSumsScalar(left, right, stereo, frames);
#endif
}

void Gf1ClipAndClearSums(int32_t* left, int32_t* right, int16_t* stereo, uint32_t frames) {
#if VELMORA_SIMD
  VELMORA_DISPATCH(ClipAndClearSumsWide)(left, right, stereo, frames);
#else
  Gf1ClipAndClearSumsScalar(left, right, stereo, frames);
#endif
}

}  // namespace pc
#endif
