// The effect commands: each effect's part on the row's first tick and its
// part on every other tick of the row.
#pragma once

#include <cstdint>

#include "machine/machine.h"
#include "music/channel_record.h"
#include "music/player.h"

namespace velmora {

// Effect numbers and the sub-commands of effect E that do something.
enum Effect : uint8_t {
  kArpeggio = 0x0,
  kSlideUp = 0x1,
  kSlideDown = 0x2,
  kTonePorta = 0x3,
  kVibrato = 0x4,
  kTonePortaVolumeSlide = 0x5,
  kVibratoVolumeSlide = 0x6,
  kSync = 0x7,
  kPan = 0x8,
  kSampleOffset = 0x9,
  kVolumeSlide = 0xA,
  kPositionJump = 0xB,
  kSetVolume = 0xC,
  kPatternBreak = 0xD,
  kExtended = 0xE,
  kSpeedTempo = 0xF,
};
enum ExtendedEffect : uint8_t {
  kFineSlideUp = 0x1,
  kFineSlideDown = 0x2,
  kGlissando = 0x3,  // the full replay's from here to kPatternLoop
  kVibratoWaveform = 0x4,
  kSetFinetune = 0x5,
  kPatternLoop = 0x6,
  kTremoloWaveform = 0x7,
  kCoarsePan = 0x8,
  kRetrigger = 0x9,
  kFineVolumeUp = 0xA,
  kFineVolumeDown = 0xB,
  kNoteCut = 0xC,
  kNoteDelay = 0xD,
  kPatternDelay = 0xE,  // the full replay's
};

inline constexpr uint8_t kTremolo = 0x7;  // the full replay's effect 7

inline constexpr uint16_t kMaxVolume = 63;
inline constexpr uint16_t kLastRow = 63;

inline bool IsExtended(uint8_t effect, uint8_t param, ExtendedEffect sub) {
  return effect == kExtended && (param >> 4) == sub;
}

// The frequency value of a period. Periods never pass the table's end (the
// row engine clamps the cell's period), so this only guards hand-built state.
uint16_t FrequencyOf(uint16_t period);

// Row-time part of the channel's effect (record already holds effect and param).
void EffectRowTime(Machine& machine, PlayerState& player, uint16_t channel);
// Per-tick part; ticksSinceRow and arpIndex have already advanced.
void EffectTick(ChannelRecord& r);
// The full replay's per-tick part, on ticks 1.. of a row and on the first
// tick of a row that EEx repeats (ticksSinceRow is the tick in the row).
void FullEffectTick(PlayerState& player, uint16_t channel);

// The period a note plays at on the channel's finetune row: the cell's own
// period on row 0, else the same note of the finetune's row.
uint16_t FinetunedPeriod(uint16_t period, uint16_t finetuneRow);

// Tick rate in ticks per second for an F parameter of 20h or more, and the
// accumulator increment for a tick rate.
uint32_t TickRateOf(uint8_t param);
uint32_t TickIncrementFor(uint32_t ticksPerSecond);
// The full replay's exactStep for a tempo of `bpm` (32..255).
uint32_t ExactTickStepFor(uint32_t bpm);

}  // namespace velmora
