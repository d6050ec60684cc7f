// Effects as a table of cases: a channel record and one cell in, the row
// step and a number of ticks run, record and timing fields out.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "music/effects.h"
#include "music/gf1_tables.h"
#include "music/period_table.h"
#include "music/replay.h"
#include "support/fake_machine.h"

namespace velmora {
namespace {

using Opt = std::optional<uint32_t>;

// Record fields before the row; unset ones stay as a fresh record has them.
struct In {
  // Apply copies each field into channel 0's record only when it is set, cast to that record
  // field's own type; unset fields keep the value a default-built record has.
  Opt period{}, volume{}, sample{}, finetuneRow{}, portaTarget{}, portaSpeed{}, vibratoPos{},
      vibratoDepth{}, vibratoSpeed{}, pan{}, pendingPan{}, frequency{};
};

// Expected values after the row step and the ticks. Check compares only the fields a case sets, so
// each case names just the fields it is about.
struct Out {
  // From period to voiceMode the values are read from channel 0's record, syncFlag from the
  // player's SyncFlag, and the rest from the player's replay timing.
  Opt period{}, frequency{}, volume{}, param{}, portaTarget{}, portaSpeed{}, vibratoDepth{},
      vibratoSpeed{}, sampleOffset{}, triggerMode{}, ticksSinceRow{}, pendingPan{}, sample{},
      finetuneRow{}, end{}, voiceMode{}, syncFlag{}, ticksPerRow{}, tickCountdown{},
      tickIncrement{}, currentRow{}, orderPosition{}, breakRow{};
};

// One row of a table. RunCases builds a fresh player for it, applies `in`, runs ChannelRowStep
// with `cell` on channel 0, calls TickStep `ticks` times and checks `out`. The name leads every
// failure message.
struct Case {
  std::string name;
  In in;
  // Throughout the tables a cell is written as {sample, period, effect, param}; for example {1,
  // 428, 0, 0} is the note-with-sample case.
  Cell cell;
  // Number of TickStep calls after the row step; 0 checks what the row step alone left.
  int ticks;
  Out out;
};

// Indexes FreqTable directly by period, so expected frequencies follow the table rather than fixed
// numbers. The period must lie within the table.
uint32_t Freq(uint32_t period) { return FreqTable[period]; }
// Gives the period of note n in finetune row `row`. Note(0, 36) is 428, and the arpeggio's +3 and
// +7 semitones are Note(0, 39) and Note(0, 43).
uint32_t Note(size_t row, size_t n) { return PeriodTable[row][n]; }

// Sample 1: 1,000 bytes, volume 40. Sample 2: 65,534 bytes, loop 6,244 + 59,290,
// volume 64. Sample 3: finetune 2. Sample 4: finetune byte 12h (outside 0..15).
void SetUpSamples(ModuleState& module) {
  // The entries lie back to back: each first value is the previous entry's first value plus its
  // length (0, 1000, 66534, 67034).
  module.SampleTable[0] = {0, 1000, 40, 0, 0, 0};
  // 6,244 + 59,290 = 65,534, so the loop ends at the sample's end. The 9FF case expects 65,280 =
  // 0xFF x 256 because that is still below this loop end.
  module.SampleTable[1] = {1000, 65534, 64, 0, 6244, 59290};
  module.SampleTable[2] = {66534, 500, 30, 2, 0, 0};
  // 0x12 has low nibble 2, so the finetune case expects finetuneRow 2, the same as for sample 3.
  module.SampleTable[3] = {67034, 500, 30, 0x12, 0, 0};
}

void Apply(const In& in, ChannelRecord& r) {
  auto set = [](const Opt& v, auto& field) {
    // The lambda is generic, so one helper serves record fields of different widths.
    if (v) field = static_cast<std::remove_reference_t<decltype(field)>>(*v);
  };
  set(in.period, r.period);
  set(in.volume, r.volume);
  set(in.sample, r.sample);
  set(in.finetuneRow, r.finetuneRow);
  set(in.portaTarget, r.portaTarget);
  set(in.portaSpeed, r.portaSpeed);
  set(in.vibratoPos, r.vibratoPos);
  set(in.vibratoDepth, r.vibratoDepth);
  set(in.vibratoSpeed, r.vibratoSpeed);
  set(in.pan, r.pan);
  set(in.pendingPan, r.pendingPan);
  set(in.frequency, r.frequency);
}

// Only channel 0 and the timing are read, because RunCases sets ChannelCount to 1 and steps only
// channel 0.
void Check(const Case& c, const PlayerState& p) {
  const ChannelRecord& r = p.channels[0];
  const ReplayTiming& t = p.timing;
  // Fields the case leaves unset are skipped. `got` is widened to uint32_t so that every field
  // compares against the same optional type.
  auto expect = [&c](const char* field, const Opt& want, uint32_t got) {
    if (want) {
      EXPECT_EQ(got, *want) << c.name << ": " << field;
    }
  };
  expect("period", c.out.period, r.period);
  expect("frequency", c.out.frequency, r.frequency);
  expect("volume", c.out.volume, r.volume);
  expect("param", c.out.param, r.param);
  expect("portaTarget", c.out.portaTarget, r.portaTarget);
  expect("portaSpeed", c.out.portaSpeed, r.portaSpeed);
  expect("vibratoDepth", c.out.vibratoDepth, r.vibratoDepth);
  expect("vibratoSpeed", c.out.vibratoSpeed, r.vibratoSpeed);
  expect("sampleOffset", c.out.sampleOffset, r.sampleOffset);
  expect("triggerMode", c.out.triggerMode, r.triggerMode);
  expect("ticksSinceRow", c.out.ticksSinceRow, r.ticksSinceRow);
  expect("pendingPan", c.out.pendingPan, r.pendingPan);
  expect("sample", c.out.sample, r.sample);
  expect("finetuneRow", c.out.finetuneRow, r.finetuneRow);
  expect("end", c.out.end, r.end);
  expect("voiceMode", c.out.voiceMode, r.voiceMode);
  expect("SyncFlag", c.out.syncFlag, p.SyncFlag);
  expect("TicksPerRow", c.out.ticksPerRow, t.TicksPerRow);
  expect("TickCountdown", c.out.tickCountdown, t.TickCountdown);
  expect("TickIncrement", c.out.tickIncrement, t.TickIncrement);
  expect("CurrentRow", c.out.currentRow, t.CurrentRow);
  expect("OrderPosition", c.out.orderPosition, t.OrderPosition);
  expect("BreakRow", c.out.breakRow, t.BreakRow);
}

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Each case gets its own machine and player, so no state carries from one case to the next.
    testing::FakeMachine m;
    PlayerState p;
    p.ChannelCount = 1;
    SetUpSamples(p.module);
    // Speed 6 with a full countdown. The F cases check that F00 and F7D leave these values as they
    // are, while F01..F1F change both.
    p.timing.TicksPerRow = 6;
    p.timing.TickCountdown = 6;
    // Row 10 and position 3 are starting points for the B and D cases: both set CurrentRow to 63,
    // and only B replaces OrderPosition while D leaves it at 3.
    p.timing.CurrentRow = 10;
    p.timing.OrderPosition = 3;
    // 0x0CCCCCCC is what tempo 125 (F7D, 50 ticks a second) produces, so both F00 and F7D expect
    // this value back.
    p.timing.TickIncrement = 0x0CCCCCCC;
    Apply(c.in, p.channels[0]);
    ChannelRowStep(m, p, 0, c.cell);
    // TickStep takes only the player, so the ticks work from what the row step left in the record.
    for (int i = 0; i < c.ticks; ++i) TickStep(p);
    Check(c, p);
  }
}

