#include "pc/gf1_mixer.h"

#include <algorithm>
#include <array>

#include "pc/gf1_mix_run.h"
#include "pc/gf1_voice.h"
#include "pc/gf1_volume.h"

namespace pc {
namespace {

// Any running voice, either direction, frame by frame.
void MixGeneral(Gf1Voice& v, const uint8_t* memory, Gf1SideGains g, Gf1Sums sums, uint32_t frames) {
  for (uint32_t i = 0; i < frames && Gf1VoiceRunning(v); ++i) {
    const int64_t s = Gf1Sample(memory, v.position);
    sums.left[i] += Gf1ScaleSample(s, g.left);
    sums.right[i] += Gf1ScaleSample(s, g.right);
    Gf1StepPosition(v);
  }
}

// A silent voice still moves: its position is read back by the program.
void AdvanceOnly(Gf1Voice& v, uint32_t frames) {
  for (uint32_t i = 0; i < frames && Gf1VoiceRunning(v); ++i) Gf1StepPosition(v);
}

// Frames mixed from `position` up to and including the one whose step
// reaches `end` (at least one: a voice already at or past its end passes it
// after one frame); `limit` when the end is further off or never reached.
// `limit` is at most a block (512), so limit x step stays below 2^25.
uint32_t FramesToEnd(uint32_t position, uint32_t end, uint32_t step, uint32_t limit) {
  if (position >= end) return 1;
  if (position + limit * step < end) return limit;  // most blocks: no division
  const uint32_t toEnd = (end - position + step - 1) / step;
  return toEnd < limit ? toEnd : limit;
}

// A forward voice, the common case, kept tight: the frames before the end are
// counted first and mixed as one run, with no end test inside. Positions stay
// below 2^30 and steps below 2^16: the sums never wrap.
void MixForward(Gf1Voice& v, const uint8_t* memory, Gf1SideGains g, Gf1Sums sums, uint32_t frames) {
  const uint32_t step = Gf1Step(v);
  uint32_t done = 0;
  while (done < frames) {
    const uint32_t position = v.position;
    const uint32_t run = FramesToEnd(position, v.end, step, frames - done);
    Gf1MixRunFrames(
        {memory, position, step, static_cast<uint32_t>(g.left), static_cast<uint32_t>(g.right)},
        sums.From(done), run);
    v.position = position + run * step;
    done += run;
    if (v.position < v.end) return;  // the block ended first
    Gf1PassEnd(v);
    if (!Gf1VoiceRunning(v) || (v.control & kGf1Backward) != 0) {
      MixGeneral(v, memory, g, sums.From(done), frames - done);
      return;
    }
  }
}

void MixVoice(Gf1Voice& v, const uint8_t* memory, Gf1Sums sums, uint32_t frames) {
  const Gf1SideGains g = Gf1VoiceGains(v);
  if (g.left == 0 && g.right == 0) {
    AdvanceOnly(v, frames);
  } else if ((v.control & kGf1Backward) == 0) {
    MixForward(v, memory, g, sums, frames);
  } else {
    MixGeneral(v, memory, g, sums, frames);
  }
}

// The voice over the block, cut where its ramp steps so that each piece has
// one gain.
void RunVoice(Gf1Voice& v, const uint8_t* memory, Gf1Sums sums, uint32_t frames) {
  uint32_t done = 0;
  while (done < frames) {
    const bool ramping = Gf1RampRunning(v);
    if (!ramping && !Gf1VoiceRunning(v)) return;
    if (ramping && v.rampCountdown == 0) v.rampCountdown = Gf1RampInterval(v.rampRate);
    uint32_t run = frames - done;
    if (ramping) run = std::min<uint32_t>(run, v.rampCountdown);
    if (Gf1VoiceRunning(v)) MixVoice(v, memory, sums.From(done), run);
    done += run;
    if (ramping) {
      v.rampCountdown = static_cast<uint16_t>(v.rampCountdown - run);
      if (v.rampCountdown == 0) {
        Gf1RampStep(v);
        v.rampCountdown = Gf1RampInterval(v.rampRate);
      }
    }
  }
}

}  // namespace

void Gf1Mix(Gf1State& state, Gf1MixSums& sums, int16_t* stereo, uint32_t frames,
            const Gf1OutputStage& stage) {
  frames = std::min(frames, kGf1MixBlock);
  int32_t* const left = sums.left.data();
  int32_t* const right = sums.right.data();
  if (state.memory.size() != kGf1MemorySize) state.memory.resize(kGf1MemorySize, 0);
  if ((state.global.reset & kGf1ResetRun) != 0) {
    const uint32_t active = Gf1ActiveVoiceCount(state.global.activeVoices);
    for (uint32_t n = 0; n < active; ++n) {
      RunVoice(state.voices[n], state.memory.data(), {left, right}, frames);
    }
  }
  if (Gf1OutputOn(state.global)) {
    uint32_t done = 0;
    if (!stage.IsIdentity()) {
      done = Gf1StageClipAndClearWide(stage, left, right, stereo, frames);
      Gf1ApplyStage(stage, left + done, right + done, frames - done);
    }
    Gf1ClipAndClearSums(left + done, right + done, stereo + 2 * done, frames - done);
  } else {
    std::fill_n(stereo, 2 * frames, int16_t{0});
    std::fill_n(left, frames, 0);
    std::fill_n(right, frames, 0);
  }
}

}  // namespace pc
