// A stage the real card does not have, in front of its 16-bit clip: a gain
// and a stereo width applied to the voices' sums, for a module player that
// wants headroom and a narrower stereo image than the card's pan law gives.
// The identity stage (the default) is skipped: the card's output stays bit
// for bit what the card makes, as the demo hears it.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr int64_t kGf1StageUnity = 65536;

// Each side out = (same * that side + other * the other side) / 65536.
struct Gf1OutputStage {
  int64_t same = kGf1StageUnity;
  int64_t other = 0;

  [[nodiscard]] bool IsIdentity() const { return same == kGf1StageUnity && other == 0; }
};

// The stage for a gain in dB and a stereo separation from 0 (both sides
// carry the mid: mono) to 1 (the card's own width): each side keeps
// (1 + separation) / 2 of itself and takes (1 - separation) / 2 of the other,
// so a sound on both sides alike keeps its level.
Gf1OutputStage Gf1StageFor(double gainDb, double separation);

// The stage applied to a block of sums, in place, rounding to nearest, frame
// by frame: the reference for the wide form below, and the frames it leaves.
void Gf1ApplyStage(const Gf1OutputStage& stage, int32_t* left, int32_t* right, uint32_t frames);

// The stage, the clip to 16 bits interleaved left, right, and the sums
// cleared, in one pass for whole vectors of frames (none without a wide
// target, or for factors the wide form does not hold exactly). Returns the
// frames done; the rest take Gf1ApplyStage and the clip. The same bits as
// those two.
uint32_t Gf1StageClipAndClearWide(const Gf1OutputStage& stage, int32_t* left, int32_t* right,
                                  int16_t* stereo, uint32_t frames);

}  // namespace pc
