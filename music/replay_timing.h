// The replay's clock and song position.
#pragma once

#include <array>
#include <cstdint>

namespace velmora {

// The full replay's tick in units of exactStep: a tick lasts 2.5 / BPM s and an
// interrupt divisor / 1,193,182 s, so an interrupt adds BPM * 2 * divisor and a
// tick is 5 * 1,193,182 (ExactTickStepFor).
inline constexpr uint32_t kPitClockHz = 1193182;
inline constexpr uint32_t kExactTickUnit = 5 * kPitClockHz;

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

  // Kept by the full replay only. Its ticks come from an exact fraction of
  // the timer: exactStep is added every interrupt, and kExactTickUnit of it
  // is a tick (see ExactTickStep).
  uint32_t exactStep = 0;
  uint32_t exactAccumulator = 0;
  uint8_t patternDelay = 0;  // EEx: repeats of the current row still to come
  bool jumped = false;       // a B or D on the row
  bool loopJump = false;     // an E6x on the row jumps back to loopTarget
  uint16_t loopTarget = 0;
  // Rows played since the song last began again, a bit per order and row: a
  // row played twice (but for pattern loops) means the song repeats.
  std::array<uint64_t, 128> visited{};
  // Every 8xx of the song is 00..0F: the card's 16 pan positions, as the
  // demo's song writes them; else 00..FF.
  bool panNibbles = false;
  uint32_t rowsThisPass = 0;  // rows played since the song last began
  uint32_t wraps = 0;         // times the song has come round
  bool stopped = false;       // F00: the song ends
};

}  // namespace velmora
