/*
 * Exercises the emulated GF1 card only through its ports and output sink: the test support's Ports
 * helper writes voice registers, pokes card memory and starts voices, and CollectingSink keeps the
 * stereo frames and rates the chip renders. Time moves only when a test calls AdvanceTo, with
 * TimeOfFrames turning a frame count at a number of active voices into timeline ticks. Checks
 * cover port claims, memory and register read-back, output rate, looping and position, volume
 * ramps, pan, mixing, output gating and reset.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "gf1_test_support.h"
#include "pc/gf1_chip.h"

namespace pc {
namespace {

using gf1test::CollectingSink;
using gf1test::Ports;
using gf1test::TimeOfFrames;

// 0x00 runs once to the end and 0x08 adds looping; one test adds 0x10 for a loop that turns at
// both ends.
constexpr uint8_t kRun = 0x00;
constexpr uint8_t kRunLooped = 0x08;
constexpr uint16_t kBase = 0x220;

class Gf1ChipTest : public ::testing::Test {
 protected:
  void SetUp() override { chip_.SetSink(&sink_); }

  // Runs the chip on to `frames` frames after the timeline's epoch.
  void RunFrames(uint64_t frames, uint32_t voices = 18) {
    chip_.AdvanceTo(chip_.Timeline().epoch + TimeOfFrames(frames, voices));
  }

  Gf1Chip chip_{kBase};
  Ports ports_{chip_};
  CollectingSink sink_;
};

std::vector<uint8_t> Filled(size_t count, uint8_t value) {
  return std::vector<uint8_t>(count, value);
}

// At base 0x240 the card answers at base, +8, +9, +0xB, +0x102 to +0x105 and +0x107; +1, +0xA,
// +0x101, +0x106 and a card at 0x220 are not claimed.
TEST(Gf1ChipPorts, ClaimsTheCardsPortsAtItsOwnBaseOnly) {
  const Gf1Chip chip(0x240);
  for (int port : {0x240, 0x248, 0x249, 0x24B, 0x342, 0x343, 0x344, 0x345, 0x347}) {
    EXPECT_TRUE(chip.Claims(static_cast<uint16_t>(port))) << std::hex << port;
  }
  for (int port : {0x220, 0x228, 0x322, 0x323, 0x324, 0x325, 0x241, 0x24A, 0x341, 0x346}) {
    EXPECT_FALSE(chip.Claims(static_cast<uint16_t>(port))) << std::hex << port;
  }
}

TEST_F(Gf1ChipTest, CardMemoryIsWrittenAndReadThroughTheDramPort) {
  ports_.Poke(0x1FFFE, {0x11, 0x22});
  ports_.Poke(0xFFFFF, {0x33});
  EXPECT_EQ(chip_.State().memory[0x1FFFE], 0x11);
  EXPECT_EQ(chip_.State().memory[0x1FFFF], 0x22);
  EXPECT_EQ(chip_.State().memory[0xFFFFF], 0x33);
  // 0x44 takes the address's high byte and 0x43 the low word, so 0x01 and 0xFFFF point at 0x1FFFF.
  ports_.W8(0x44, 0x01);
  ports_.W16(0x43, 0xFFFF);
  EXPECT_EQ(chip_.In8(kBase + 0x107), 0x22);
}

// Each register reads back at its write index plus 0x80, and each voice keeps its own set.
TEST_F(Gf1ChipTest, RegistersReadBackWithTheirBitLayout) {
  ports_.Select(5);
  ports_.W16(0x01, 0x1234);
  ports_.SetAddress(0x04, 0xABCDE);
  ports_.W16(0x09, 0xF08F);  // bits 3..0 are not kept
  ports_.W8(0x0C, 0x3B);     // only bits 3..0 are the pan
  ports_.W8(0x07, 0x0E);
  EXPECT_EQ(ports_.R16(0x81), 0x1234);
  EXPECT_EQ(ports_.R16(0x84), 0xABCDE >> 7);
  EXPECT_EQ(ports_.R16(0x85), (0xABCDE & 0x7F) << 9);
  EXPECT_EQ(ports_.R16(0x89), 0xF080);
  EXPECT_EQ(ports_.R8(0x8C), 0x0B);
  EXPECT_EQ(ports_.R8(0x87), 0x0E);
  ports_.Select(6);
  EXPECT_EQ(ports_.R16(0x81), 0);  // another voice's registers
  ports_.W8(0x0E, 0xD1);
  EXPECT_EQ(ports_.R8(0x8E), 0xD1);
}

TEST_F(Gf1ChipTest, OutputRateFollowsTheActiveVoicesWithoutDrift) {
  struct Case {
    uint8_t reg;
    uint32_t voices;
    uint32_t rate;
  };
  // The voice count is reg's low five bits plus one, and the rate is 617,400 over it: 617,400 / 18
  // = 34,300, and 617,400 / 32 = 19,293.75 reported as 19,293.
  for (Case c : {Case{0xCD, 14, 44100}, Case{0xD1, 18, 34300}, Case{0xDF, 32, 19293},
                 Case{0xC0, 14, 44100}}) {  // fewer than 14 are clamped to 14
    Gf1Chip chip(kBase);
    CollectingSink sink;
    chip.SetSink(&sink);
    Ports ports(chip);
    ports.PowerUp(c.reg);
    EXPECT_EQ(chip.RateHz(), c.rate);
    // 617,400 frames take exactly kPitHz * voices ticks: 10 such periods in
    // uneven steps give exactly 6,174,000 frames.
    const Ticks period = kPitHz * c.voices;
    // Steps of 12,345 ticks from tick 7 fall between frame boundaries, so rounding kept per step
    // would show as frames gained or lost.
    for (Ticks t = 7; t < 10 * period; t += 12345) chip.AdvanceTo(t);
    chip.AdvanceTo(10 * period);
    EXPECT_EQ(sink.Frames(), 10u * kGf1VoiceClockHz) << c.voices;
    for (uint32_t rate : sink.rates) ASSERT_EQ(rate, c.rate);
    // One second: every frame that lies before it.
    EXPECT_EQ(sink.Frames() - 10u * kGf1VoiceClockHz, 0u);
    chip.AdvanceTo(10 * period + kPitHz);
    // One more second at 32 voices counts every frame starting before its end: (617,400 + 31) / 32
    // = 19,294, one more than RateHz.
    EXPECT_EQ(sink.Frames() - 10u * kGf1VoiceClockHz, (kGf1VoiceClockHz + c.voices - 1) / c.voices);
  }
}

TEST_F(Gf1ChipTest, RenderingIsTheSameInOneStepOrInMany) {
  ports_.PowerUp();
  std::vector<uint8_t> noise(4096);
  uint32_t x = 12345;
  for (auto& b : noise) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  ports_.Poke(0x20000, noise);
  ports_.Play(0, 0x20000, 0x20000 + 4096, 777, kRunLooped, 3);
  ports_.Play(1, 0x20100, 0x20000 + 3000, 1500, kRun, 12, 0xE000);
  ports_.Select(1);
  ports_.W8(0x06, 0x45);  // step 5 every 8 frames
  ports_.W8(0x07, 0x10);
  ports_.W8(0x08, 0xF0);
  ports_.W8(0x0D, 0x00);

  Gf1Chip other(kBase);
  // The copy has every register and memory byte of chip_ but its own sink.
  other.State() = chip_.State();
  CollectingSink otherSink;
  other.SetSink(&otherSink);

  chip_.AdvanceTo(kPitHz / 4);
  // 97-tick steps cut the rendering at varying points; the output must still match sample for
  // sample.
  for (Ticks t = 1; t <= kPitHz / 4; t += 97) other.AdvanceTo(t);
  other.AdvanceTo(kPitHz / 4);
  EXPECT_EQ(sink_.stereo, otherSink.stereo);
}

// The 32-byte cycle looped at frequency value 499: its fundamental, measured
// from rising zero crossings, is 34,300 * 499 / 1024 / 32 Hz.
TEST_F(Gf1ChipTest, LoopedCycleHasTheFundamentalOfItsFrequencyValue) {
  ports_.PowerUp();
  std::vector<uint8_t> cycle(33);
  for (size_t i = 0; i < cycle.size(); ++i) {
    const double s = 100.0 * std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / 32.0);
    cycle[i] = static_cast<uint8_t>(static_cast<int8_t>(std::lround(s)));
  }
  ports_.Poke(0x3000, cycle);  // byte 32 repeats byte 0 for the interpolation
  // Frequency 499 moves 499/1024 of a byte per frame, so a 32-byte cycle at 34,300 frames a second
  // repeats about 522 times a second.
  ports_.Play(0, 0x3000, 0x3000 + 32, 499, kRunLooped, 0);
  RunFrames(34300 * 4);

  std::vector<double> rising;
  for (size_t i = 1; i < sink_.Frames(); ++i) {
    const double a = sink_.Left(i - 1), b = sink_.Left(i);
    // The crossing lies a / (a - b) of the way from frame i-1 to frame i.
    if (a < 0 && b >= 0) rising.push_back(static_cast<double>(i - 1) + a / (a - b));
  }
  ASSERT_GT(rising.size(), 1000u);
  const double seconds = (rising.back() - rising.front()) / 34300.0;
  const double measured = static_cast<double>(rising.size() - 1) / seconds;
  EXPECT_NEAR(measured, 34300.0 * 499.0 / 1024.0 / 32.0, 0.01);  // 522.33 Hz
}

TEST_F(Gf1ChipTest, SampleWithoutLoopStopsAtItsEndWithTheStoppedBit) {
  ports_.PowerUp();
  ports_.Poke(0x5000, Filled(100, 0x40));
  ports_.Poke(0x5000 + 100, Filled(100, 0x7F));         // beyond the end: must not be heard
  ports_.Play(0, 0x5000, 0x5000 + 100, 1024, kRun, 0);  // one byte per frame
  ports_.Select(0);
  // After 99 frames the voice is one byte short of the end and the stopped bit of control is still
  // clear.
  RunFrames(99);
  EXPECT_EQ(ports_.R8(0x80) & 0x01, 0);
  EXPECT_EQ(ports_.Position(), 0x5000u + 99);
  RunFrames(300);
  EXPECT_EQ(ports_.R8(0x80) & 0x01, 1);
  EXPECT_EQ(ports_.Position(), 0x5000u + 100);  // rests at the end
  ASSERT_EQ(sink_.Frames(), 300u);
  size_t heard = 0;
  // Only the 100 frames of 0x40 sound, all at one level; the 0x7F bytes past the end never reach
  // the output.
  for (size_t i = 0; i < sink_.Frames(); ++i) heard += sink_.Left(i) != 0;
  EXPECT_EQ(heard, 100u);
  EXPECT_EQ(sink_.Left(0), sink_.Left(99));
}

TEST_F(Gf1ChipTest, LoopJumpsBackKeepingTheOvershoot) {
  ports_.PowerUp();
  ports_.Play(0, 0x100, 0x100 + 10, 3 * 1024 + 512, kRunLooped);  // 3.5 bytes per frame
  ports_.Select(0);
  RunFrames(3);                                // 10.5 bytes on: 0.5 past the end
  EXPECT_EQ(ports_.R16(0x8B) & 0x1FF, 0x100);  // half a byte of fraction kept
  // The low word holds the low 7 address bits above a 9-bit fraction, so 0x100 of 0x200 is half a
  // byte while the whole position is back at the loop start.
  EXPECT_EQ(ports_.Position(), 0x100u);
  RunFrames(6);  // 21 bytes: 1 byte past the second turn
  EXPECT_EQ(ports_.Position(), 0x101u);
}

TEST_F(Gf1ChipTest, BidirectionalLoopTurnsAtBothEnds) {
  ports_.PowerUp();
  ports_.Play(0, 0x200, 0x200 + 8, 3 * 1024, kRunLooped | 0x10);
  ports_.Select(0);
  std::vector<uint32_t> seen;
  for (uint64_t f = 1; f <= 6; ++f) {
    RunFrames(f);
    seen.push_back(ports_.Position() - 0x200);
  }
  // 3, 6, then 9 turns at 8 to 7, 4, 1, then -2 turns at 0 to 2.
  EXPECT_EQ(seen, (std::vector<uint32_t>{3, 6, 7, 4, 1, 2}));
  // Bit 0x40 of control is the direction; clear means forward.
  EXPECT_EQ(ports_.R8(0x80) & 0x40, 0);  // going forward again
}

TEST_F(Gf1ChipTest, PositionReadBackIsExactAtEachMoment) {
  ports_.PowerUp();
  // 2048 is two bytes per frame; 34,300 frames is one second at 18 voices.
  ports_.Play(3, 0x12345, 0x80000, 2048, kRun);  // two bytes per frame
  ports_.Select(3);
  for (uint64_t frames : {1u, 2u, 17u, 1000u, 34300u}) {
    RunFrames(frames);
    EXPECT_EQ(ports_.Position(), 0x12345u + 2 * frames) << frames;
  }
}

// The ramp steps once per interval by its step and stops exactly on the bound:
// the time it takes is interval * ceil(distance / step) frames.
TEST_F(Gf1ChipTest, VolumeRampTakesTheTimeTheModelPredicts) {
  struct Case {
    uint8_t rate;
    uint16_t from, to;
    uint32_t frames;
  };
  // Rate bits 5 to 0 are the step and bits 7 to 6 the interval, 1, 8 or 64 frames here; distances
  // count in 16ths of the register, 0xC400 - 0xC000 being 40h levels.
  const Case cases[] = {
      {0x3F, 0x0E00, 0xFFF0, 62},       // (FF0h - 0E0h) / 63 = 61.2: 62 steps
      {0x7F, 0x0E00, 0xFFF0, 62 * 8},   // every 8 frames
      {0xBF, 0xF000, 0x8000, 29 * 64},  // down 700h levels: 1792 / 63 = 28.4, every 64
      {0x01, 0xC000, 0xC400, 64},       // 40h levels by 1
      {0x3F, 0xF000, 0xF000, 1},        // equal bounds: lands on them at once
  };
  for (const Case& c : cases) {
    Gf1Chip chip(kBase);
    Ports ports(chip);
    ports.PowerUp();
    ports.Select(0);
    ports.W16(0x09, c.from);
    ports.W8(0x06, c.rate);
    const bool up = c.from < c.to;
    ports.W8(0x07, static_cast<uint8_t>((up ? c.from : c.to) >> 8));
    ports.W8(0x08, static_cast<uint8_t>((up ? c.to : c.from) >> 8));
    ports.W8(0x0D, up ? 0x00 : 0x40);
    // Bit 0x01 of 0x8D is clear one frame before the predicted end and set on it, so the duration
    // is exact.
    chip.AdvanceTo(TimeOfFrames(c.frames - 1, 18));
    EXPECT_EQ(ports.R8(0x8D) & 0x01, 0) << std::hex << c.from << " " << int{c.rate};
    chip.AdvanceTo(TimeOfFrames(c.frames, 18));
    EXPECT_EQ(ports.R8(0x8D) & 0x01, 1) << std::hex << c.from << " " << int{c.rate};
    EXPECT_EQ(ports.R16(0x89), c.to & 0xFF00) << std::hex << c.from;
  }
}

TEST_F(Gf1ChipTest, RampShapesTheOutputFrameByFrame) {
  ports_.PowerUp();
  ports_.Poke(0x400, Filled(64, 0x7F));
  ports_.Play(0, 0x400, 0x400 + 32, 1024, kRunLooped, 0, 0x0E00);
  ports_.Select(0);
  ports_.W8(0x06, 0x3F);
  ports_.W8(0x07, 0x0E);
  ports_.W8(0x08, 0xFF);
  ports_.W8(0x0D, 0x00);
  RunFrames(80);
  // Level E0h + 63k in frame k, up to FF0h from frame 62 on.
  for (size_t i = 1; i < 62; ++i) ASSERT_LE(sink_.Left(i - 1), sink_.Left(i)) << i;
  EXPECT_LT(sink_.Left(61), sink_.Left(62));
  // The levels are logarithmic, so halfway in frames is well under half in amplitude.
  EXPECT_LT(sink_.Left(30), sink_.Left(61) / 4);  // 6 dB per 256 levels
  for (size_t i = 63; i < 80; ++i) ASSERT_EQ(sink_.Left(i), sink_.Left(62)) << i;
}

TEST_F(Gf1ChipTest, PanEndsAreHeardOnOneSideOnly) {
  struct Case {
    uint8_t pan;
    bool left, right;
  };
  for (Case c :
       {Case{0, true, false}, Case{15, false, true}, Case{7, true, true}, Case{8, true, true}}) {
    Gf1Chip chip(kBase);
    CollectingSink sink;
    chip.SetSink(&sink);
    Ports ports(chip);
    ports.PowerUp();
    ports.Poke(0, Filled(64, 0x50));
    ports.Play(0, 0, 32, 1024, kRunLooped, c.pan);
    chip.AdvanceTo(TimeOfFrames(100, 18));
    ASSERT_EQ(sink.Frames(), 100u);
    EXPECT_EQ(sink.Left(50) != 0, c.left) << int{c.pan};
    EXPECT_EQ(sink.Right(50) != 0, c.right) << int{c.pan};
  }
}

TEST_F(Gf1ChipTest, VoicesAreSummedAtUnityGainAndClipped) {
  ports_.PowerUp();
  ports_.Poke(0, Filled(64, 0x7F));
  ports_.Poke(0x100, Filled(64, 0x80));
  ports_.Play(0, 0, 32, 1024, kRunLooped, 0);
  RunFrames(10);
  const int16_t one = sink_.Left(5);
  EXPECT_NEAR(one, 127 * 256, 127 * 256 / 200.0);  // FFF0h is unity within 0.5%
  EXPECT_EQ(sink_.Right(5), 0);
  // A second voice on the same bytes pushes the sum past 32767, where it clips; two voices of
  // 0x80, -128, clip at -32768.
  ports_.Play(1, 0, 32, 1024, kRunLooped, 0);
  RunFrames(20);
  EXPECT_EQ(sink_.Left(15), 32767);
  ports_.Play(0, 0x100, 0x120, 1024, kRunLooped, 0);
  ports_.Play(1, 0x100, 0x120, 1024, kRunLooped, 0);
  RunFrames(30);
  EXPECT_EQ(sink_.Left(25), -32768);
}

TEST_F(Gf1ChipTest, SoundIsHeardOnlyWithTheDacAndLineOutOn) {
  struct Case {
    uint8_t reset, mix;
    bool heard;
  };
  for (Case c : {Case{0x03, 0x08, true}, Case{0x03, 0x49, true}, Case{0x01, 0x08, false},
                 Case{0x03, 0x0B, false}, Case{0x02, 0x08, false}}) {
    Gf1Chip chip(kBase);
    CollectingSink sink;
    chip.SetSink(&sink);
    Ports ports(chip);
    ports.PowerUp();
    ports.Poke(0, Filled(64, 0x50));
    ports.Play(0, 0, 32, 1024, kRunLooped, 0);
    // The mix byte goes to the base port and the reset value to 0x4C; 0x01 or 0x02 alone is
    // silent, as is mix 0x0B where 0x08 and 0x49 are heard.
    chip.Out8(kBase, c.mix);
    ports.W8(0x4C, c.reset);
    chip.AdvanceTo(TimeOfFrames(10, 18));
    ASSERT_GE(sink.Frames(), 5u);
    EXPECT_EQ(sink.Left(4) != 0, c.heard) << std::hex << int{c.reset} << " " << int{c.mix};
  }
}

TEST_F(Gf1ChipTest, ResetStopsEveryVoiceAndGoesBackTo14Voices) {
  ports_.PowerUp();
  for (uint8_t v = 0; v < 32; ++v) ports_.Play(v, 0, 0x1000, 1024, kRunLooped);
  ports_.Select(9);
  // Starting a ramp on voice 9 lets the checks below see reset stop ramps as well as voices.
  ports_.W8(0x0D, 0x00);
  RunFrames(5);
  // Writing 0 to 0x4C resets the card to 14 voices at 44,100 Hz, with bits 0 and 1 set in every
  // voice's control and ramp control.
  ports_.W8(0x4C, 0x00);
  EXPECT_EQ(chip_.RateHz(), 44100u);
  for (uint8_t v = 0; v < 32; ++v) {
    ports_.Select(v);
    EXPECT_EQ(ports_.R8(0x80) & 0x03, 0x03) << int{v};
    EXPECT_EQ(ports_.R8(0x8D) & 0x03, 0x03) << int{v};
  }
  // Held in reset: nothing moves, nothing is heard.
  ports_.Select(0);
  const uint32_t before = ports_.Position();
  chip_.AdvanceTo(chip_.Timeline().now + kPitHz / 100);
  EXPECT_EQ(ports_.Position(), before);
  EXPECT_EQ(sink_.Left(sink_.Frames() - 1), 0);
}

TEST_F(Gf1ChipTest, OnlyActiveVoicesAreServiced) {
  ports_.PowerUp(0xCD);  // 14 voices
  // Voice 13, the last of 14, moves 50 bytes in 50 frames; voice 14 is past the active count and
  // stays at 0.
  ports_.Play(13, 0, 0x1000, 1024, kRunLooped);
  ports_.Play(14, 0, 0x1000, 1024, kRunLooped);
  chip_.AdvanceTo(TimeOfFrames(50, 14));
  ports_.Select(13);
  EXPECT_EQ(ports_.Position(), 50u);
  ports_.Select(14);
  EXPECT_EQ(ports_.Position(), 0u);
}

}  // namespace
}  // namespace pc
