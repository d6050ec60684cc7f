#include "pc/gf1_mix_run.h"

// GCC 12 takes the intrinsics' deliberately undefined pass-through operands
// for uninitialised reads.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>

#include "pc/gf1_state.h"
#include "pc/gf1_voice.h"

namespace pc {
namespace {

constexpr uint32_t kLanes = 16;
// Sixteen frames read at most 15 * step / 1024 + 2 bytes past the first
// one's byte; with this step that stays inside the 128-byte window the wide
// form reads (the first byte lies in its first 64).
constexpr uint32_t kWideMaxStep = 4096;
constexpr uint32_t kWindowBytes = 128;
constexpr uint32_t kMaxGain = 65535;

bool WideFits(const Gf1MixRun& run, uint32_t frames) {
  if (run.step > kWideMaxStep || run.left > kMaxGain || run.right > kMaxGain) return false;
  const uint64_t last = uint64_t{run.position} + uint64_t{frames} * run.step;
  return (last >> kGf1FractionBits) + kWindowBytes < kGf1MemorySize;
}

// s * g rounded and shifted by 17, in 32-bit lanes. With g = 2 * g1 + g0,
//   floor((s * g + 2^16) / 2^17) = floor((s * g1 + floor((s * g0 + 2^16) / 2)) / 2^16)
// and floor((s * g0 + 2^16) / 2) is 2^15 + (s >> 1) when g0 is 1, 2^15 when 0.
// |s| <= 65536 and g1 <= 32767 keep every sum below 2^31.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i ScaleLanes(
    __m512i s, __m512i halfGain, __m512i oddGain) {
  const __m512i odd = _mm512_and_si512(_mm512_srai_epi32(s, 1), oddGain);
  const __m512i round = _mm512_add_epi32(odd, _mm512_set1_epi32(1 << 15));
  return _mm512_srai_epi32(_mm512_add_epi32(_mm512_mullo_epi32(s, halfGain), round), 16);
}

// The first `lanes` of sixteen.
inline __mmask16 LaneMask(uint32_t lanes) {
  return static_cast<__mmask16>(lanes >= 16 ? 0xFFFFu : (1u << lanes) - 1u);
}

// Two gains alternating left, right across the sixteen lanes.
__attribute__((target("avx512f"))) inline __m512i SidePairs(int32_t left, int32_t right) {
  return _mm512_set1_epi64(static_cast<long long>(
      uint64_t{static_cast<uint32_t>(right)} << 32 | static_cast<uint32_t>(left)));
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

// Sixteen frames per pass. The bytes come from a 128-byte window of memory
// by one two-table byte permute: each 32-bit lane asks for its byte a in
// byte 1 and the next byte b in byte 3, the other bytes zeroed, so that after
// an arithmetic shift the lane holds a and b as 16-bit words. One multiply-add
// with the words (512 - f, f) is then a * 512 + (b - a) * f, the sample.
// The address and f are cut out of the positions by bit-field extraction,
// which runs beside the shifts and multiplies rather than with them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void MixWide(const Gf1MixRun& run,
                                                                   int32_t* out,
                                                                   uint32_t frames) {
  const uint8_t* memory = run.memory;
  const uint32_t step = run.step;
  const __m512i iota = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  __m512i pos = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(run.position)),
                                 _mm512_mullo_epi32(iota, _mm512_set1_epi32(static_cast<int>(step))));
  const __m512i passStep = _mm512_set1_epi32(static_cast<int>(kLanes * step));
  const __m512i firstHalf = _mm512_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
  const __m512i secondHalf =
      _mm512_setr_epi32(8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15);
  const __m512i halfGain = SidePairs(static_cast<int32_t>(run.left >> 1),
                                     static_cast<int32_t>(run.right >> 1));
  const __m512i oddGain = SidePairs((run.left & 1u) != 0 ? -1 : 0, (run.right & 1u) != 0 ? -1 : 0);
  // Address bits 0..7 (position bits 10..17) into bytes 1 and 3; byte 3 then
  // gets one more, the next byte's address (a carry out of it is lost).
  const __m512i addressField = _mm512_set1_epi64(FieldControl(10, 10, 10, 10));
  const __m512i nextByte = _mm512_set1_epi32(1 << 24);
  // f (position bits 1..9) into both words, then (511 - f, f) and one more.
  const __m512i fractionField = _mm512_set1_epi64(FieldControl(1, 9, 1, 9));
  const __m512i fractionMask = _mm512_set1_epi32(0x01FF01FF);
  const __m512i flipLow = _mm512_set1_epi32(0x000001FF);
  const __m512i one = _mm512_set1_epi32(1);
  constexpr __mmask64 kOddBytes = 0xAAAAAAAAAAAAAAAAull;
  constexpr int kAndXor = 0x6A;  // (a & b) ^ c

  uint32_t position = run.position;
  for (uint32_t done = 0; done < frames; done += kLanes, position += kLanes * step,
                out += 2 * kLanes, pos = _mm512_add_epi32(pos, passStep)) {
    const uint32_t window = (position >> kGf1FractionBits) & ~63u;
    // The permute takes bit 6 of a byte's address as its table choice.
    const uint32_t swap = window & 64u;
    const __m512i tableLow = _mm512_loadu_si512(memory + window + swap);
    const __m512i tableHigh = _mm512_loadu_si512(memory + window + 64u - swap);

    const __m512i index =
        _mm512_add_epi32(_mm512_multishift_epi64_epi8(addressField, pos), nextByte);
    const __m512i pair = _mm512_srai_epi16(
        _mm512_maskz_permutex2var_epi8(kOddBytes, tableLow, index, tableHigh), 8);
    const __m512i weights = _mm512_add_epi32(
        _mm512_ternarylogic_epi32(_mm512_multishift_epi64_epi8(fractionField, pos), fractionMask,
                                  flipLow, kAndXor),
        one);
    const __m512i s = _mm512_madd_epi16(pair, weights);

    const __m512i low = ScaleLanes(_mm512_permutexvar_epi32(firstHalf, s), halfGain, oddGain);
    const __m512i high = ScaleLanes(_mm512_permutexvar_epi32(secondHalf, s), halfGain, oddGain);
    if (frames - done >= kLanes) {
      _mm512_storeu_si512(out, _mm512_add_epi32(_mm512_loadu_si512(out), low));
      _mm512_storeu_si512(out + kLanes, _mm512_add_epi32(_mm512_loadu_si512(out + kLanes), high));
      continue;
    }
    // A last, partial pass computes all sixteen frames but keeps only its own.
    const uint32_t lanes = 2 * (frames - done);
    const __mmask16 keepLow = LaneMask(lanes);
    const __mmask16 keepHigh = LaneMask(lanes > kLanes ? lanes - kLanes : 0);
    _mm512_mask_storeu_epi32(out, keepLow,
                             _mm512_add_epi32(_mm512_maskz_loadu_epi32(keepLow, out), low));
    _mm512_mask_storeu_epi32(
        out + kLanes, keepHigh,
        _mm512_add_epi32(_mm512_maskz_loadu_epi32(keepHigh, out + kLanes), high));
  }
}

