// The GF1's output stage: every active voice summed into one stereo frame,
// clipped to 16 bits at unity gain.
#pragma once

#include <cstdint>

#include "pc/gf1_state.h"

namespace pc {

inline constexpr uint32_t kGf1MixBlock = 512;  // frames per call at most

// Renders `frames` (at most kGf1MixBlock) output frames: the active voices and
// their ramps move on by that many frames (unless the chip is held in reset),
// and `stereo` receives left/right pairs, silence while the output is off.
void Gf1Mix(Gf1State& state, int16_t* stereo, uint32_t frames);

}  // namespace pc
