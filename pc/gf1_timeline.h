// Where the GF1's output stream stands in emulated time. With N active voices
// the rate is 617,400 / N frames per second, so 617,400 frames take exactly
// kPitHz * N ticks: frame k lies at epoch + k * kPitHz * N / 617,400, counted
// from the last rate change, in integers and without drift.
#pragma once

#include <cstdint>

#include "pc/clock.h"

namespace pc {

struct Gf1Timeline {
  Ticks epoch = 0;      // time of the last rate change (or whole periods after it)
  uint64_t frames = 0;  // frames rendered since epoch
  Ticks now = 0;        // the latest time the chip was brought to
};

// Frames that lie strictly before `now` and are not yet rendered. A register
// write at `now` therefore reaches the frame at `now` itself.
uint64_t Gf1FramesDue(const Gf1Timeline& t, uint32_t activeVoices, Ticks now);

// Counts `count` frames as rendered, moving the epoch on by whole periods.
void Gf1FramesRendered(Gf1Timeline& t, uint32_t activeVoices, uint64_t count);

// The rate changes at the timeline's present moment.
void Gf1RestartTimeline(Gf1Timeline& t);

}  // namespace pc
