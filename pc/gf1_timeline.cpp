#include "pc/gf1_timeline.h"

#include "pc/gf1_state.h"

namespace pc {

uint64_t Gf1FramesDue(const Gf1Timeline& t, uint32_t activeVoices, Ticks now) {
  if (now <= t.epoch) return 0;
  // The epoch is kept within a period or so of the present, so the product
  // stays far below 2^64 (it would take months of emulated time without a
  // single advance to overflow).
  const uint64_t elapsed = now - t.epoch;
  const uint64_t ticksPerPeriod = kPitHz * activeVoices;
  const uint64_t reached = (elapsed * kGf1VoiceClockHz + ticksPerPeriod - 1) / ticksPerPeriod;
  return reached > t.frames ? reached - t.frames : 0;
}

void Gf1FramesRendered(Gf1Timeline& t, uint32_t activeVoices, uint64_t count) {
  t.frames += count;
  while (t.frames >= kGf1VoiceClockHz) {
    t.frames -= kGf1VoiceClockHz;
    t.epoch += kPitHz * activeVoices;
  }
}

void Gf1RestartTimeline(Gf1Timeline& t) {
  t.epoch = t.now;
  t.frames = 0;
}

}  // namespace pc
