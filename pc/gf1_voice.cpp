#include "pc/gf1_voice.h"

namespace pc {
namespace {

uint32_t Wrap(int64_t position) {
  return static_cast<uint32_t>(static_cast<uint64_t>(position) & kGf1PositionMask);
}

void Stop(Gf1Voice& v, uint32_t at) {
  v.position = at;
  v.control = static_cast<uint8_t>(v.control | kGf1Stopped);
}

}  // namespace

void Gf1PassEnd(Gf1Voice& v) {
  const int64_t overshoot = int64_t{v.position} - int64_t{v.end};
  if ((v.control & kGf1Loop) == 0) {
    Stop(v, v.end);
  } else if ((v.control & kGf1Bidirectional) != 0) {
    v.control = static_cast<uint8_t>(v.control | kGf1Backward);
    v.position = Wrap(int64_t{v.end} - overshoot);
  } else {
    v.position = Wrap(int64_t{v.loopStart} + overshoot);
  }
}

void Gf1StepPosition(Gf1Voice& v) {
  const uint32_t step = Gf1Step(v);
  if ((v.control & kGf1Backward) == 0) {
    v.position += step;
    if (v.position >= v.end) Gf1PassEnd(v);
    return;
  }
  // Backward: the mirror image, with the loop start as the bound. Kept signed
  // so that a step below address 0 is measured, not wrapped.
  const int64_t next = int64_t{v.position} - int64_t{step};
  if (next > int64_t{v.loopStart}) {
    v.position = static_cast<uint32_t>(next);
    return;
  }
  const int64_t undershoot = int64_t{v.loopStart} - next;
  if ((v.control & kGf1Loop) == 0) {
    Stop(v, v.loopStart);
  } else if ((v.control & kGf1Bidirectional) != 0) {
    v.control = static_cast<uint8_t>(v.control & ~kGf1Backward);
    v.position = Wrap(int64_t{v.loopStart} + undershoot);
  } else {
    v.position = Wrap(int64_t{v.end} - undershoot);
  }
}

}  // namespace pc
