#include "music/effects.h"

#include <algorithm>

#include "music/gf1_tables.h"
#include "music/period_table.h"
#include "music/replay.h"
#include "music/vibrato_table.h"

namespace velmora {
namespace {

uint8_t High(uint8_t param) { return static_cast<uint8_t>(param >> 4); }
uint8_t Low(uint8_t param) { return static_cast<uint8_t>(param & 0x0Fu); }

// A period kept within [lower, upper] (the bounds of the channel's period row).
uint16_t ClampPeriod(int32_t period, uint16_t lower, uint16_t upper) {
  return static_cast<uint16_t>(std::clamp<int32_t>(period, lower, upper));
}

// Volume arithmetic: below 0 gives 0, 64 or more gives 63.
uint16_t ClampVolume(int32_t volume) {
  return static_cast<uint16_t>(std::clamp<int32_t>(volume, 0, kMaxVolume));
}

void SetPeriodAndFrequency(ChannelRecord& r, uint16_t period) {
  r.period = period;
  r.frequency = FrequencyOf(period);
}

// --- row time ----------------------------------------------------------------

// Three notes of the channel's period row: the one nearest its period and the
// ones x and y semitones above it, the raised ones stopping at the row's end.
void ArpeggioRowTime(ChannelRecord& r) {
  const PeriodRow& row = PeriodTable[FinetuneRowOf(r.finetuneRow)];
  const size_t base = NearestNote(row, r.period);
  const auto raised = [&](uint8_t semitones) {
    return row[std::min(base + semitones, kNotesPerRow - 1)];
  };
  r.arpPeriods = {row[base], raised(High(r.param)), raised(Low(r.param))};
}

void TonePortaRowTime(ChannelRecord& r) {
  uint8_t speed = r.param;
  if (speed == 0) speed = static_cast<uint8_t>(r.portaSpeed);
  r.portaSpeed = speed;
  r.param = speed;
}

void VibratoRowTime(ChannelRecord& r) {
  uint8_t depth = Low(r.param);
  uint8_t speed = High(r.param);
  if (depth == 0) depth = r.vibratoDepth;
  if (speed == 0) speed = static_cast<uint8_t>(r.vibratoSpeed / 16);
  r.vibratoDepth = depth;
  r.vibratoSpeed = static_cast<uint8_t>(speed * 16);
  r.param = static_cast<uint8_t>(speed * 16 + depth);
}

void Sync(Machine& machine, PlayerState& player, uint16_t channel) {
  player.SyncFlag = 1;
  machine.Report(
      {Happening::Kind::SyncRaised, player.timing.playingOrder, player.timing.playingRow, channel});
}

void SampleOffsetRowTime(ChannelRecord& r) {
  r.sampleOffset = static_cast<uint16_t>(r.param * 256u);
  if (r.sampleOffset >= r.end) r.sampleOffset = static_cast<uint16_t>(r.end - 1u);
}

void PositionJump(ReplayTiming& t, uint8_t param) {
  t.CurrentRow = kLastRow;
  t.OrderPosition = param;
}

// Rows above 63 (a low nibble above 9) are taken as 63: the pattern has no more.
void PatternBreak(ReplayTiming& t, uint8_t param) {
  t.CurrentRow = kLastRow;
  const uint8_t v = param >= 0x64 ? uint8_t{0x63} : param;
  const uint16_t row = static_cast<uint16_t>(10 * High(v) + Low(v));
  t.BreakRow = std::min(row, kLastRow);
}

void SpeedTempo(ReplayTiming& t, uint8_t param) {
  if (param == 0) return;
  if (param < 0x20) {
    t.TicksPerRow = param;
    t.TickCountdown = param;
    return;
  }
  t.TickIncrement = TickIncrementFor(TickRateOf(param));
}

void ExtendedRowTime(ChannelRecord& r) {
  const uint8_t y = Low(r.param);
  switch (High(r.param)) {
    case kFineSlideUp:
      r.period = ClampPeriod(int32_t{r.period} - y, LowerPeriod(r.finetuneRow), UINT16_MAX);
      break;
    case kFineSlideDown:
      r.period = ClampPeriod(int32_t{r.period} + y, 0, UpperPeriod(r.finetuneRow));
      break;
    case kFineVolumeUp: r.volume = ClampVolume(int32_t{r.volume} + y); break;
    case kFineVolumeDown: r.volume = ClampVolume(int32_t{r.volume} - y); break;
    default: break;  // note cut and delay act on later ticks; the rest do nothing
  }
}

// --- the full replay's row time ----------------------------------------------

// 8xx: 00 left to FF right, on the card's 16 pan positions.
uint8_t PanOf(uint8_t param) { return static_cast<uint8_t>((param * 15u + 127u) / 255u); }

void TremoloRowTime(ChannelRecord& r) {
  if (High(r.param) != 0) r.tremoloSpeed = High(r.param);
  if (Low(r.param) != 0) r.tremoloDepth = Low(r.param);
  r.tremoloBase = r.volume;
}

// 9xx starts the row's note xx * 256 bytes in (900: the last xx); past the
// sample's end a looped sample starts at its loop, another at its last byte.
void FullSampleOffsetRowTime(ChannelRecord& r) {
  if (r.param != 0) r.offsetMemory = r.param;
  if (r.rowNote == 0) return;
  uint32_t offset = r.offsetMemory * 256u;
  if (offset >= r.end) offset = r.voiceMode == kVoiceLoop ? r.loopStart : r.end - 1u;
  r.sampleOffset = static_cast<uint16_t>(offset);
}

// Dxx: decimal row xx of the next position; a row above 63 is row 0.
void FullPatternBreak(ReplayTiming& t, uint8_t param) {
  t.CurrentRow = kLastRow;
  const uint16_t row = static_cast<uint16_t>(10 * High(param) + Low(param));
  t.BreakRow = row > kLastRow ? uint16_t{0} : row;
  t.jumped = true;
}

void FullSpeedTempo(ReplayTiming& t, uint8_t param) {
  if (param == 0) {
    t.stopped = true;
  } else if (param < 0x20) {
    t.TicksPerRow = param;
    t.TickCountdown = param;
  } else {
    t.exactStep = ExactTickStepFor(param);
  }
}

// E6x: E60 marks the row; E6x then jumps back to it x times. Each channel
// keeps its own loop, so loops on two channels nest.
void PatternLoop(ReplayTiming& t, ChannelRecord& r, uint8_t x) {
  if (x == 0) {
    r.loopRow = t.playingRow;
    return;
  }
  if (r.loopCount == 0) {
    r.loopCount = x;
  } else if (--r.loopCount == 0) {
    return;
  }
  t.loopJump = true;
  t.loopTarget = r.loopRow;
}

void FullExtendedRowTime(PlayerState& player, uint16_t channel) {
  ChannelRecord& r = player.channels[channel];
  ReplayTiming& t = player.timing;
  const uint8_t y = Low(r.param);
  switch (High(r.param)) {
    case kGlissando: r.glissando = y != 0 ? 1 : 0; break;
    case kVibratoWaveform: r.vibratoWave = y & 7u; break;
    case kTremoloWaveform: r.tremoloWave = y & 7u; break;
    case kSetFinetune: r.finetuneRow = y; break;
    case kPatternLoop: PatternLoop(t, r, y); break;
    case kCoarsePan: r.pendingPan = y; break;
    case kPatternDelay: t.patternDelay = y; break;
    case kFineSlideUp:
    case kFineSlideDown:
      ExtendedRowTime(r);
      r.frequency = FrequencyOf(r.period);  // heard on this row
      break;
    case kRetrigger:
    case kNoteCut:
    case kNoteDelay: FullEffectTick(player, channel); break;  // their tick 0
    default: ExtendedRowTime(r); break;
  }
}

// --- per tick ----------------------------------------------------------------

void SlideUp(ChannelRecord& r, uint8_t amount) {
  SetPeriodAndFrequency(
      r, ClampPeriod(int32_t{r.period} - amount, LowerPeriod(r.finetuneRow), UINT16_MAX));
}

void SlideDown(ChannelRecord& r, uint8_t amount) {
  SetPeriodAndFrequency(r, ClampPeriod(int32_t{r.period} + amount, 0, UpperPeriod(r.finetuneRow)));
}

void TonePorta(ChannelRecord& r, uint16_t speed) {
  const int32_t period = r.period;
  const int32_t target = r.portaTarget;
  int32_t moved = period;
  if (period < target) moved = std::min(period + speed, target);
  if (period > target) moved = std::max(period - speed, target);
  SetPeriodAndFrequency(r, static_cast<uint16_t>(moved));
}

void Vibrato(ChannelRecord& r, uint8_t speed, uint8_t depth) {
  r.vibratoPos = static_cast<uint8_t>(r.vibratoPos + 4u * speed);
  int32_t d = (VibratoTable[(r.vibratoPos >> 2) & 31u] * depth) >> 7;
  if ((r.vibratoPos & 0x80u) == 0) d = -d;
  const uint16_t q =
      ClampPeriod(int32_t{r.period} + d, LowerPeriod(r.finetuneRow), UpperPeriod(r.finetuneRow));
  r.frequency = FrequencyOf(q);
}

void VolumeSlideBoth(ChannelRecord& r, uint8_t param) {
  r.volume = ClampVolume(int32_t{r.volume} + High(param) - Low(param));
}

// The wave's magnitude 0..255 at a vibrato or tremolo position: sine, a ramp
// falling through the cycle, or a square; its sign comes from the half.
uint16_t WaveAt(uint8_t wave, uint8_t pos) {
  const uint16_t step = (pos >> 2) & 31u;
  switch (wave & 3u) {
    case 0: return VibratoTable[step];
    case 1: return static_cast<uint16_t>((pos & 0x80u) == 0 ? 255u - step * 8u : step * 8u);
    default: return 255;
  }
}

// On ticks after the first: the period moved by the wave (upwards in the first
// half), then the position advanced.
void FullVibrato(ChannelRecord& r) {
  const uint8_t depth = r.vibratoDepth;
  int32_t d = (WaveAt(r.vibratoWave, r.vibratoPos) * depth) >> 7;
  if ((r.vibratoPos & 0x80u) != 0) d = -d;
  const uint16_t q =
      ClampPeriod(int32_t{r.period} + d, LowerPeriod(r.finetuneRow), UpperPeriod(r.finetuneRow));
  r.frequency = FrequencyOf(q);
  r.vibratoPos = static_cast<uint8_t>(r.vibratoPos + r.vibratoSpeed / 4u);
}

void Tremolo(ChannelRecord& r) {
  int32_t d = (WaveAt(r.tremoloWave, r.tremoloPos) * r.tremoloDepth) >> 6;
  if ((r.tremoloPos & 0x80u) != 0) d = -d;
  r.volume = ClampVolume(int32_t{r.tremoloBase} + d);
  r.tremoloPos = static_cast<uint8_t>(r.tremoloPos + 4u * r.tremoloSpeed);
}

// Axy: up by x, or when x is 0 down by y.
void VolumeSlide(ChannelRecord& r, uint8_t param) {
  r.volume = High(param) != 0 ? ClampVolume(int32_t{r.volume} + High(param))
                              : ClampVolume(int32_t{r.volume} - Low(param));
}

// With glissando the slide sounds in semitones of the channel's finetune row.
void FullTonePorta(ChannelRecord& r) {
  TonePorta(r, r.portaSpeed);
  if (r.glissando == 0) return;
  const PeriodRow& row = PeriodTable[FinetuneRowOf(r.finetuneRow)];
  r.frequency = FrequencyOf(row[NearestNote(row, r.period)]);
}

// E9x, ECx, EDx by the tick in the row (tick 0 too); the fine slides again on
// the first tick of a row that EEx repeats.
void FullExtendedTick(ChannelRecord& r) {
  const uint8_t x = Low(r.param);
  const uint16_t tick = r.ticksSinceRow;
  switch (High(r.param)) {
    case kFineSlideUp:
    case kFineSlideDown:
    case kFineVolumeUp:
    case kFineVolumeDown:
      if (tick != 0) break;
      ExtendedRowTime(r);
      r.frequency = FrequencyOf(r.period);
      break;
    case kRetrigger:
      // Every x ticks; on tick 0 only a row without a note (that one has just started).
      if (x != 0 && tick % x == 0 && (tick != 0 || r.rowNote == 0)) r.triggerMode = kTriggerNote;
      break;
    case kNoteCut:
      if (tick == x) r.volume = 0;
      break;
    case kNoteDelay:
      if (tick != x || r.rowNote == 0) break;
      r.triggerMode = kTriggerNote;
      if (r.vibratoWave < 4) r.vibratoPos = 0;
      if (r.tremoloWave < 4) r.tremoloPos = 0;
      SetPeriodAndFrequency(r, r.rowNote);
      break;
    default: break;
  }
}

void ExtendedTick(ChannelRecord& r) {
  const uint8_t y = Low(r.param);
  if (y != r.ticksSinceRow) return;
  switch (High(r.param)) {
    case kRetrigger:
      r.ticksSinceRow = 0;
      r.triggerMode = kTriggerNote;
      break;
    case kNoteCut:
      r.period = 0;
      r.frequency = 0;
      break;
    case kNoteDelay:
      r.triggerMode = kTriggerNote;
      r.vibratoPos = 0;
      SetPeriodAndFrequency(r, r.portaTarget);
      break;
    default: break;
  }
}

}  // namespace

uint16_t FrequencyOf(uint16_t period) {
  return FreqTable[std::min<size_t>(period, kFreqTableSize - 1)];
}

uint16_t FinetunedPeriod(uint16_t period, uint16_t finetuneRow) {
  const size_t row = FinetuneRowOf(finetuneRow);
  if (row == 0) return period;
  return PeriodTable[row][NearestNote(PeriodTable[0], period)];
}

uint32_t TickRateOf(uint8_t param) { return 2u * param / 5u; }

uint32_t ExactTickStepFor(uint32_t bpm) { return bpm * 2u * kPlayerTimerDivisor; }

uint32_t TickIncrementFor(uint32_t ticksPerSecond) {
  return static_cast<uint32_t>((uint64_t{ticksPerSecond} << 32) / 1000u);
}

void EffectRowTime(Machine& machine, PlayerState& player, uint16_t channel) {
  ChannelRecord& r = player.channels[channel];
  if (IsFull(player)) {
    // Where the full replay differs; the other effects are the demo's.
    switch (r.effect) {
      case kTremolo: TremoloRowTime(r); return;
      case kPan: r.pendingPan = player.timing.panNibbles ? Low(r.param) : PanOf(r.param); return;
      case kSampleOffset: FullSampleOffsetRowTime(r); return;
      case kPositionJump:
        PositionJump(player.timing, r.param);
        player.timing.jumped = true;
        return;
      case kPatternBreak: FullPatternBreak(player.timing, r.param); return;
      case kExtended: FullExtendedRowTime(player, channel); return;
      case kSpeedTempo: FullSpeedTempo(player.timing, r.param); return;
      default: break;
    }
  }
  switch (r.effect) {
    case kArpeggio: ArpeggioRowTime(r); break;
    case kTonePorta: TonePortaRowTime(r); break;
    case kVibrato: VibratoRowTime(r); break;
    case kSync: Sync(machine, player, channel); break;
    case kSampleOffset: SampleOffsetRowTime(r); break;
    case kPositionJump: PositionJump(player.timing, r.param); break;
    case kSetVolume: r.volume = ClampVolume(r.param); break;
    case kPatternBreak: PatternBreak(player.timing, r.param); break;
    case kExtended: ExtendedRowTime(r); break;
    case kSpeedTempo: SpeedTempo(player.timing, r.param); break;
    default: break;  // the rest act on the other ticks only
  }
}

void FullEffectTick(PlayerState& player, uint16_t channel) {
  ChannelRecord& r = player.channels[channel];
  switch (r.effect) {
    case kTonePorta: FullTonePorta(r); return;
    case kVibrato: FullVibrato(r); return;
    case kTonePortaVolumeSlide:
      VolumeSlide(r, r.param);
      FullTonePorta(r);
      return;
    case kVibratoVolumeSlide:
      VolumeSlide(r, r.param);
      FullVibrato(r);
      return;
    case kTremolo: Tremolo(r); return;
    case kPan: return;  // set on the row's first tick
    case kExtended: FullExtendedTick(r); return;
    default: EffectTick(r); return;  // the demo's: arpeggio, slides, volume slide
  }
}

void EffectTick(ChannelRecord& r) {
  switch (r.effect) {
    case kArpeggio:
      if (r.param != 0) r.frequency = FrequencyOf(r.arpPeriods[r.arpIndex % 3u]);
      break;
    case kSlideUp: SlideUp(r, r.param); break;
    case kSlideDown: SlideDown(r, r.param); break;
    case kTonePorta: TonePorta(r, r.param); break;
    case kVibrato: Vibrato(r, High(r.param), Low(r.param)); break;
    case kTonePortaVolumeSlide:
      VolumeSlideBoth(r, r.param);
      TonePorta(r, r.portaSpeed);
      break;
    case kVibratoVolumeSlide:
      VolumeSlideBoth(r, r.param);
      Vibrato(r, static_cast<uint8_t>(r.vibratoSpeed / 16), r.vibratoDepth);
      break;
    case kPan:
      if (r.param != r.pan) r.pendingPan = r.param;
      break;
    case kVolumeSlide:
      r.volume = High(r.param) != 0 ? ClampVolume(int32_t{r.volume} + High(r.param))
                                    : ClampVolume(int32_t{r.volume} - Low(r.param));
      break;
    case kExtended: ExtendedTick(r); break;
    default: break;
  }
}

}  // namespace velmora
