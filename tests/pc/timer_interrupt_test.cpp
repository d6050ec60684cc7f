#include <gtest/gtest.h>

#include <vector>

#include "pc/pc.h"

namespace pc {
namespace {

// Counts IRQ 0 deliveries and their emulated times; acknowledges unless told not to.
struct Irq0Counter {
  Pc* machine = nullptr;
  std::vector<Ticks> times;
  bool acknowledge = true;
  static void Handler(void* context) {
    auto* self = static_cast<Irq0Counter*>(context);
    self->times.push_back(self->machine->Now());
    if (self->acknowledge) self->machine->Out8(0x20, 0x20);
  }
};

class TimerInterruptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    counter_.machine = &machine_;
    machine_.SetTimerVector(velmora::CpuMode::Protected, {Irq0Counter::Handler, &counter_});
  }
  void ProgramDivisor(uint16_t divisor) {
    machine_.Out8(0x43, 0x36);
    machine_.Out8(0x40, static_cast<uint8_t>(divisor & 0xFF));
    machine_.Out8(0x40, static_cast<uint8_t>(divisor >> 8));
  }

  Pc machine_{PcConfig{}};
  Irq0Counter counter_;
};

TEST_F(TimerInterruptTest, DivisorSetsTheRateAndEachInterruptComesAtItsOwnTime) {
  machine_.RunUntil(5000);
  counter_.times.clear();
  ProgramDivisor(1193);
  const Ticks start = machine_.Now();
  machine_.RunUntil(start + kPitHz);  // one second
  ASSERT_EQ(counter_.times.size(), kPitHz / 1193);
  for (size_t i = 0; i < counter_.times.size(); ++i) {
    ASSERT_EQ(counter_.times[i], start + (i + 1) * 1193) << "interrupt " << i;
  }
}

TEST_F(TimerInterruptTest, DivisorZeroMeans65536AndFFFFIsOneLess) {
  for (const uint16_t divisor : {uint16_t{0}, uint16_t{0xFFFF}}) {
    counter_.times.clear();
    ProgramDivisor(divisor);
    const Ticks start = machine_.Now();
    machine_.RunUntil(start + 3 * 65536);
    ASSERT_GE(counter_.times.size(), 2u);
    EXPECT_EQ(counter_.times[1] - counter_.times[0], divisor == 0 ? 65536u : 65535u);
  }
}

TEST_F(TimerInterruptTest, MaskedIrq0DeliversNothingAndOneRequestWaits) {
  ProgramDivisor(1193);
  machine_.Out8(0x21, 0x01);
  machine_.RunUntil(machine_.Now() + 100 * 1193);
  EXPECT_TRUE(counter_.times.empty());
  machine_.Out8(0x21, 0x00);  // the latched request is taken at once, the rest were lost
  EXPECT_EQ(counter_.times.size(), 1u);
}

TEST_F(TimerInterruptTest, DisabledInterruptsHoldTheRequestUntilRestored) {
  ProgramDivisor(1193);
  const bool was = machine_.DisableInterrupts();
  EXPECT_TRUE(was);
  machine_.RunUntil(machine_.Now() + 10 * 1193);
  EXPECT_TRUE(counter_.times.empty());
  machine_.RestoreInterrupts(was);
  EXPECT_EQ(counter_.times.size(), 1u);
}

TEST_F(TimerInterruptTest, WithoutEndOfInterruptNoFurtherInterruptArrives) {
  counter_.acknowledge = false;
  ProgramDivisor(1193);
  machine_.RunUntil(machine_.Now() + 10 * 1193);
  EXPECT_EQ(counter_.times.size(), 1u);
}

TEST_F(TimerInterruptTest, IdleJumpsToTheNextEventOnTheVirtualClock) {
  ProgramDivisor(1193);
  const Ticks start = machine_.Now();
  while (counter_.times.size() < 3) machine_.Idle();
  EXPECT_EQ(counter_.times.back(), start + 3 * 1193);
  EXPECT_EQ(machine_.Now(), start + 3 * 1193);
}

}  // namespace
}  // namespace pc
