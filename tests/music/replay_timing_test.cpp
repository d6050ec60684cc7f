// The replay's clock, driven through the installed timer vector: when rows
// come, which song position and row they play, and what else each interrupt does.
#include <gtest/gtest.h>

#include <vector>

#include "music/replay.h"
#include "support/fake_machine.h"
#include "support/test_module.h"

namespace velmora {
namespace {

using musictest::TestModule;
using testing::FakeMachine;
using testing::PortAccess;

// Where Install places the pattern data in the machine's memory; RowPointer is checked against
// offsets from this address.
constexpr uint32_t kPatternAddress = 0x20000;

// ms is the count of interrupts delivered when the row began; the timer runs at one interrupt per
// millisecond.
struct RowSeen {
  uint32_t ms;
  uint16_t order;
  uint16_t row;
  friend bool operator==(const RowSeen&, const RowSeen&) = default;
};

// Records, from the TickHook, each row step with the interrupt it came in.
struct RowRecorder {
  PlayerState* player = nullptr;
  uint32_t interrupts = 0;
  uint32_t lastRowSteps = 0;
  std::vector<RowSeen> rows;
  std::vector<uint32_t> syncAt;  // interrupts in which the hook found SyncFlag set
  static void Hook(void* context) {
    auto* self = static_cast<RowRecorder*>(context);
    PlayerState& p = *self->player;
    ++self->interrupts;
    // A row is noticed when rowSteps has changed since the previous interrupt, so at most one row
    // is recorded per interrupt.
    if (p.timing.rowSteps != self->lastRowSteps) {
      self->lastRowSteps = p.timing.rowSteps;
      self->rows.push_back({self->interrupts, p.timing.playingOrder, p.timing.playingRow});
    }
    // Clearing the flag makes each entry a new raise rather than a flag still left set.
    if (p.SyncFlag != 0) {
      self->syncAt.push_back(self->interrupts);
      p.SyncFlag = 0;
    }
  }
};

class ReplayTiming : public ::testing::Test {
 protected:
  // Install comes before PlayerInit, and the hook is set after PlayerInit but before PlayerStart,
  // so the hook sees the start's first interrupt.
  void Start(const TestModule& module, uint8_t gusEnabled = 0) {
    Install(module, player_, machine_.Linear(kPatternAddress), kPatternAddress);
    player_.GusEnabled = gusEnabled;
    player_.MasterVolume = 45;
    PlayerInit(machine_, player_);
    recorder_.player = &player_;
    player_.TickHook = RowRecorder::Hook;
    player_.TickHookContext = &recorder_;
    PlayerStart(machine_, player_);
  }
  // Delivers n timer interrupts through the vector PlayerInit installed.
  void Interrupts(uint32_t n) {
    // The vector is read once, and each call of its routine counts as one millisecond.
    const TimerVector v = machine_.GetTimerVector(CpuMode::Protected);
    for (uint32_t i = 0; i < n; ++i) v.routine(v.context);
  }
  [[nodiscard]] std::vector<uint32_t> RowTimes() const {
    std::vector<uint32_t> times;
    for (const RowSeen& r : recorder_.rows) times.push_back(r.ms);
    return times;
  }