TEST(RowStepCell, NotesSamplesAndTheirBounds) {
  // triggerMode 2 marks a note start, 1 a sample change without one, and 0 neither, as the cases
  // below expect.
  RunCases({
      {"note with sample",
       {},
       {1, 428, 0, 0},
       0,
       {.period = 428,
        .frequency = 249,
        .volume = 40,
        .triggerMode = 2,
        .sample = 1,
        .end = 1000,
        .voiceMode = 0}},
      {"header volume 64 plays as 63, loop end is the end",
       {},
       {2, 428, 0, 0},
       0,
       {.volume = 63, .end = 65534, .voiceMode = 8}},
      {"sample without note: change only",
       {.period = 300},
       {1, 0, 0, 0},
       0,
       {.period = 300, .triggerMode = 1, .sample = 1}},
      {"period above 3628 plays as 3628",
       {},
       {1, 4000, 0, 0},
       0,
       {.period = 3628, .frequency = 29, .portaTarget = 3628}},
      {"sample number above 31 names no sample",
       {.sample = 1},
       {40, 428, 0, 0},
       0,
       {.period = 428, .triggerMode = 2, .sample = 1}},
      {"finetune byte above 15 uses its low nibble", {}, {4, 428, 0, 0}, 0, {.finetuneRow = 2}},
      {"a note resets the vibrato phase but keeps the period's slide memory",
       {.portaSpeed = 9, .vibratoPos = 40},
       {0, 428, 0, 0},
       0,
       {.portaSpeed = 9}},
      {"effects 0..6 keep the frequency the last tick gave",
       {.period = 428, .frequency = 300},
       {0, 0, 1, 0},
       0,
       {.frequency = 300}},
      {"effects from 7 refresh it from the period",
       {.period = 428, .frequency = 300},
       {0, 0, 0xC, 0x20},
       0,
       {.frequency = 249}},
  });
}

