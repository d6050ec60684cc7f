#include "pc/gf1_mix_run.h"

#include "pc/gf1_mix_run_avx512.h"

namespace pc {
namespace {

int16_t Clip(int32_t sum) {
  return static_cast<int16_t>(sum < -32768 ? -32768 : sum > 32767 ? 32767 : sum);
}

}  // namespace

bool Gf1WideMixAvailable() {
#if defined(__x86_64__)
  return Gf1MixAvx512Available();
#else
  return false;
#endif
}

void Gf1MixRunFramesWide(const Gf1MixRun& run, Gf1Sums sums, uint32_t frames) {
#if defined(__x86_64__)
  if (Gf1MixAvx512Available()) {
    Gf1MixRunFramesAvx512(run, sums, frames);
    return;
  }
#endif
  Gf1MixRunFramesScalar(run, sums, frames);
}

void Gf1ClipSums(const int32_t* left, const int32_t* right, int16_t* stereo, uint32_t frames) {
#if defined(__x86_64__)
  if (Gf1MixAvx512Available()) {
    Gf1ClipSumsAvx512(left, right, stereo, frames);
    return;
  }
#endif
  for (uint32_t i = 0; i < frames; ++i) {
    stereo[2 * i] = Clip(left[i]);
    stereo[2 * i + 1] = Clip(right[i]);
  }
}

}  // namespace pc
