#include "music/replay.h"

#include <algorithm>

#include "music/effects.h"
#include "music/gf1_driver.h"
#include "music/period_table.h"
#include "music/voice_stages.h"

namespace velmora {
namespace {

constexpr uint16_t kPicCommandPort = 0x20;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint16_t kPitCommandPort = 0x43;
constexpr uint16_t kPitChannel0Port = 0x40;
constexpr uint8_t kPitChannel0Mode3 = 0x36;  // channel 0, low then high byte, mode 3, binary
constexpr uint16_t kBiosTimerDivisor = 0xFFFF;
constexpr uint16_t kNewPatternRow = 64;
constexpr uint16_t kFirstRestartThatMeansZero = 120;
constexpr uint16_t kMsSinceTickAtStart = 20;  // keeps both voice stages away until the first tick
constexpr uint16_t kFadeStageMs = 4;
constexpr uint16_t kUpdateStageMs = 5;
constexpr uint16_t kMaxPeriod = 3628;
constexpr uint8_t kMaxSampleNumber = 31;

void ProgramTimer(Machine& machine, uint16_t divisor) {
  machine.Out8(kPitCommandPort, kPitChannel0Mode3);
  machine.Out8(kPitChannel0Port, static_cast<uint8_t>(divisor & 0xFFu));
  machine.Out8(kPitChannel0Port, static_cast<uint8_t>(divisor >> 8));
}

uint32_t RowBytes(const PlayerState& player) { return uint32_t{player.ChannelCount} * kCellBytes; }

// The cell at a linear address; outside the loaded pattern block (nothing
// loaded, or a state built by hand) a cell is empty.
Cell ReadCell(Machine& machine, const ModuleState& module, uint32_t address) {
  const uint32_t start = module.PatternData;
  if (address < start || address - start + kCellBytes > module.patternBytes) return {};
  const uint8_t* bytes = machine.Linear(address);
  return bytes == nullptr ? Cell{} : DecodeCell(bytes);
}

void ChangePattern(PlayerState& player) {
  ReplayTiming& t = player.timing;
  const ModuleState& module = player.module;
  if (t.OrderPosition >= module.SongLength) {
    t.OrderPosition =
        module.RestartPosition < kFirstRestartThatMeansZero ? module.RestartPosition : uint16_t{0};
  }
  // The loader refuses song lengths above 128, so the position is a list index.
  const size_t position = std::min<size_t>(t.OrderPosition, kOrderEntries - 1);
  const uint32_t pattern = module.OrderList[position];
  t.RowPointer = module.PatternData + pattern * kPatternRows * RowBytes(player) +
                 uint32_t{t.BreakRow} * RowBytes(player);
  t.CurrentRow = t.BreakRow;
  t.BreakRow = 0;
  t.OrderPosition = static_cast<uint16_t>(t.OrderPosition + 1u);
}

// A cell's sample number sets the sample up at once, with or without a note:
// its volume, card address, finetune row, loop and the end the voice runs to.
// In the full replay the voice keeps playing its sample: the new one starts
// with the next note.
void TakeSample(ChannelRecord& r, const SampleEntry& entry, uint8_t number, bool voiceFollows) {
  r.prevSample = r.sample;
  r.sample = number;
  r.volume = std::min<uint16_t>(entry.volume, kMaxVolume);
  if (voiceFollows) r.triggerMode = kTriggerSampleChange;
  r.sampleStart = entry.dramStart;
  r.finetuneRow = static_cast<uint16_t>(FinetuneRowOf(entry.finetune));
  r.loopStart = entry.loopStart;
  r.loopLength = entry.loopLength;
  r.voiceMode = kVoicePlayOnce;
  r.end = entry.length;
  if (entry.loopLength > 2) {
    r.voiceMode = kVoiceLoop;
    const uint32_t loopEnd = uint32_t{entry.loopStart} + entry.loopLength;
    if (loopEnd <= entry.length) r.end = static_cast<uint16_t>(loopEnd);
  }
}

bool IsTonePorta(uint8_t effect) { return effect == kTonePorta || effect == kTonePortaVolumeSlide; }

// Whether this interrupt brings a tick: the demo's carry out of a 32-bit
// accumulator, or the full replay's exact fraction of a tick per interrupt.
bool TickDue(PlayerState& player) {
  ReplayTiming& t = player.timing;
  if (IsFull(player)) {
    if (t.stopped) return false;
    t.exactAccumulator += t.exactStep;
    if (t.exactAccumulator < kExactTickUnit) return false;
    t.exactAccumulator -= kExactTickUnit;
    return true;
  }
  const uint32_t before = t.TickAccumulator;
  t.TickAccumulator += t.TickIncrement;
  return t.TickAccumulator < before;
}

uint64_t RowBit(uint16_t row) { return uint64_t{1} << (row & 63u); }

// Rows in one pass through a song at most: every row of 128 positions 16
// times over. Loops that never end (a loop's rows each time new) stop here.
constexpr uint32_t kMaxRowsPerPass = 128u * 64u * 16u;

// Marks the row played. A row played before means the song has come round:
// that is counted, and the marks begin again from this row.
void MarkVisited(ReplayTiming& t) {
  const size_t order = std::min<size_t>(t.playingOrder, kOrderEntries - 1);
  if ((t.visited[order] & RowBit(t.playingRow)) != 0 || ++t.rowsThisPass > kMaxRowsPerPass) {
    ++t.wraps;
    t.visited.fill(0);
    t.rowsThisPass = 1;
  }
  t.visited[order] |= RowBit(t.playingRow);
}

// E6x jumps back: the loop's rows play again without counting as a repeat of
// the song.
void LoopBack(PlayerState& player) {
  ReplayTiming& t = player.timing;
  const size_t order = std::min<size_t>(t.playingOrder, kOrderEntries - 1);
  for (uint16_t row = std::min(t.loopTarget, t.playingRow);
       row <= std::max(t.loopTarget, t.playingRow); ++row) {
    t.visited[order] &= ~RowBit(row);
  }
  t.RowPointer = t.RowPointer - uint32_t{t.playingRow} * RowBytes(player) +
                 uint32_t{t.loopTarget} * RowBytes(player);
  t.CurrentRow = t.loopTarget;
}

// EEx: the row once more, its notes not read again; every tick, the first
// too, runs the effects' tick part.
void RepeatRow(PlayerState& player) {
  for (uint16_t c = 0; c < PlayedChannels(player); ++c) {
    ChannelRecord& r = player.channels[c];
    r.prevVolume = r.volume;
    r.ticksSinceRow = 0;
    r.arpIndex = 0;
    if (r.effect == 0 && r.param == 0) continue;
    FullEffectTick(player, c);
  }
}

// Whether every 8xx in the pattern data is 8 00..0F.
bool PansAreNibbles(Machine& machine, const ModuleState& module) {
  for (uint32_t at = 0; at + kCellBytes <= module.patternBytes; at += kCellBytes) {
    const Cell cell = ReadCell(machine, module, module.PatternData + at);
    if (cell.effect == kPan && cell.param > 0x0F) return false;
  }
  return true;
}

void StartFullReplay(Machine& machine, PlayerState& player) {
  ReplayTiming& t = player.timing;
  t.panNibbles = PansAreNibbles(machine, player.module);
  t.exactStep = ExactTickStepFor(kStartTempo);
  t.exactAccumulator = 0;
  t.patternDelay = 0;
  t.jumped = t.loopJump = false;
  t.visited.fill(0);
  t.wraps = 0;
  t.rowsThisPass = 0;
  t.stopped = false;
  for (ChannelRecord& r : player.channels) {
    r.rowNote = 0;
    r.tremoloPos = r.tremoloDepth = r.tremoloSpeed = 0;
    r.vibratoWave = r.tremoloWave = r.glissando = 0;
    r.offsetMemory = 0;
    r.loopRow = 0;
    r.loopCount = 0;
  }
}

}  // namespace

uint8_t InitialPan(uint16_t channel) { return (channel & 1u) == 0 ? uint8_t{7} : uint8_t{8}; }

std::array<uint8_t, kMaxChannels> AmigaPans() {
  std::array<uint8_t, kMaxChannels> pans{};
  for (uint16_t c = 0; c < kMaxChannels; ++c) {
    const uint16_t place = c % 4u;
    pans[c] = place == 0 || place == 3 ? uint8_t{0} : uint8_t{15};
  }
  return pans;
}

void TimerInterruptEntry(void* context) {
  const auto* binding = static_cast<const TimerBinding*>(context);
  TimerInterrupt(*binding->machine, *binding->player);
}

void PlayerInit(Machine& machine, PlayerState& player) {
  // FreqTable is built when the program is compiled.
  const bool wasEnabled = machine.DisableInterrupts();
  player.card.basePort = player.GusBasePort;
  GfInit(machine, player.card);
  machine.DisableInterrupts();
  player.binding = {&machine, &player};
  const TimerVector ours{TimerInterruptEntry, &player.binding};
  player.keptProtectedVector = machine.GetTimerVector(CpuMode::Protected);
  machine.SetTimerVector(CpuMode::Protected, ours);
  // A real-mode IRQ 0 is passed up to the same handler.
  player.keptRealVector = machine.GetTimerVector(CpuMode::Real);
  machine.SetTimerVector(CpuMode::Real, ours);
  ProgramTimer(machine, kPlayerTimerDivisor);
  machine.RestoreInterrupts(true);
  machine.RestoreInterrupts(wasEnabled);
}

void PlayerStart(Machine& machine, PlayerState& player) {
  ReplayTiming& t = player.timing;
  t.CurrentRow = kNewPatternRow;
  t.OrderPosition = 0;
  t.TicksPerRow = kStartTicksPerRow;
  t.TickCountdown = 1;
  t.rowSteps = 0;
  for (ChannelRecord& r : player.channels) {
    r.frequency = 0;
    r.volume = 0;
  }
  machine.DisableInterrupts();
  t.TickIncrement = kStartTickIncrement;
  t.TickAccumulator = 0;
  t.MsSinceTick = kMsSinceTickAtStart;
  if (IsFull(player)) StartFullReplay(machine, player);
  if (player.GusEnabled == 1) {
    for (uint16_t c = 0; c < PlayedChannels(player); ++c) {
      ChannelRecord& r = player.channels[c];
      GfSelectVoice(machine, player.card, static_cast<uint8_t>(c));
      r.pan = r.pendingPan = player.startPans ? (*player.startPans)[c] : InitialPan(c);
      GfWrite8(machine, player.card, kGfPan, r.pan);
    }
  }
  machine.Report({Happening::Kind::PlayerStart});
  machine.RestoreInterrupts(true);
}

void PlayerStop(Machine& machine, PlayerState& player) {
  GfSilence(machine, player.card);
  const bool wasEnabled = machine.DisableInterrupts();
  ProgramTimer(machine, kBiosTimerDivisor);
  machine.RestoreInterrupts(true);
  machine.SetTimerVector(CpuMode::Real, player.keptRealVector);
  machine.SetTimerVector(CpuMode::Protected, player.keptProtectedVector);
  GfShutdown(machine, player.card);
  machine.Report({Happening::Kind::PlayerStop});
  machine.RestoreInterrupts(wasEnabled);
}

void TimerInterrupt(Machine& machine, PlayerState& player) {
  machine.Out8(kPicCommandPort, kEndOfInterrupt);
  ReplayTiming& t = player.timing;
  t.MsSinceTick = static_cast<uint16_t>(t.MsSinceTick + 1u);
  if (TickDue(player)) {
    t.MsSinceTick = 0;
    t.TickCountdown = static_cast<uint16_t>(t.TickCountdown - 1u);
    if (t.TickCountdown == 0) {
      RowStep(machine, player);
    } else {
      TickStep(player);
    }
  } else if (player.GusEnabled == 1) {
    if (t.MsSinceTick == kFadeStageMs) VoiceFadeStage(machine, player);
    if (t.MsSinceTick == kUpdateStageMs) VoiceUpdateStage(machine, player);
  }
  player.TickHook(player.TickHookContext);
}

void RowStep(Machine& machine, PlayerState& player) {
  ReplayTiming& t = player.timing;
  t.TickCountdown = t.TicksPerRow;
  const bool full = IsFull(player);
  if (full && t.patternDelay > 0) {
    --t.patternDelay;
    RepeatRow(player);
    return;
  }
  if (t.CurrentRow >= kNewPatternRow) ChangePattern(player);
  t.playingOrder = static_cast<uint16_t>(t.OrderPosition - 1u);
  t.playingRow = t.CurrentRow;
  ++t.rowSteps;
  if (full) {
    MarkVisited(t);
    t.jumped = t.loopJump = false;
  }
  for (uint16_t c = 0; c < PlayedChannels(player); ++c) {
    const Cell cell = ReadCell(machine, player.module, t.RowPointer + c * kCellBytes);
    ChannelRowStep(machine, player, c, cell);
  }
  // A B or D on the row wins over a loop's jump back (the loop still counts).
  if (full && t.loopJump && !t.jumped) {
    LoopBack(player);
    return;
  }
  t.CurrentRow = static_cast<uint16_t>(t.CurrentRow + 1u);
  t.RowPointer += RowBytes(player);
}

void ChannelRowStep(Machine& machine, PlayerState& player, uint16_t channel, const Cell& cell) {
  ChannelRecord& r = player.channels[channel];
  const bool full = IsFull(player);
  // Tremolo swings the volume of its own rows only.
  if (full && r.effect == kTremolo) r.volume = r.tremoloBase;
  r.prevVolume = r.volume;
  // Sample numbers above 31 name no sample: the cell counts as one without.
  if (cell.sample != 0 && cell.sample <= kMaxSampleNumber) {
    TakeSample(r, player.module.SampleTable[cell.sample - 1u], cell.sample, !full);
  }
  // A 12-bit period above the table's last entry plays as that entry.
  uint16_t period = std::min(cell.period, kMaxPeriod);
  const bool noteDelay = IsExtended(cell.effect, cell.param, kNoteDelay);
  if (full && period != 0) {
    // E5x tunes the row's own note.
    if (IsExtended(cell.effect, cell.param, kSetFinetune)) r.finetuneRow = cell.param & 0x0Fu;
    period = FinetunedPeriod(period, r.finetuneRow);
  }
  if (full) r.rowNote = period;
  if (period != 0) {
    r.portaTarget = period;
    if (IsTonePorta(cell.effect)) {
      // The period slides towards the note; no note starts.
    } else if (noteDelay) {
      r.triggerMode = kTriggerNone;
    } else {
      r.triggerMode = kTriggerNote;
      if (!full || r.vibratoWave < 4) r.vibratoPos = 0;
      if (full && r.tremoloWave < 4) r.tremoloPos = 0;
      r.period = period;
      r.frequency = FrequencyOf(period);
    }
  }
  r.arpIndex = 0;
  r.effect = cell.effect;
  r.param = cell.param;
  // The full replay sounds the channel's own period again on every row.
  if (full ? !noteDelay
           : cell.effect >= kSync && !IsExtended(cell.effect, cell.param, kNoteCut) && !noteDelay) {
    r.frequency = FrequencyOf(r.period);
  }
  r.ticksSinceRow = 0;
  EffectRowTime(machine, player, channel);
}

void TickStep(PlayerState& player) {
  for (uint16_t c = 0; c < PlayedChannels(player); ++c) {
    ChannelRecord& r = player.channels[c];
    r.prevVolume = r.volume;
    r.ticksSinceRow = static_cast<uint16_t>(r.ticksSinceRow + 1u);
    r.arpIndex = static_cast<uint16_t>((r.arpIndex + 1u) % 3u);
    if (r.effect == 0 && r.param == 0) continue;
    if (IsFull(player)) {
      FullEffectTick(player, c);
    } else {
      EffectTick(r);
    }
  }
}

}  // namespace velmora
