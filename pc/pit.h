// Channel 0 of the 8253/8254 interval timer: its divisor sets the IRQ 0 rate.
#pragma once

#include <cstdint>

#include "pc/clock.h"

namespace pc {

struct Pit {
  uint32_t divisor = 65536;  // what the BIOS leaves: about 18.2 Hz
  Ticks nextIrq = 65536;     // emulated time of the next output edge
  uint8_t accessMode = 3;    // 1 low byte, 2 high byte, 3 low then high
  bool waitingForHigh = false;
  uint16_t pendingLow = 0;
};

// Writes to 40h (channel 0 data) and 43h (mode/command) at emulated time now.
void PitWrite(Pit& pit, uint16_t port, uint8_t value, Ticks now);

}  // namespace pc
