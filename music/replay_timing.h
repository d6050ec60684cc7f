// The replay's clock and song position.
#pragma once

#include <cstdint>

namespace velmora {

struct ReplayTiming {
  uint16_t TicksPerRow = 0;
  uint16_t TickCountdown = 0;  // ticks left in the row; the row step runs at 0
  uint16_t CurrentRow = 0;     // next row to play; 64 or more: change pattern first
  uint16_t OrderPosition = 0;  // song position loaded at the next pattern change
  uint16_t BreakRow = 0;       // row at which the next pattern starts
  uint32_t RowPointer = 0;     // linear address of the next row's first cell
  uint32_t TickIncrement = 0;  // added every interrupt; a carry is a tick
  uint32_t TickAccumulator = 0;
  uint16_t MsSinceTick = 0;  // interrupts since the last tick

  // The cell row the last row step played, as it was before any B or D of
  // that row: for the event log and traces.
  uint16_t playingOrder = 0;
  uint16_t playingRow = 0;
  uint32_t rowSteps = 0;  // row steps since PlayerStart
};

}  // namespace velmora