__attribute__((target("avx512f,avx512bw"))) void ClipWide(const int32_t* sum, int16_t* out,
                                                           uint32_t samples) {
  uint32_t i = 0;
  for (; i + kLanes <= samples; i += kLanes) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm512_cvtsepi32_epi16(_mm512_loadu_si512(sum + i)));
  }
  const __mmask16 rest = LaneMask(samples - i);
  _mm512_mask_cvtsepi32_storeu_epi16(out + i, rest, _mm512_maskz_loadu_epi32(rest, sum + i));
}

}  // namespace

void Gf1ClipSamples(const int32_t* sum, int16_t* out, uint32_t samples) {
  if (Gf1WideMixAvailable()) {
    ClipWide(sum, out, samples);
    return;
  }
  for (uint32_t i = 0; i < samples; ++i) {
    out[i] = static_cast<int16_t>(sum[i] < -32768 ? -32768 : sum[i] > 32767 ? 32767 : sum[i]);
  }
}

void Gf1MixRunFramesScalar(const Gf1MixRun& run, int32_t* out, uint32_t frames) {
  uint32_t position = run.position;
  const int64_t left = run.left;
  const int64_t right = run.right;
  for (uint32_t i = 0; i < frames; ++i) {
    const int64_t s = Gf1Sample(run.memory, position);
    out[2 * i] += Gf1ScaleSample(s, left);
    out[2 * i + 1] += Gf1ScaleSample(s, right);
    position += run.step;
  }
}

bool Gf1WideMixAvailable() {
  static const bool available = __builtin_cpu_supports("avx512f") &&
                                __builtin_cpu_supports("avx512bw") &&
                                __builtin_cpu_supports("avx512vbmi");
  return available;
}

void Gf1MixRunFrames(const Gf1MixRun& run, int32_t* out, uint32_t frames) {
  if (Gf1WideMixAvailable() && WideFits(run, frames + kLanes)) {
    MixWide(run, out, frames);
  } else {
    Gf1MixRunFramesScalar(run, out, frames);
  }
}

}  // namespace pc
