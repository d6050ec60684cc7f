// The full replay on modules made here, one behaviour each: the rows it plays
// in order, how long the song lasts by ProTracker's rules (rows x speed x
// 2.5 / BPM seconds), and what the effects do tick by tick.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "music/effects.h"
#include "music/replay.h"
#include "support/fake_machine.h"
#include "support/test_module.h"

namespace velmora {
namespace {

using musictest::TestModule;
using testing::FakeMachine;

constexpr uint32_t kPatternAddress = 0x20000;
constexpr uint32_t kLongestRun = 600'000;  // interrupts
// An interrupt lasts 1193 / 1,193,182 s.
constexpr double kInterruptSeconds = 1193.0 / 1193182.0;

struct Position {
  uint16_t order;
  uint16_t row;
  friend bool operator==(const Position&, const Position&) = default;
};

void PrintTo(const Position& p, std::ostream* out) { *out << p.order << ":" << p.row; }

// Rows `from` to `to` of one position, appended to `rows`.
void Span(std::vector<Position>& rows, uint16_t order, uint16_t from, uint16_t to) {
  for (uint16_t row = from; row <= to; ++row) rows.push_back({order, row});
}

// Channel 0 as it was at each tick.
struct TickSeen {
  uint32_t interrupt;
  ChannelRecord channel;
};

// What the TickHook sees: rows, ticks, notes started (ticks counted from 1),
// and the interrupt at which the song came round or stopped.
struct Recorder {
  PlayerState* player = nullptr;
  uint32_t interrupts = 0;
  uint32_t lastRowSteps = 0;
  uint32_t ticks = 0;
  uint32_t endAt = 0;
  std::vector<Position> rows;
  std::vector<TickSeen> tickLog;
  std::vector<uint32_t> starts;  // ticks at which channel 0 started a note

  static void Hook(void* context) { static_cast<Recorder*>(context)->Interrupt(); }

  void Interrupt() {
    PlayerState& p = *player;
    ++interrupts;
    if (endAt != 0) return;
    if (p.timing.wraps != 0 || p.timing.stopped) {
      endAt = interrupts;
      return;
    }
    if (p.timing.rowSteps != lastRowSteps) {
      lastRowSteps = p.timing.rowSteps;
      rows.push_back({p.timing.playingOrder, p.timing.playingRow});
    }
    if (p.timing.MsSinceTick != 0) return;
    ++ticks;
    tickLog.push_back({interrupts, p.channels[0]});
    // With the music off no voice stage runs; the test takes its place.
    if (p.channels[0].triggerMode == kTriggerNote) starts.push_back(ticks);
    for (ChannelRecord& r : p.channels) {
      r.triggerMode = kTriggerNone;
      r.sampleOffset = 0;
    }
  }
};

class FullReplay : public ::testing::Test {
 protected:
  void Play(const TestModule& module) {
    Install(module, player_, machine_.Linear(kPatternAddress), kPatternAddress);
    player_.replay = ReplayMode::Full;
    player_.GusEnabled = 0;
    player_.MasterVolume = 45;
    PlayerInit(machine_, player_);
    recorder_.player = &player_;
    player_.TickHook = Recorder::Hook;
    player_.TickHookContext = &recorder_;
    PlayerStart(machine_, player_);
    const TimerVector v = machine_.GetTimerVector(CpuMode::Protected);
    while (recorder_.endAt == 0 && recorder_.interrupts < kLongestRun) v.routine(v.context);
  }
  // From the second tick to the row that repeats the song (or to F00's row):
  // the first tick runs at tempo 125 whatever the module sets, so the song's
  // own tempo holds from the second on.
  [[nodiscard]] double Seconds() const {
    return (recorder_.endAt - recorder_.tickLog.at(1).interrupt) * kInterruptSeconds;
  }