TEST(Effects, PortamentoAndVibrato) {
  // Worked cases: 3 00 reuses speed 8, so two ticks take 428 to 412. 5 31 adds 3 - 1 = 2 to volume
  // 20 each tick, giving 24 after two ticks, while the remembered speed 4 slides 428 to 420.
  RunCases({
      {"3xx: no note starts, the period slides",
       {.period = 428},
       {0, 214, 3, 0x10},
       1,
       {.period = 412,
        .frequency = Freq(412),
        .param = 0x10,
        .portaTarget = 214,
        .portaSpeed = 16,
        .triggerMode = 0}},
      {"3xx with a sample number is a sample change",
       {.period = 428},
       {1, 214, 3, 0x10},
       0,
       {.period = 428, .triggerMode = 1}},
      {"3 00 takes the remembered speed",
       {.period = 428, .portaTarget = 214, .portaSpeed = 8},
       {0, 0, 3, 0},
       2,
       {.period = 412, .param = 8, .portaSpeed = 8}},
      {"3xx stops at the target",
       {.period = 220, .portaTarget = 214},
       {0, 0, 3, 16},
       1,
       {.period = 214}},
      {"3xx upwards", {.period = 200, .portaTarget = 214}, {0, 0, 3, 10}, 2, {.period = 214}},
      {"5xy: volume x - y, then portamento at the remembered speed",
       {.period = 428, .volume = 20, .portaTarget = 400, .portaSpeed = 4},
       {0, 0, 5, 0x31},
       2,
       {.period = 420, .volume = 24}},
      {"5xy with a note does not restart",
       {.period = 428},
       {0, 300, 5, 0},
       0,
       {.period = 428, .portaTarget = 300, .triggerMode = 0}},
      {"4xy: first tick lowers the period",
       {.period = 428},
       {0, 0, 4, 0x48},
       1,
       {.period = 428,
        .frequency = Freq(422),
        .param = 0x48,
        .vibratoDepth = 8,
        .vibratoSpeed = 64}},
      {"4 00 takes both memories",
       {.vibratoDepth = 8, .vibratoSpeed = 64},
       {0, 0, 4, 0},
       0,
       {.param = 0x48}},
      {"4x0 keeps the depth",
       {.vibratoDepth = 8, .vibratoSpeed = 64},
       {0, 0, 4, 0x20},
       0,
       {.param = 0x28, .vibratoSpeed = 32}},
      {"4xy is held within the row's upper bound",
       {.period = 3424, .vibratoPos = 0xBC},
       {0, 0, 4, 0x1F},
       1,
       {.period = 3424, .frequency = Freq(3424)}},
      {"6xy: volume x - y, then vibrato with the memories",
       {.period = 428, .volume = 20, .vibratoDepth = 8, .vibratoSpeed = 64},
       {0, 0, 6, 0x03},
       1,
       {.frequency = Freq(422), .volume = 17}},
      {"6xy volume never below 0", {.volume = 2}, {0, 0, 6, 0x0F}, 1, {.volume = 0}},
  });
}

TEST(Effects, SlidesStopAtTheRowBounds) {
  // Five ticks of 1FF would go far past the bound, so the result 14 is the lower bound of finetune
  // row 2. Likewise 2xx from 3300 by 0x40 stops at 3376.
  RunCases({
      {"1xx stops at the lower bound of finetune 2",
       {.period = 428, .finetuneRow = 2},
       {0, 0, 1, 0xFF},
       5,
       {.period = 14, .frequency = Freq(14)}},
      {"1 00 sets the frequency from the period",
       {.period = 428, .frequency = 1},
       {0, 0, 1, 0},
       1,
       {.period = 428, .frequency = 249}},
      {"2xx stops at the upper bound of finetune 2",
       {.period = 3300, .finetuneRow = 2},
       {0, 0, 2, 0x40},
       5,
       {.period = 3376, .frequency = Freq(3376)}},
      {"E1y: period down, frequency not yet",
       {.period = 428},
       {0, 0, 0xE, 0x15},
       0,
       {.period = 423, .frequency = 249}},
      {"E1y stops at the lower bound", {.period = 20}, {0, 0, 0xE, 0x1F}, 0, {.period = 14}},
      {"E2y stops at the upper bound",
       {.period = 3370, .finetuneRow = 2},
       {0, 0, 0xE, 0x2F},
       0,
       {.period = 3376}},
  });
}

