// The mixer's inner loops 32 frames at a time with AVX-512 VBMI, the same bits
// as the frame-by-frame forms in gf1_mix_run.h. x86-64 code: the build
// compiles gf1_mix_run_avx512.cpp for that target only, and callers reach
// these under `#if defined(__x86_64__)`.
#pragma once

#include <cstdint>

#include "pc/gf1_mix_run.h"

namespace pc {

// Whether this CPU has the instructions.
bool Gf1MixAvx512Available();

// A run's frames, wide where the stretch allows (else frame by frame).
// Only where Gf1MixAvx512Available().
void Gf1MixRunFramesAvx512(const Gf1MixRun& run, Gf1Sums sums, uint32_t frames);

// The sums clipped to 16 bits, interleaved. Only where Gf1MixAvx512Available().
void Gf1ClipSumsAvx512(const int32_t* left, const int32_t* right, int16_t* stereo, uint32_t frames);

}  // namespace pc
