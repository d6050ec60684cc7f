// The mixer's inner loops: one voice moving forward over a stretch of frames
// with one gain on each side and no loop end inside, and the sums' clip to 16
// bits. They are most of the cost of playing a song, so each comes in two
// forms that give the same bits: frame by frame, and a vector's worth at a
// time (8 frames a pass with SSE4, NEON or WebAssembly SIMD, 16 with AVX2, 32
// with AVX-512), written once with Google Highway in gf1_mix_run.cpp and
// chosen at run time (pc/simd_choice.h). Without Highway, frame by frame.
#pragma once

#include <algorithm>
#include <cstdint>

#include "pc/gf1_voice.h"

namespace pc {

// A sample is scaled by 512 and a gain by 65536; a full-scale byte (127) at
// unity gain should come out as 127 * 256, so products are shifted by 17,
// rounding to nearest so that very quiet voices add nothing rather than -1.
inline int32_t Gf1ScaleSample(int64_t sample, int64_t gain) {
  constexpr int kProductShift = 17;
  constexpr int64_t kProductRound = int64_t{1} << (kProductShift - 1);
  return static_cast<int32_t>((sample * gain + kProductRound) >> kProductShift);
}

// The voices' sums over a block, one array per side. Each array holds
// kGf1SumsSlack entries past the frames a run is asked for: the wide form's
// last pass reads them and writes them back unchanged, rather than finishing
// frame by frame.
inline constexpr uint32_t kGf1SumsSlack = 64;

struct Gf1Sums {
  int32_t* left;
  int32_t* right;

  [[nodiscard]] Gf1Sums From(uint32_t frame) const { return {left + frame, right + frame}; }
};

// Interpolated samples from `position` on, `step` apart, scaled by each side's
// gain (0..65535, units of 1/65536) and added to the sums.
// The positions must not pass 2^30 (a voice's end lies below it).
struct Gf1MixRun {
  const uint8_t* memory;  // the card's 1 MB
  uint32_t position;      // of the first frame, in 1/1024 bytes
  uint32_t step;          // 1/1024 bytes per frame
  uint32_t left;          // gains
  uint32_t right;
};

// A run's frames, frame by frame: the reference the wide form is held to.
// Inline, as is the choice below: a voice whose volume ramps steps every frame
// comes here a frame at a time.
inline void Gf1MixRunFramesScalar(const Gf1MixRun& run, Gf1Sums sums, uint32_t frames) {
  uint32_t position = run.position;
  const int64_t left = run.left;
  const int64_t right = run.right;
  for (uint32_t i = 0; i < frames; ++i) {
    const int64_t s = Gf1Sample(run.memory, position);
    sums.left[i] += Gf1ScaleSample(s, left);
    sums.right[i] += Gf1ScaleSample(s, right);
    position += run.step;
  }
}

// Eight frames or more, wide where this CPU and the stretch allow.
void Gf1MixRunFramesWide(const Gf1MixRun& run, Gf1Sums sums, uint32_t frames);

// A run's frames, wide or frame by frame, the same bits either way.
inline void Gf1MixRunFrames(const Gf1MixRun& run, Gf1Sums sums, uint32_t frames) {
  // A wide pass costs more than it saves on a few frames.
  constexpr uint32_t kWideMinFrames = 8;
  if (frames < kWideMinFrames) {
    Gf1MixRunFramesScalar(run, sums, frames);
  } else {
    Gf1MixRunFramesWide(run, sums, frames);
  }
}

// The sums clipped to 16 bits, interleaved left, right, one at a time: the
// reference for the wide form.
inline void Gf1ClipSumsScalar(const int32_t* left, const int32_t* right, int16_t* stereo,
                              uint32_t frames) {
  const auto clip = [](int32_t sum) {
    return static_cast<int16_t>(sum < -32768 ? -32768 : sum > 32767 ? 32767 : sum);
  };
  for (uint32_t i = 0; i < frames; ++i) {
    stereo[2 * i] = clip(left[i]);
    stereo[2 * i + 1] = clip(right[i]);
  }
}

// The sums clipped to 16 bits, interleaved left, right, wide where it can.
void Gf1ClipSums(const int32_t* left, const int32_t* right, int16_t* stereo, uint32_t frames);

// The clip, the sums then cleared: the reference for the wide form.
inline void Gf1ClipAndClearSumsScalar(int32_t* left, int32_t* right, int16_t* stereo,
                                      uint32_t frames) {
  Gf1ClipSumsScalar(left, right, stereo, frames);
  std::fill_n(left, frames, 0);
  std::fill_n(right, frames, 0);
}

// The clip, and the sums left cleared for the next block, wide where it can.
void Gf1ClipAndClearSums(int32_t* left, int32_t* right, int16_t* stereo, uint32_t frames);

// Whether the wide forms run (this CPU, the build and VELMORA_CPU allow them).
bool Gf1WideMixAvailable();

}  // namespace pc
