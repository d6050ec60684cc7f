// The AVX-512 forms of the mixer's loops (gf1_mix_run_avx512.h). The whole
// body is x86-64 code; on other targets the file compiles to nothing.
#include "pc/gf1_mix_run_avx512.h"

#if defined(__x86_64__)

// GCC 12 takes the intrinsics' deliberately undefined pass-through operands
// for uninitialised reads.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "pc/gf1_state.h"
#include "pc/gf1_voice.h"

namespace pc {
namespace {

#define VELMORA_WIDE __attribute__((target("avx512f,avx512bw,avx512vbmi")))

constexpr uint32_t kHalf = 16;  // frames per 512-bit vector of 32-bit lanes
constexpr uint32_t kPass = 32;  // frames per pass: two halves, one vector of 16-bit lanes
// A pass reads at most 31 * step / 1024 + 2 bytes past its first frame's
// byte; with this step (two bytes a frame, far above any note a module
// plays) that stays inside the 128-byte window it reads, the first byte
// lying in the window's first 64.
constexpr uint32_t kWideMaxStep = 2048;
constexpr uint32_t kWindowBytes = 128;
constexpr uint32_t kMaxGain = 65535;

bool WideFits(const Gf1MixRun& run, uint32_t frames) {
  if (run.step > kWideMaxStep || run.left > kMaxGain || run.right > kMaxGain) return false;
  const uint64_t last = uint64_t{run.position} + uint64_t{frames} * run.step;
  return (last >> kGf1FractionBits) + kWindowBytes < kGf1MemorySize;
}

// The first `lanes` of sixteen.
inline __mmask16 LaneMask(uint32_t lanes) {
  return static_cast<__mmask16>(lanes >= 16 ? 0xFFFFu : (1u << lanes) - 1u);
}

// A byte-select control for the bit-field extraction: each byte of a 64-bit
// lane takes the eight bits starting at the given offset in its dword.
constexpr long long FieldControl(uint8_t byte0, uint8_t byte1, uint8_t byte2, uint8_t byte3) {
  uint64_t c = 0;
  const uint8_t bytes[4] = {byte0, byte1, byte2, byte3};
  for (int half = 0; half < 2; ++half) {
    for (int b = 0; b < 4; ++b) {
      c |= uint64_t{static_cast<uint8_t>(bytes[b] + 32 * half)} << (8 * (4 * half + b));
    }
  }
  return static_cast<long long>(c);
}

// The constants of a run, kept in registers across its passes.
struct WideRun {
  __m512i addressField;   // address bits 0..7 (position bits 10..17) into bytes 0 and 2
  __m512i nextByte;       // byte 2 then asks for the next byte (a carry out is lost)
  __m512i fractionField;  // f (position bits 1..9) into both words
  __m512i fractionMask;
  __m512i flipLow;  // (f, f) to (511 - f, f)
  __m512i one;
  __m512i unsign;   // a signed byte b as b + 128
  __m512i gain[2];  // left, right
  __m512i negativeAdd[2];
  __m512i halfRange[2];  // 32768, taken off a negative sample's average (0 on a silent side)
  __m512i lowWordOnly;   // (1, 0): a multiply-add that sign-extends the low word
};

// The 128-byte window of memory a pass reads, as the two tables of a byte
// permute, which takes bit 6 of a byte's address as its table choice.
struct Window {
  __m512i low;
  __m512i high;
};

VELMORA_WIDE inline Window WindowAt(const uint8_t* memory, uint32_t position) {
  const uint32_t start = (position >> kGf1FractionBits) & ~63u;
  const uint32_t swap = start & 64u;
  return {_mm512_loadu_si512(memory + start + swap),
          _mm512_loadu_si512(memory + start + 64u - swap)};
}

// The sample of sixteen frames at positions `pos`, plus 65536 so that it is
// never negative: (a + 128) * (512 - f) + (b + 128) * f. The bytes come by
// one permute, a in byte 0 of each lane and the next byte b in byte 2, the
// odd bytes zeroed, so that each lane holds the pair as 16-bit words for one
// multiply-add with the words (512 - f, f).
VELMORA_WIDE inline __m512i BiasedSamples(const WideRun& c, const Window& window, __m512i pos) {
  constexpr __mmask64 kEvenBytes = 0x5555555555555555ull;
  constexpr int kAndXor = 0x6A;  // (a & b) ^ c
  const __m512i index =
      _mm512_add_epi32(_mm512_multishift_epi64_epi8(c.addressField, pos), c.nextByte);
  const __m512i pair = _mm512_xor_si512(
      _mm512_maskz_permutex2var_epi8(kEvenBytes, window.low, index, window.high), c.unsign);
  const __m512i weights =
      _mm512_add_epi32(_mm512_ternarylogic_epi32(_mm512_multishift_epi64_epi8(c.fractionField, pos),
                                                 c.fractionMask, c.flipLow, kAndXor),
                       c.one);
  return _mm512_madd_epi16(pair, weights);
}

// One side of 32 frames, as 16-bit lanes. With the biased sample
// s + 65536 = h * 65536 + l (h is 1 exactly when s >= 0) and the gain g,
//   floor((s * g + 2^16) / 2^17) = floor((H + 1 + g * (h - 1)) / 2),
// H being the high half of l * g (the low half cannot reach the next 2^17).
// For h = 1 that is the rounding average of H and 0; for h = 0 the average of
// H and 65536 - g, less 32768.
VELMORA_WIDE inline __m512i ScaleSide(const WideRun& c, int side, __m512i low, __mmask32 negative) {
  const __m512i high = _mm512_mulhi_epu16(low, c.gain[side]);
  const __m512i average =
      _mm512_avg_epu16(high, _mm512_maskz_mov_epi16(negative, c.negativeAdd[side]));
  return _mm512_mask_sub_epi16(average, negative, average, c.halfRange[side]);
}

// Adds a side's 32 results (frame k in 16-bit lane 2k for k < 16, lane
// 2(k - 16) + 1 after) to its sums.
VELMORA_WIDE inline void AddSide(const WideRun& c, __m512i result, int32_t* sums) {
  const __m512i first = _mm512_madd_epi16(result, c.lowWordOnly);
  const __m512i second = _mm512_srai_epi32(result, 16);
  _mm512_storeu_si512(sums, _mm512_add_epi32(_mm512_loadu_si512(sums), first));
  _mm512_storeu_si512(sums + kHalf, _mm512_add_epi32(_mm512_loadu_si512(sums + kHalf), second));
}

// The same for the last, partial pass, keeping only its own frames.
VELMORA_WIDE inline void AddSidePartly(const WideRun& c, __m512i result, int32_t* sums,
                                       uint32_t frames) {
  const __mmask16 keepFirst = LaneMask(frames);
  const __mmask16 keepSecond = LaneMask(frames > kHalf ? frames - kHalf : 0);
  const __m512i first = _mm512_madd_epi16(result, c.lowWordOnly);
  const __m512i second = _mm512_srai_epi32(result, 16);
  _mm512_mask_storeu_epi32(sums, keepFirst,
                           _mm512_add_epi32(_mm512_maskz_loadu_epi32(keepFirst, sums), first));
  _mm512_mask_storeu_epi32(
      sums + kHalf, keepSecond,
      _mm512_add_epi32(_mm512_maskz_loadu_epi32(keepSecond, sums + kHalf), second));
}

VELMORA_WIDE WideRun MakeWideRun(const Gf1MixRun& run) {
  WideRun c;
  c.addressField = _mm512_set1_epi64(FieldControl(10, 10, 10, 10));
  c.nextByte = _mm512_set1_epi32(1 << 16);
  c.fractionField = _mm512_set1_epi64(FieldControl(1, 9, 1, 9));
  c.fractionMask = _mm512_set1_epi32(0x01FF01FF);
  c.flipLow = _mm512_set1_epi32(0x000001FF);
  c.one = _mm512_set1_epi32(1);
  c.unsign = _mm512_set1_epi32(0x00800080);
  const uint32_t gains[2] = {run.left, run.right};
  for (int side = 0; side < 2; ++side) {
    const uint32_t g = gains[side];
    c.gain[side] = _mm512_set1_epi16(static_cast<short>(g));
    // A silent side: H is 0 and stays 0 without the correction.
    c.negativeAdd[side] = _mm512_set1_epi16(static_cast<short>(g == 0 ? 0u : 65536u - g));
    c.halfRange[side] = _mm512_set1_epi16(static_cast<short>(g == 0 ? 0u : 0x8000u));
  }
  c.lowWordOnly = _mm512_set1_epi32(1);
  return c;
}

VELMORA_WIDE void MixWide(const Gf1MixRun& run, Gf1Sums sums, uint32_t frames) {
  const WideRun c = MakeWideRun(run);
  const uint32_t step = run.step;
  const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  __m512i posFirst =
      _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(run.position)),
                       _mm512_mullo_epi32(iota, _mm512_set1_epi32(static_cast<int>(step))));
  __m512i posSecond = _mm512_add_epi32(posFirst, _mm512_set1_epi32(static_cast<int>(kHalf * step)));
  const __m512i passStep = _mm512_set1_epi32(static_cast<int>(kPass * step));
  constexpr __mmask32 kOddWords = 0xAAAAAAAAu;

