// The GF1's output stage: every active voice summed into one stereo frame,
// clipped to 16 bits at unity gain (after the player's stage, when one is set).
#pragma once

#include <array>
#include <cstdint>

#include "pc/gf1_mix_run.h"
#include "pc/gf1_output_stage.h"
#include "pc/gf1_state.h"

namespace pc {

inline constexpr uint32_t kGf1MixBlock = 512;  // frames per call at most

// The voices' sums a block is mixed into, with the slack the wide runs reach
// into; zero between blocks, the block's clip clearing what it reads, which
// costs less than clearing a fresh pair for every block. One per chip.
struct Gf1MixSums {
  std::array<int32_t, kGf1MixBlock + kGf1SumsSlack> left{};
  std::array<int32_t, kGf1MixBlock + kGf1SumsSlack> right{};
};

// Renders `frames` (at most kGf1MixBlock) output frames: the active voices and
// their ramps move on by that many frames (unless the chip is held in reset),
// and `stereo` receives left/right pairs, silence while the output is off.
// The sums pass `stage` before the clip; the identity stage is skipped.
void Gf1Mix(Gf1State& state, Gf1MixSums& sums, int16_t* stereo, uint32_t frames,
            const Gf1OutputStage& stage = {});

}  // namespace pc
