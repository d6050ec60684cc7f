#include "pc/pit.h"

namespace pc {
namespace {

void LoadDivisor(Pit& pit, uint16_t count, Ticks now) {
  pit.divisor = count == 0 ? 65536u : count;
  // A new count starts a fresh period from the moment it is complete.
  pit.nextIrq = now + pit.divisor;
}

}  // namespace

void PitWrite(Pit& pit, uint16_t port, uint8_t value, Ticks now) {
  if (port == 0x43) {
    if ((value >> 6) != 0) return;  // only channel 0 is wired to anything here
    const uint8_t access = (value >> 4) & 3;
    if (access == 0) return;  // counter latch: nothing to change
    pit.accessMode = access;
    pit.waitingForHigh = false;
    return;
  }
  if (port != 0x40) return;
  switch (pit.accessMode) {
    case 1: LoadDivisor(pit, value, now); break;
    case 2: LoadDivisor(pit, static_cast<uint16_t>(value << 8), now); break;
    default:
      if (!pit.waitingForHigh) {
        pit.pendingLow = value;
        pit.waitingForHigh = true;
      } else {
        pit.waitingForHigh = false;
        LoadDivisor(pit, static_cast<uint16_t>(pit.pendingLow | (value << 8)), now);
      }
      break;
  }
}

}  // namespace pc