  FakeMachine machine_;
  PlayerState player_;
  Recorder recorder_;
};

TestModule Song(size_t patterns) {
  TestModule module(4, patterns);
  module.songLength = static_cast<uint8_t>(patterns);
  for (size_t p = 0; p < patterns; ++p) module.order[p] = static_cast<uint8_t>(p);
  module.samples[0].bytes.assign(512, 0x20);
  module.samples[0].volume = 32;
  return module;
}

Cell Effect(uint8_t effect, uint8_t param) { return {0, 0, effect, param}; }

struct TimelineCase {
  const char* name;
  TestModule module;
  std::vector<Position> rows;  // every row played, in order, up to the repeat
  uint32_t ticks;              // the song's length in ticks
  double bpm;
};

std::vector<TimelineCase> TimelineCases() {
  std::vector<TimelineCase> cases;
  {
    // Channel 0 loops rows 2-3 three times; channel 1 loops rows 0-5 twice
    // around it, and the inner loop starts afresh on the second pass.
    TestModule m = Song(1);
    m.Put(0, 2, 0, Effect(0xE, 0x60));
    m.Put(0, 3, 0, Effect(0xE, 0x62));
    m.Put(0, 0, 1, Effect(0xE, 0x60));
    m.Put(0, 5, 1, Effect(0xE, 0x61));
    std::vector<Position> rows;
    for (int pass = 0; pass < 2; ++pass) {
      Span(rows, 0, 0, 3);
      Span(rows, 0, 2, 3);
      Span(rows, 0, 2, 5);
    }
    Span(rows, 0, 6, 63);
    cases.push_back({"E6 nested on two channels", m, rows, 78 * 6, 125});
  }
  {
    // A loop's jump back and a D on the same row: the D wins.
    TestModule m = Song(2);
    m.Put(0, 1, 0, Effect(0xE, 0x60));
    m.Put(0, 4, 0, Effect(0xE, 0x62));
    m.Put(0, 4, 1, Effect(0xD, 0x10));
    std::vector<Position> rows;
    Span(rows, 0, 0, 4);
    Span(rows, 1, 10, 63);
    cases.push_back({"E6 with a break on the same row", m, rows, (5 + 54) * 6, 125});
  }
  {
    // D05 before B02 on one row: position 2 from row 5; there D70 (above
    // 63) breaks to row 0 of the next position, past the end: the song repeats.
    TestModule m = Song(3);
    m.Put(0, 2, 0, Effect(0xD, 0x05));
    m.Put(0, 2, 1, Effect(0xB, 0x02));
    m.Put(2, 10, 2, Effect(0xD, 0x70));
    std::vector<Position> rows;
    Span(rows, 0, 0, 2);
    Span(rows, 2, 5, 10);
    cases.push_back({"B and D together, D above 63", m, rows, 9 * 6, 125});
  }
  {
    // EE2 plays row 1 three times over: 18 ticks.
    TestModule m = Song(1);
    m.Put(0, 1, 0, {1, 428, 0xE, 0xD2});
    m.Put(0, 1, 1, Effect(0xE, 0xE2));
    std::vector<Position> rows;
    Span(rows, 0, 0, 63);
    cases.push_back({"EE with a note delay", m, rows, 64 * 6 + 12, 125});
  }
  for (const uint8_t tempo : {uint8_t{130}, uint8_t{131}}) {
    TestModule m = Song(1);
    m.Put(0, 0, 0, Effect(0xF, tempo));
    std::vector<Position> rows;
    Span(rows, 0, 0, 63);
    cases.push_back(
        {tempo == 130 ? "tempo 130" : "tempo 131", m, rows, 64 * 6, static_cast<double>(tempo)});
  }
  {
    // Speed 3 from row 0, and tempo 32, the slowest.
    TestModule m = Song(1);
    m.Put(0, 0, 0, Effect(0xF, 0x03));
    m.Put(0, 0, 1, Effect(0xF, 0x20));
    std::vector<Position> rows;
    Span(rows, 0, 0, 63);
    cases.push_back({"speed 3, tempo 32", m, rows, 64 * 3, 32});
  }
  {
    TestModule m = Song(1);
    m.Put(0, 10, 3, Effect(0xF, 0x00));
    std::vector<Position> rows;
    Span(rows, 0, 0, 9);
    cases.push_back({"F00 ends the song at its row", m, rows, 10 * 6, 125});
  }
  return cases;
}

TEST_F(FullReplay, RowTimelineAndDurationFollowProTrackersRules) {
  for (const TimelineCase& c : TimelineCases()) {
    SCOPED_TRACE(c.name);
    player_ = PlayerState{};
    recorder_ = Recorder{};
    Play(c.module);
    ASSERT_NE(recorder_.endAt, 0u) << "the song never ended";
    EXPECT_EQ(recorder_.rows, c.rows);
    EXPECT_EQ(recorder_.ticks, c.ticks);
    // Within one interrupt of the exact length.
    const double exact = (c.ticks - 1) * 2.5 / c.bpm;
    EXPECT_NEAR(Seconds(), exact, 1.5 * kInterruptSeconds) << "exact " << exact;
  }
}

TEST_F(FullReplay, Tempo130And131GiveDifferentLengths) {
  double seconds[2] = {};
  for (int i = 0; i < 2; ++i) {
    player_ = PlayerState{};
    recorder_ = Recorder{};
    TestModule m = Song(1);
    m.Put(0, 0, 0, Effect(0xF, static_cast<uint8_t>(130 + i)));
    Play(m);
    seconds[i] = Seconds();
  }
  // 383 ticks after the first: 7.3654 s against 7.3092 s.
  EXPECT_NEAR(seconds[0] - seconds[1], 383 * 2.5 * (1.0 / 130 - 1.0 / 131), 2 * kInterruptSeconds);
}

// ED2 on a row that EE2 repeats: the note starts on tick 2 of each of the
// three passes (ticks 9, 15, 21 of the song).
TEST_F(FullReplay, PatternDelayRepeatsANoteDelay) {
  TestModule m = Song(1);
  m.Put(0, 1, 0, {1, 428, 0xE, 0xD2});
  m.Put(0, 1, 1, Effect(0xE, 0xE2));
  Play(m);
  EXPECT_EQ(recorder_.starts, (std::vector<uint32_t>{9, 15, 21}));
}

// Notes started by E9x, ECx cuts and EDx delays, by tick of the song (speed 6).
TEST_F(FullReplay, RetriggerCutAndDelayActOnTheirTicks) {
  struct Case {
    const char* name;
    Cell cell;
    std::vector<uint32_t> starts;  // ticks of row 0 are 1..6
    uint16_t volumeAfterRow;
  };
  const Case cases[] = {
      {"E93 with a note: ticks 0 and 3", {1, 428, 0xE, 0x93}, {1, 4}, 32},
      {"E92 without a note: ticks 0, 2, 4", {0, 0, 0xE, 0x92}, {1, 3, 5}, 0},
      {"E90 does nothing", {1, 428, 0xE, 0x90}, {1}, 32},
      {"EC3 silences at tick 3", {1, 428, 0xE, 0xC3}, {1}, 0},
      {"EC0 at once", {1, 428, 0xE, 0xC0}, {1}, 0},
      {"ED4 starts the note at tick 4", {1, 428, 0xE, 0xD4}, {5}, 32},
      {"ED0 at once", {1, 428, 0xE, 0xD0}, {1}, 32},
      {"ED6 at speed 6: never", {1, 428, 0xE, 0xD6}, {}, 32},
      {"ED without a note: nothing", {0, 0, 0xE, 0xD2}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player_ = PlayerState{};
    recorder_ = Recorder{};
    TestModule m = Song(1);
    m.Put(0, 0, 0, c.cell);
    Play(m);
    std::vector<uint32_t> inRow0;
    for (uint32_t tick : recorder_.starts) {
      if (tick <= 6) inRow0.push_back(tick);
    }
    EXPECT_EQ(inRow0, c.starts);
    EXPECT_EQ(recorder_.tickLog[5].channel.volume, c.volumeAfterRow);
  }
}

// 7 4 8 at volume 32: volume + sine(position) x 8 / 64 on ticks 1..5, the
// position 16 further each tick; the next row is back at 32.
TEST_F(FullReplay, TremoloSwingsTheVolumeOfItsRowOnly) {
  TestModule m = Song(1);
  m.Put(0, 0, 0, {1, 428, 0x7, 0x48});
  m.Put(0, 1, 0, {0, 0, 0x7, 0x00});  // memory: the same again
  m.Put(0, 2, 0, {0, 0, 0xE, 0x72});  // square wave
  m.Put(0, 3, 0, {0, 0, 0x7, 0x00});
  Play(m);
  std::vector<uint16_t> volumes;
  for (size_t i = 0; i < 24; ++i) volumes.push_back(recorder_.tickLog[i].channel.volume);
  // sin table at steps 0, 4, 8, 12, 16: 0, 98, 180, 236, 255 -> +0, 12, 22, 29, 31 (63 at most).
  // Row 1 goes on from position 80 (steps 20, 24, 28: 236, 180, 98; then 0 and 98 below).
  // Row 3's square: +31 in the first half, -31 in the second.
  const std::vector<uint16_t> expected = {
      32, 32, 44, 54, 61, 63,  // row 0
      32, 61, 54, 44, 32, 20,  // row 1: position 80 .. 144; 128 and on subtract
      32, 32, 32, 32, 32, 32,  // row 2: E72 only
      32, 1,  1,  1,  1,  1,   // row 3: square, position 160.. (second half): 32 - 31
  };
  EXPECT_EQ(volumes, expected);
}

// E5x tunes the row's note; the finetune stays until a sample number.
TEST_F(FullReplay, SetFinetuneTunesTheNote) {
  TestModule m = Song(1);
  m.Put(0, 0, 0, {1, 428, 0xE, 0x55});
  m.Put(0, 1, 0, {0, 856, 0, 0});
  m.Put(0, 2, 0, {1, 428, 0, 0});
  m.Put(0, 3, 0, {0, 428, 0xE, 0x5F});  // -1
  Play(m);
  // Finetune +5: 856 x 2^(-5/96) = 825.6 -> 826, and its octave (826 + 1) / 2 = 413.
  EXPECT_EQ(recorder_.tickLog[0].channel.period, 413);
  EXPECT_EQ(recorder_.tickLog[6].channel.period, 826);
  EXPECT_EQ(recorder_.tickLog[12].channel.period, 428);
  // -1: 856 x 2^(1/96) = 862.2 -> 862, 431.
  EXPECT_EQ(recorder_.tickLog[18].channel.period, 431);
}

// 3 10 from 428 towards 214 with glissando on: the period slides 16 a tick,
// the pitch moves by semitones of the table (404, 382 ...).
TEST_F(FullReplay, GlissandoSoundsTonePortamentoInSemitones) {
  TestModule m = Song(1);
  m.Put(0, 0, 0, {1, 428, 0xE, 0x31});
  m.Put(0, 1, 0, {0, 214, 0x3, 0x10});
  m.Put(0, 2, 0, {0, 0, 0xE, 0x30});
  m.Put(0, 3, 0, {0, 214, 0x3, 0x10});
  Play(m);
  struct Expect {
    size_t tick;
    uint16_t period;
    uint16_t sounding;
  };
  const Expect expected[] = {
      {7, 412, 404},  // 412 is nearer 404 than 428
      {8, 396, 404},  {9, 380, 382},
      {10, 364, 360}, {19, 332, 332},  // glissando off: row 3 tick 1 (348 after row 1)
  };
  for (const Expect& e : expected) {
    const ChannelRecord& r = recorder_.tickLog[e.tick].channel;
    EXPECT_EQ(r.period, e.period) << "tick " << e.tick + 1;
    EXPECT_EQ(r.frequency, FrequencyOf(e.sounding)) << "tick " << e.tick + 1;
  }
}

// A sample number without a note changes the volume only; the next note
// plays the new sample.
TEST_F(FullReplay, ASampleNumberWithoutANoteWaitsForTheNote) {
  TestModule m = Song(1);
  m.samples[1].bytes.assign(256, 0x40);
  m.samples[1].volume = 20;
  m.Put(0, 0, 0, {1, 428, 0, 0});
  m.Put(0, 1, 0, {2, 0, 0, 0});
  m.Put(0, 2, 0, {0, 428, 0, 0});
  Play(m);
  EXPECT_EQ(recorder_.starts.front(), 1u);
  EXPECT_EQ(recorder_.starts.size(), 2u) << "no start on row 1";
  EXPECT_EQ(recorder_.starts.back(), 13u);
  EXPECT_EQ(recorder_.tickLog[6].channel.volume, 20);
  EXPECT_EQ(recorder_.tickLog[12].channel.sample, 2);
}

// 9xx: with a note only, 900 takes the last offset, and past the end a looped
// sample starts at its loop.
TEST_F(FullReplay, SampleOffsetRules) {
  TestModule m = Song(1);
  m.samples[0].bytes.assign(1024, 0x20);
  m.samples[1].bytes.assign(1024, 0x20);
  m.samples[1].loopStartWords = 100;
  m.samples[1].loopLengthWords = 100;  // loop 200..400
  m.Put(0, 0, 0, {1, 428, 0x9, 0x02});
  m.Put(0, 1, 0, {0, 428, 0x9, 0x00});
  m.Put(0, 2, 0, {0, 0, 0x9, 0x03});
  m.Put(0, 3, 0, {2, 428, 0x9, 0x08});
  Play(m);
  EXPECT_EQ(recorder_.tickLog[0].channel.sampleOffset, 512);
  EXPECT_EQ(recorder_.tickLog[6].channel.sampleOffset, 512);
  EXPECT_EQ(recorder_.tickLog[12].channel.sampleOffset, 0) << "no note, no offset";
  EXPECT_EQ(recorder_.tickLog[18].channel.sampleOffset, 200) << "2048 is past the loop's end";
}

// 4 4F after E4x: the period moved by depth 15 x the wave / 128 on ticks 1..5,
// upwards first; a new note starts the wave again unless x has 4 set.
TEST_F(FullReplay, VibratoWaveformsAndTheirRetrigger) {
  struct Case {
    uint8_t wave;
    std::vector<int> offsets;  // row 1, ticks 1..5
    int afterNote;             // row 2 (a note and 400), tick 1: the wave from 0 again
  };
  const Case cases[] = {
      {0, {0, 11, 21, 27, 29}, 0},    // sine: 0, 98, 180, 236, 255
      {1, {29, 26, 22, 18, 14}, 29},  // ramp: 255, 223, 191, 159, 127
      {2, {29, 29, 29, 29, 29}, 29},  // square
      {4, {0, 11, 21, 27, 29}, 27},   // sine, kept: position 80 -> 236
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.wave));
    player_ = PlayerState{};
    recorder_ = Recorder{};
    TestModule m = Song(1);
    m.Put(0, 0, 0, {1, 428, 0xE, static_cast<uint8_t>(0x40 | c.wave)});
    m.Put(0, 1, 0, Effect(0x4, 0x4F));
    m.Put(0, 2, 0, {0, 428, 0x4, 0x00});
    Play(m);
    for (size_t i = 0; i < c.offsets.size(); ++i) {
      EXPECT_EQ(recorder_.tickLog[7 + i].channel.frequency,
                FrequencyOf(static_cast<uint16_t>(428 + c.offsets[i])))
          << "tick " << i + 1;
    }
    EXPECT_EQ(recorder_.tickLog[13].channel.frequency,
              FrequencyOf(static_cast<uint16_t>(428 + c.afterNote)));
  }
}

// E1x and E2x move the period once, on the row's first tick, and sound there;
// a row EEx repeats slides again on each repeat's first tick (as EAx, EBx do).
TEST_F(FullReplay, FineSlidesSoundOnTheirRow) {
  TestModule m = Song(1);
  m.Put(0, 0, 0, {1, 428, 0, 0});
  m.Put(0, 1, 0, Effect(0xE, 0x14));
  m.Put(0, 2, 0, Effect(0xE, 0x2A));
  m.Put(0, 3, 0, Effect(0xE, 0xB2));
  m.Put(0, 3, 1, Effect(0xE, 0xE2));
  Play(m);
  EXPECT_EQ(recorder_.tickLog[6].channel.frequency, FrequencyOf(424));
  EXPECT_EQ(recorder_.tickLog[11].channel.frequency, FrequencyOf(424));
  EXPECT_EQ(recorder_.tickLog[12].channel.frequency, FrequencyOf(434));
  // Row 3 and its two repeats: ticks 19, 25 and 31, volume 32 - 2 each time.
  EXPECT_EQ(recorder_.tickLog[18].channel.volume, 30);
  EXPECT_EQ(recorder_.tickLog[24].channel.volume, 28);
  EXPECT_EQ(recorder_.tickLog[30].channel.volume, 26);
  EXPECT_EQ(recorder_.tickLog[36].channel.volume, 26);
}

// 8xx is 00 (left) to FF (right) on the card's 16 positions, unless every 8xx
// of the song is 00..0F: then it names the position, as the demo's song does.
// E8x names the position always.
TEST_F(FullReplay, PanEffectsSetTheChannelsPan) {
  struct Case {
    const char* name;
    uint8_t other;              // a second 8xx elsewhere in the song
    std::vector<uint8_t> pans;  // channel 0's pan after rows 0, 1, 2
  };
  const Case cases[] = {
      {"00..FF", 0xFF, {1, 8, 4}},  // 0C -> 1, 80 -> 8 (7.5 rounded up), E84 -> 4
      {"nibbles", 0x0F, {12, 12, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    player_ = PlayerState{};
    recorder_ = Recorder{};
    TestModule m = Song(1);
    m.Put(0, 0, 0, Effect(0x8, 0x0C));
    m.Put(0, 1, 0, Effect(0x8, c.other == 0xFF ? 0x80 : 0x0C));
    m.Put(0, 2, 0, Effect(0xE, 0x84));
    m.Put(0, 9, 1, Effect(0x8, c.other));
    Play(m);
    EXPECT_EQ((std::vector<uint8_t>{recorder_.tickLog[0].channel.pendingPan,
                                    recorder_.tickLog[6].channel.pendingPan,
                                    recorder_.tickLog[12].channel.pendingPan}),
              c.pans);
  }
}

}  // namespace
}  // namespace velmora