TEST(Effects, Arpeggio) {
  const uint32_t base = Note(0, 36);  // 428
  // With 0x37 the ticks play the base, +3, +7 and then the base again, so the state after 0 to 3
  // ticks gives each step of the cycle.
  RunCases({
      {"row time: the note and x, y semitones up",
       {},
       {1, 428, 0, 0x37},
       0,
       {.frequency = Freq(base)}},
      {"tick 1 plays +x",
       {},
       {1, 428, 0, 0x37},
       1,
       {.period = 428, .frequency = Freq(Note(0, 39))}},
      {"tick 2 plays +y", {}, {1, 428, 0, 0x37}, 2, {.frequency = Freq(Note(0, 43))}},
      {"tick 3 plays the base", {}, {1, 428, 0, 0x37}, 3, {.frequency = Freq(base)}},
      {"the raised notes stop at the row's last note",
       {.period = 15},
       {0, 0, 0, 0xFF},
       1,
       {.frequency = Freq(Note(0, 95))}},
      {"000 does nothing on ticks",
       {.period = 428, .frequency = 5},
       {0, 0, 0, 0},
       2,
       {.frequency = 5}},
  });
}

TEST(Effects, VolumeCommands) {
  // C clamps at 63 even for 0x40. When both nibbles of A are set only x counts, as A1F shows.
  RunCases({
      {"C40 sets 63", {}, {0, 0, 0xC, 0x40}, 0, {.volume = 63}},
      {"C7F sets 63", {}, {0, 0, 0xC, 0x7F}, 0, {.volume = 63}},
      {"C20 sets 32", {}, {0, 0, 0xC, 0x20}, 0, {.volume = 32}},
      {"A1F raises by 1 and ignores the F", {.volume = 10}, {0, 0, 0xA, 0x1F}, 1, {.volume = 11}},
      {"A0F lowers by 15, not below 0", {.volume = 10}, {0, 0, 0xA, 0x0F}, 1, {.volume = 0}},
      {"Axy stops at 63", {.volume = 60}, {0, 0, 0xA, 0xF0}, 2, {.volume = 63}},
      {"EAy stops at 63", {.volume = 60}, {0, 0, 0xE, 0xAF}, 0, {.volume = 63}},
      {"EBy stops at 0", {.volume = 10}, {0, 0, 0xE, 0xBF}, 0, {.volume = 0}},
  });
}

TEST(Effects, OffsetsPanAndTimedCommands) {
  // 9xx multiplies its parameter by 256: 0x02 gives 512. 0x04 gives 1024, which is past sample 1's
  // 1000 bytes, so playback starts at 999.
  RunCases({
      {"9xx offset", {}, {1, 428, 9, 0x02}, 0, {.sampleOffset = 512}},
      {"9xx at or past the end starts one byte before it",
       {},
       {1, 428, 9, 0x04},
       0,
       {.sampleOffset = 999}},
      {"9xx on a looped sample measures to the loop end",
       {},
       {2, 428, 9, 0xFF},
       0,
       {.sampleOffset = 65280}},
      {"8xx requests the pan from tick 1",
       {.pan = 7, .pendingPan = 7},
       {0, 0, 8, 0x0C},
       1,
       {.pendingPan = 0x0C}},
      {"8xx does nothing on the row tick",
       {.pan = 7, .pendingPan = 7},
       {0, 0, 8, 0x0C},
       0,
       {.pendingPan = 7}},
      {"E93 retriggers on tick 3",
       {.period = 428},
       {0, 0, 0xE, 0x93},
       3,
       {.triggerMode = 2, .ticksSinceRow = 0}},
      {"E92 again on tick 4",
       {.period = 428},
       {0, 0, 0xE, 0x92},
       4,
       {.triggerMode = 2, .ticksSinceRow = 0}},
      {"E90 never fires",
       {.period = 428},
       {0, 0, 0xE, 0x90},
       5,
       {.triggerMode = 0, .ticksSinceRow = 5}},
      {"EC2 cuts on tick 2",
       {.period = 428},
       {1, 428, 0xE, 0xC2},
       2,
       {.period = 0, .frequency = 0}},
      {"EC keeps the frequency on its row tick",
       {.period = 428, .frequency = 7},
       {0, 0, 0xE, 0xC3},
       0,
       {.frequency = 7}},
      {"EC0 never cuts", {.period = 428}, {0, 0, 0xE, 0xC0}, 5, {.period = 428}},
      {"ED2 holds the note back",
       {.period = 300, .frequency = 7},
       {1, 428, 0xE, 0xD2},
       1,
       {.period = 300, .frequency = 7, .portaTarget = 428, .triggerMode = 0, .sample = 1}},
      {"ED2 starts it on tick 2",
       {.period = 300},
       {1, 428, 0xE, 0xD2},
       2,
       {.period = 428, .frequency = 249, .triggerMode = 2}},
      {"ED0 never plays the note",
       {.period = 300},
       {0, 428, 0xE, 0xD0},
       5,
       {.period = 300, .triggerMode = 0}},
      {"7xx raises SyncFlag", {}, {1, 428, 7, 0x55}, 0, {.triggerMode = 2, .syncFlag = 1}},
  });
}