  uint32_t position = run.position;
  for (uint32_t done = 0; done < frames; done += kPass, position += kPass * step) {
    const Window window = WindowAt(run.memory, position);
    const __m512i first = BiasedSamples(c, window, posFirst);
    const __m512i second = BiasedSamples(c, window, posSecond);
    posFirst = _mm512_add_epi32(posFirst, passStep);
    posSecond = _mm512_add_epi32(posSecond, passStep);
    // Frame k's low half in word 2k, frame 16 + k's in word 2k + 1; likewise
    // the high halves, 0 where the sample is negative.
    const __m512i low = _mm512_mask_blend_epi16(kOddWords, first, _mm512_slli_epi32(second, 16));
    const __m512i high = _mm512_mask_blend_epi16(kOddWords, _mm512_srli_epi32(first, 16), second);
    const __mmask32 negative = _mm512_testn_epi16_mask(high, high);

    const __m512i left = ScaleSide(c, 0, low, negative);
    const __m512i right = ScaleSide(c, 1, low, negative);
    if (frames - done >= kPass) {
      AddSide(c, left, sums.left + done);
      AddSide(c, right, sums.right + done);
    } else {
      AddSidePartly(c, left, sums.left + done, frames - done);
      AddSidePartly(c, right, sums.right + done, frames - done);
    }
  }
}

}  // namespace

