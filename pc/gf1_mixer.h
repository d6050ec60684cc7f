// The GF1's output stage: every active voice summed into one stereo frame,
// clipped to 16 bits at unity gain (after the player's stage, when one is set).
#pragma once

#include <cstdint>

#include "pc/gf1_output_stage.h"
#include "pc/gf1_state.h"

namespace pc {

inline constexpr uint32_t kGf1MixBlock = 512;  // frames per call at most

// Renders `frames` (at most kGf1MixBlock) output frames: the active voices and
// their ramps move on by that many frames (unless the chip is held in reset),
// and `stereo` receives left/right pairs, silence while the output is off.
// The sums pass `stage` before the clip; the identity stage is skipped.
void Gf1Mix(Gf1State& state, int16_t* stereo, uint32_t frames, const Gf1OutputStage& stage = {});

}  // namespace pc
