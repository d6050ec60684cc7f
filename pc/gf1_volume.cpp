#include "pc/gf1_volume.h"

namespace pc {

void Gf1RampStep(Gf1Voice& v) {
  const int32_t step = v.rampRate & 0x3F;
  const int32_t lower = int32_t{v.rampStart} << 4;
  const int32_t upper = int32_t{v.rampEnd} << 4;
  const bool down = (v.rampControl & kGf1Backward) != 0;
  const int32_t next = down ? int32_t{v.level} - step : int32_t{v.level} + step;
  const bool atBound = down ? next <= lower : next >= upper;
  if (!atBound) {
    v.level = static_cast<uint16_t>(next);
    return;
  }
  const int32_t bound = down ? lower : upper;
  if ((v.rampControl & kGf1Loop) == 0) {
    v.level = static_cast<uint16_t>(bound);
    v.rampControl = static_cast<uint8_t>(v.rampControl | kGf1Stopped);
  } else if ((v.rampControl & kGf1Bidirectional) != 0) {
    v.level = static_cast<uint16_t>(bound);
    v.rampControl = static_cast<uint8_t>(v.rampControl ^ kGf1Backward);
  } else {
    v.level = static_cast<uint16_t>(down ? upper : lower);
  }
}

}  // namespace pc
