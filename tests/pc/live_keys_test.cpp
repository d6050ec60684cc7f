// Keys typed in a window reach port 60h as make and break codes, and on the
// real clock none is lost when the program falls behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/pc.h"

namespace pc {
namespace {

// A host clock that oversleeps every wait by half a second, as a busy host might.
class LateClock : public TimeSource {
 public:
  Ticks Now() override { return now; }
  void WaitUntil(Ticks t) override { now = std::max(now, t) + kPitHz / 2; }
  Ticks now = 0;
};

class OneKey : public KeySource {
 public:
  std::optional<uint8_t> NextKey() override {
    if (given) return std::nullopt;
    given = true;
    return uint8_t{0x15};
  }
  bool given = false;
};

// Reads port 60h as a polling loop does, until `count` changes from
// `before` (what it held) were seen.
std::vector<uint8_t> PollChanges(Pc& machine, size_t count, uint8_t before) {
  std::vector<uint8_t> seen;
  uint8_t last = before;
  for (int i = 0; i < 10000; ++i) {
    const uint8_t now = machine.In8(0x60);
    if (now != last) seen.push_back(now);
    last = now;
    if (seen.size() == count) break;
    machine.Idle();
  }
  return seen;
}

TEST(LiveKeys, APressReachesThePortAtOnceAndAQuickReleaseComesAGapLater) {
  Pc machine{PcConfig{}};
  machine.RunUntil(1000);
  machine.PressKey(0x15);
  machine.PressKey(0x95);  // released within the same moment
  machine.RunUntil(1000);
  EXPECT_EQ(machine.In8(0x60), 0x15);
  machine.RunUntil(1000 + kLiveKeyGapTicks - 1);
  EXPECT_EQ(machine.In8(0x60), 0x15);
  machine.RunUntil(1000 + kLiveKeyGapTicks);
  EXPECT_EQ(machine.In8(0x60), 0x95);
}

TEST(LiveKeys, TheProgramSeesEveryCodeOnTheVirtualClock) {
  Pc machine{PcConfig{}};
  machine.PressKey(0x15);
  machine.PressKey(0x95);
  machine.PressKey(0x03);
  machine.PressKey(0x83);
  EXPECT_EQ(PollChanges(machine, 4, 0), (std::vector<uint8_t>{0x15, 0x95, 0x03, 0x83}));
}

TEST(LiveKeys, OnALateRealClockTheMakeCodeIsStillSeenBeforeTheBreak) {
  LateClock clock;
  PcConfig config;
  config.realTime = &clock;
  Pc machine{config};
  OneKey key;
  machine.SetKeySource(&key);
  EXPECT_EQ(PollChanges(machine, 2, 0), (std::vector<uint8_t>{0x15, 0x95}));
  machine.PressKey(0x31);
  machine.PressKey(0xB1);
  EXPECT_EQ(PollChanges(machine, 2, 0x95), (std::vector<uint8_t>{0x31, 0xB1}));
}

}  // namespace
}  // namespace pc