  FakeMachine machine_;
  PlayerState player_;
  RowRecorder recorder_;
};

TEST_F(ReplayTiming, FirstRowAt21MsThenEvery120) {
  Start(TestModule(4));
  // 21 + 5 × 120 = 621 interrupts gives rows 0 to 5 of position 0, at 21, 141, …, 621.
  Interrupts(21 + 120 * 5);
  EXPECT_EQ(RowTimes(), (std::vector<uint32_t>{21, 141, 261, 381, 501, 621}));
  EXPECT_EQ(recorder_.rows.front(), (RowSeen{21, 0, 0}));
  EXPECT_EQ(recorder_.rows.back(), (RowSeen{621, 0, 5}));
  EXPECT_EQ(recorder_.interrupts, 621u) << "TickHook runs in every interrupt";
}

TEST_F(ReplayTiming, SpeedAndTempoCommandsMoveTheRows) {
  struct Case {
    const char* name;
    uint8_t param;
    std::vector<uint32_t> rows;
  };
  const Case cases[] = {
      {"F01: every tick is a row tick", 0x01, {21, 41, 61, 81}},
      {"F03: the current row already lasts 3 ticks", 0x03, {21, 81, 141, 201}},
      // The first tick's carry leaves 214,748,348 in the accumulator: 496 ms to the next row.
      {"F20: 12 ticks a second, 6 to a row", 0x20, {21, 517, 1017, 1517}},
  };
  for (const Case& c : cases) {
    // Player and recorder start fresh for each case; machine_ is not reset, so its log and
    // happenings build up across the cases.
    player_ = PlayerState{};
    recorder_ = RowRecorder{};
    TestModule module(4);
    // Put takes the pattern, row, channel and then the cell; a cell is sample, period, effect and
    // parameter.
    module.Put(0, 0, 2, {0, 0, 0xF, c.param});
    Start(module);
    Interrupts(c.rows.back());
    EXPECT_EQ(RowTimes(), c.rows) << c.name;
  }
}

// With one tick per row, no tick after a row's first ever comes, so the A40 volume slide on
// channel 1 never runs and the volume stays 0.
TEST_F(ReplayTiming, TicksPerRowOneRunsNoTickEffect) {
  TestModule module(4);
  module.Put(0, 0, 0, {0, 0, 0xF, 0x01});
  module.Put(0, 0, 1, {0, 0, 0xA, 0x40});  // would raise the volume on every other tick
  Start(module);
  Interrupts(21 + 20 * 10);
  EXPECT_EQ(player_.channels[1].volume, 0);
}

// Pattern p's row 0 breaks to the next position at once: each position plays one row.
TestModule OneRowPerPosition(uint8_t songLength, uint8_t restart) {
  TestModule module(4, 3);
  module.songLength = songLength;
  module.restart = restart;
  for (uint8_t i = 0; i < songLength; ++i) module.order[i] = static_cast<uint8_t>(i % 3);
  // D00 on row 0 of every pattern sends each position on to the next after a single row.
  for (size_t p = 0; p < 3; ++p) module.Put(p, 0, 0, {0, 0, 0xD, 0x00});
  return module;
}

TEST_F(ReplayTiming, AfterTheLastPositionPlayGoesOnAtTheRestartPosition) {
  struct Case {
    uint8_t restart;
    uint16_t thenPlays;
  };
  // Restart values of 120 and above play position 0, while 119 and below are kept: 2 goes on at 2,
  // 120 at 0.
  for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{119, 119}, Case{120, 0}, Case{255, 0}}) {
    player_ = PlayerState{};
    recorder_ = RowRecorder{};
    Start(OneRowPerPosition(4, c.restart));
    // 501 interrupts cover five rows, at 21, 141, 261, 381 and 501: positions 0 to 3, then the
    // restart.
    Interrupts(21 + 120 * 4);
    ASSERT_EQ(recorder_.rows.size(), 5u);
    EXPECT_EQ(recorder_.rows[3].order, 3);
    EXPECT_EQ(recorder_.rows[4].order, c.thenPlays) << "restart " << int{c.restart};
    EXPECT_EQ(recorder_.rows[4].row, 0);
  }
}

TEST_F(ReplayTiming, BreakAndJumpChooseTheNextPositionAndRow) {
  struct Case {
    const char* name;
    std::vector<Cell> cells;  // on row 5 of position 0, channels 0..
    RowSeen next;             // the row after it (at 21 + 6 * 120 ms)
  };
  // The D parameter reads as two decimal digits: 16h is row 16, and 5Fh is 5 × 10 + 15 = 65, which
  // is held to 63. B50 names position 80, past a song length of 3, so play goes on at restart
  // position 1.
  const Case cases[] = {
      {"D16: next position from row 16", {{0, 0, 0xD, 0x16}}, {741, 1, 16}},
      {"B02: position 2 from row 0", {{0, 0, 0xB, 0x02}}, {741, 2, 0}},
      {"B02 and D05: position 2 from row 5", {{0, 0, 0xB, 0x02}, {0, 0, 0xD, 0x05}}, {741, 2, 5}},
      {"D05 then B02 in a later channel", {{0, 0, 0xD, 0x05}, {0, 0, 0xB, 0x02}}, {741, 2, 5}},
      {"B past the song length: restart position", {{0, 0, 0xB, 0x50}}, {741, 1, 0}},
      {"D5F, row 65: row 63", {{0, 0, 0xD, 0x5F}}, {741, 1, 63}},
  };
  for (const Case& c : cases) {
    player_ = PlayerState{};
    recorder_ = RowRecorder{};
    TestModule module(14, 3);
    module.songLength = 3;
    module.restart = 1;
    module.order[0] = 0;
    module.order[1] = 1;
    module.order[2] = 2;
    for (uint32_t ch = 0; ch < c.cells.size(); ++ch) module.Put(0, 5, ch, c.cells[ch]);
    Start(module);
    // rows[6] is the seventh row, at 21 + 6 × 120 = 741.
    Interrupts(c.next.ms);
    ASSERT_EQ(recorder_.rows.size(), 7u) << c.name;
    EXPECT_EQ(recorder_.rows[6], c.next) << c.name;
  }
}

// 14 channels × 4 bytes is 56 bytes a row, and 64 rows make 3584 a pattern. Row 16 of pattern 1
// starts at 3584 + 896, and after it is read the pointer stands one row further on, at +56.
TEST_F(ReplayTiming, BreakToRow16ReadsByte896OfA14ChannelPattern) {
  TestModule module(14, 2);
  module.songLength = 2;
  module.order[1] = 1;
  module.Put(0, 0, 0, {0, 0, 0xD, 0x16});
  module.Put(1, 16, 3, {7, 0, 0, 0});  // sample 7 marks the row
  Start(module);
  // 141 interrupts play pattern 0's row 0 at 21 ms, then pattern 1's row 16 at 141 ms.
  Interrupts(141);
  EXPECT_EQ(player_.channels[3].sample, 7);
  EXPECT_EQ(player_.timing.RowPointer, kPatternAddress + 3584 + 896 + 56);
}

