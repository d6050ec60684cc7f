// The replay: the timer interrupt that drives it, the row step on a row's
// first tick and the tick step on the others.
#pragma once

#include <array>
#include <cstdint>

#include "machine/machine.h"
#include "music/pattern_cell.h"
#include "music/player.h"

namespace velmora {

// PIT channel 0 divisor while the player owns the timer: 1,193,182 / 1,193 Hz.
inline constexpr uint16_t kPlayerTimerDivisor = 0x04A9;
// 50 ticks per second, the tempo at start.
inline constexpr uint32_t kStartTickIncrement = 0x0CCCCCCC;
inline constexpr uint16_t kStartTicksPerRow = 6;
inline constexpr uint32_t kStartTempo = 125;  // BPM: the same 50 ticks a second

// The IRQ 0 handler; `context` is the player's TimerBinding.
void TimerInterruptEntry(void* context);
void TimerInterrupt(Machine& machine, PlayerState& player);

void RowStep(Machine& machine, PlayerState& player);
void TickStep(PlayerState& player);

// The row step for one channel and its cell: the sample it names, its note
// (or the portamento target), then the effect's row-time work.
void ChannelRowStep(Machine& machine, PlayerState& player, uint16_t channel, const Cell& cell);

// The pan each voice gets at PlayerStart: 7 and 8 in turn from channel 0.
uint8_t InitialPan(uint16_t channel);
// Amiga-style pans for a module player: channels 1 and 4 of every four hard
// left, 2 and 3 hard right (LRRL), as the Amiga wired its four voices.
std::array<uint8_t, kMaxChannels> AmigaPans();

}  // namespace velmora