bool Gf1MixAvx512Available() {
  static const bool available = __builtin_cpu_supports("avx512f") &&
                                __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512vbmi");
  return available;
}

void Gf1MixRunFramesAvx512(const Gf1MixRun& run, Gf1Sums sums, uint32_t frames) {
  if (WideFits(run, frames + kPass)) {
    MixWide(run, sums, frames);
  } else {
    Gf1MixRunFramesScalar(run, sums, frames);
  }
}

__attribute__((target("avx512f,avx512bw"))) void Gf1ClipSumsAvx512(const int32_t* left,
                                                                   const int32_t* right,
                                                                   int16_t* stereo,
                                                                   uint32_t frames) {
  const __m512i firstPairs =
      _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  const __m512i secondPairs =
      _mm512_setr_epi32(8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
  uint32_t i = 0;
  for (; i + kHalf <= frames; i += kHalf) {
    const __m512i l = _mm512_loadu_si512(left + i);
    const __m512i r = _mm512_loadu_si512(right + i);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(stereo + 2 * i),
                        _mm512_cvtsepi32_epi16(_mm512_permutex2var_epi32(l, firstPairs, r)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(stereo + 2 * i + kHalf),
                        _mm512_cvtsepi32_epi16(_mm512_permutex2var_epi32(l, secondPairs, r)));
  }
  if (i == frames) return;
  const uint32_t count = frames - i;
  const __mmask16 keep = LaneMask(count);
  const __m512i l = _mm512_maskz_loadu_epi32(keep, left + i);
  const __m512i r = _mm512_maskz_loadu_epi32(keep, right + i);
  _mm512_mask_cvtsepi32_storeu_epi16(stereo + 2 * i, LaneMask(2 * count),
                                     _mm512_permutex2var_epi32(l, firstPairs, r));
  _mm512_mask_cvtsepi32_storeu_epi16(stereo + 2 * i + kHalf,
                                     LaneMask(count > 8 ? 2 * count - kHalf : 0),
                                     _mm512_permutex2var_epi32(l, secondPairs, r));
}

}  // namespace pc

#endif  // defined(__x86_64__)