TEST_F(ReplayTiming, SyncFlagIsSeenByTheHookInTheInterruptThatRaisedIt) {
  TestModule module(14);
  // Effect 7 cells raise SyncFlag. Row 2 plays at 261 ms and row 4 at 501 ms.
  module.Put(0, 2, 13, {0, 0, 7, 0});
  module.Put(0, 4, 0, {0, 0, 7, 0});
  module.Put(0, 4, 13, {0, 0, 7, 0x11});  // two cells of one row: one event
  Start(module);
  Interrupts(21 + 120 * 5);
  EXPECT_EQ(recorder_.syncAt, (std::vector<uint32_t>{261, 501}));
  // The three sync happenings are row 2 channel 13, then row 4 channels 0 and 13, in channel
  // order.
  ASSERT_EQ(machine_.happenings.size(), 4u);  // player start and three sync cells
  EXPECT_EQ(machine_.happenings[1].row, 2);
  EXPECT_EQ(machine_.happenings[2].channel, 0);
  EXPECT_EQ(machine_.happenings[3].channel, 13);
}

TEST_F(ReplayTiming, VoiceStagesRun4And5MsAfterEachTickOnlyWithMusic) {
  for (const uint8_t gus : {uint8_t{0}, uint8_t{1}}) {
    player_ = PlayerState{};
    recorder_ = RowRecorder{};
    TestModule module(4);
    module.samples[0].bytes.assign(100, 1);
    module.Put(0, 0, 0, {1, 428, 0, 0});
    Start(module, gus);
    std::vector<uint32_t> touched;
    for (uint32_t ms = 1; ms <= 70; ++ms) {
      // Clearing the log before each interrupt ties every port access to that one millisecond.
      machine_.log.clear();
      Interrupts(1);
      for (const auto& access : machine_.log) {
        if (access.port >= 0x220 && access.port <= 0x327) {
          touched.push_back(ms);
          break;
        }
      }
    }
    if (gus == 0) {
      EXPECT_TRUE(touched.empty());
    } else {
      // Ticks come at 21, 41 and 61 ms. The first tick's note touches the card at 25 and 26 ms,
      // and each later tick touches it only once, at 46 and 66 ms.
      EXPECT_EQ(touched, (std::vector<uint32_t>{25, 26, 46, 66}));  // fade only for the note
    }
  }
}

TEST_F(ReplayTiming, PlayerInitTakesTheTimerAndStopGivesItBack) {
  const TimerVector bios{[](void*) {}, &machine_};
  machine_.SetTimerVector(CpuMode::Protected, bios);
  machine_.SetTimerVector(CpuMode::Real, bios);
  player_.GusBasePort = 0x240;
  PlayerInit(machine_, player_);
  EXPECT_EQ(machine_.GetTimerVector(CpuMode::Protected).routine, &TimerInterruptEntry);
  EXPECT_EQ(machine_.GetTimerVector(CpuMode::Real).routine, &TimerInterruptEntry);
  const std::vector<PortAccess> timerAt1000Hz = {{PortAccess::Out8, 0x43, 0x36},
                                                 {PortAccess::Out8, 0x40, 0xA9},
                                                 {PortAccess::Out8, 0x40, 0x04}};
  // Compares the last three accesses, so the PIT, as mode byte then divisor low and high, must be
  // the last thing PlayerInit programs.
  EXPECT_TRUE(std::equal(timerAt1000Hz.begin(), timerAt1000Hz.end(), machine_.log.end() - 3));
  EXPECT_TRUE(machine_.interruptsEnabled);
  // Cleared so that log[0] is PlayerStop's first access.
  machine_.log.clear();
  PlayerStop(machine_, player_);
  EXPECT_EQ(machine_.GetTimerVector(CpuMode::Protected), bios);
  EXPECT_EQ(machine_.GetTimerVector(CpuMode::Real), bios);
  // Silence on the card first (voice 0, register 09h = 4E20h), the card's reset last.
  EXPECT_EQ(machine_.log[0], (PortAccess{PortAccess::Out8, 0x342, 0}));
  const std::vector<PortAccess> biosTimer = {{PortAccess::Out8, 0x43, 0x36},
                                             {PortAccess::Out8, 0x40, 0xFF},
                                             {PortAccess::Out8, 0x40, 0xFF}};
  EXPECT_NE(
      std::search(machine_.log.begin(), machine_.log.end(), biosTimer.begin(), biosTimer.end()),
      machine_.log.end());
  // The final write goes to GusBasePort + 9, so it follows the configured base port.
  EXPECT_EQ(machine_.log.back(), (PortAccess{PortAccess::Out8, 0x249, 0x80}));
}

TEST_F(ReplayTiming, WithoutAModuleRowsReadEmptyCells) {
  // No module is installed; only the channel count is set by hand, so every row reads empty cells.
  player_.ChannelCount = 14;
  PlayerInit(machine_, player_);
  PlayerStart(machine_, player_);
  Interrupts(1000);
  EXPECT_EQ(player_.channels[0].period, 0);
  EXPECT_EQ(player_.SyncFlag, 0);
}

}  // namespace
}  // namespace velmora