TEST(Effects, SongAndTempoCommands) {
  // Ticks a second are tempo x 2 / 5 rounded down, and TickIncrement is 2^32 x that / 1000 rounded
  // down. 0x20 gives 12 and 51539607, and 0xFF gives 102 and 438086664. D's parameter reads as two
  // decimal digits, so D4A is 4 x 10 + 10 = 50 and D5F is 65, held at 63.
  RunCases({
      {"F00 changes nothing",
       {},
       {0, 0, 0xF, 0x00},
       0,
       {.ticksPerRow = 6, .tickCountdown = 6, .tickIncrement = 0x0CCCCCCC}},
      {"F01: every tick a row", {}, {0, 0, 0xF, 0x01}, 0, {.ticksPerRow = 1, .tickCountdown = 1}},
      {"F1F: 31 ticks per row", {}, {0, 0, 0xF, 0x1F}, 0, {.ticksPerRow = 31, .tickCountdown = 31}},
      {"F20: 12 ticks a second",
       {},
       {0, 0, 0xF, 0x20},
       0,
       {.ticksPerRow = 6, .tickIncrement = 51539607}},
      {"F7D: 50 ticks a second", {}, {0, 0, 0xF, 0x7D}, 0, {.tickIncrement = 0x0CCCCCCC}},
      {"F80: 51 ticks a second", {}, {0, 0, 0xF, 0x80}, 0, {.tickIncrement = 0x0D0E5604}},
      {"FFF: 102 ticks a second", {}, {0, 0, 0xF, 0xFF}, 0, {.tickIncrement = 438086664}},
      {"Bxx", {}, {0, 0, 0xB, 0x05}, 0, {.currentRow = 63, .orderPosition = 5, .breakRow = 0}},
      {"D16 starts the next pattern at row 16",
       {},
       {0, 0, 0xD, 0x16},
       0,
       {.currentRow = 63, .orderPosition = 3, .breakRow = 16}},
      {"D63", {}, {0, 0, 0xD, 0x63}, 0, {.breakRow = 63}},
      {"D99 counts as 63", {}, {0, 0, 0xD, 0x99}, 0, {.breakRow = 63}},
      {"D5F would be row 65: held at 63", {}, {0, 0, 0xD, 0x5F}, 0, {.breakRow = 63}},
      {"D4A is row 50", {}, {0, 0, 0xD, 0x4A}, 0, {.breakRow = 50}},
  });
}

TEST(Effects, SyncReportsTheCellItCameFrom) {
  // Channel 13 of 14 is used, with playingOrder and playingRow set directly, so the happening's
  // order, row and channel can only come from these values and from the channel index passed in.
  testing::FakeMachine m;
  PlayerState p;
  p.ChannelCount = 14;
  p.timing.playingOrder = 4;
  p.timing.playingRow = 33;
  ChannelRowStep(m, p, 13, {0, 0, 7, 0});
  // A single 7xx cell must report exactly one happening.
  ASSERT_EQ(m.happenings.size(), 1u);
  EXPECT_EQ(m.happenings[0].kind, Happening::Kind::SyncRaised);
  EXPECT_EQ(m.happenings[0].order, 4);
  EXPECT_EQ(m.happenings[0].row, 33);
  EXPECT_EQ(m.happenings[0].channel, 13);
  EXPECT_EQ(p.SyncFlag, 1);
}

}  // namespace
}  // namespace velmora
