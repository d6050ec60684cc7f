/*
 * Checks the pulse scene's sine table and its per-tick state. It samples PulseWave's entries and
 * extremes, traces how repeated PulseTickStep calls walk SwingDistance through the table, and
 * checks how PlacePulseObject turns the accumulators into object and light angles and writes the
 * swing distance into the object header.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render3d/object_format.h"
#include "scenes/pulse_wave.h"
#include "scenes/pulsing_object.h"

namespace velmora {
namespace {

TEST(PulseWave, SineOf700WithAPeriodOf255Entries) {
  struct Case {
    uint32_t i;
    int16_t value;
  };
  const Case cases[] = {
      {0, 0},      {4, 68},     {64, 699}, {192, -700}, {62, 699}, {65, 699},
      {190, -700}, {193, -700}, {128, -9}, {252, -52},  {255, 0}};  // sin(2 pi) itself, not the -1
                                                                    // a rounded sine gives
  for (const Case& c : cases) EXPECT_EQ(PulseWave[c.i], c.value) << "entry " << c.i;
  // The table is not symmetric: its smallest entry is -700 but its largest only 699.
  EXPECT_EQ(*std::min_element(PulseWave.begin(), PulseWave.end()), -700);
  EXPECT_EQ(*std::max_element(PulseWave.begin(), PulseWave.end()), 699);
}

// Call n reads PulseWave[(n / 16) * 4], added to 2100. Call 256 reads entry 64, giving 2100 + 699
// = 2799, and call 768 reads entry 192, giving 2100 - 700 = 1400. Only every fourth entry up to
// 252 is used, so the index wraps at call 1024.
TEST(PulseTick, SwingDistanceHolds16CallsPerValueAndRepeatsFromCall1024) {
  struct Case {
    uint32_t firstCall, lastCall;
    int16_t distance;
  };
  const Case cases[] = {
      {0, 15, 2'100},        {16, 31, 2'168},       {256, 271, 2'799},     {768, 783, 1'400},
      {1'008, 1'023, 2'048},  // PulseWave[252] = -52
      {1'024, 1'039, 2'100}, {1'040, 1'055, 2'168}, {1'280, 1'295, 2'799}, {1'792, 1'807, 1'400},
  };
  PulseState state;
  std::vector<int16_t> byCall;
  for (uint32_t call = 0; call < 2'048; ++call) {
    PulseTickStep(state);
    byCall.push_back(state.SwingDistance);
  }
  for (const Case& c : cases) {
    for (uint32_t call = c.firstCall; call <= c.lastCall; ++call) {
      EXPECT_EQ(byCall[call], c.distance) << "call " << call;
    }
  }
  // ASSERT stops at the first mismatch instead of reporting up to 1024 of them.
  for (uint32_t call = 1'024; call < 2'048; ++call) ASSERT_EQ(byCall[call], byCall[call - 1'024]);
}

TEST(PulseTick, TheLightTurnsAgainstTheObject) {
  PulseState state;
  // The accumulators are set so the placed X angles come out as 256 for the object and 768 for the
  // light.
  state.ObjectAccumulators[0] = kPulseStartObjectX;
  state.LightAccumulators[0] = kPulseStartLightX;
  std::vector<uint8_t> object(kPulseObjectBytes, 0);
  PulseBuffers buffers;
  buffers.Object = object.data();
  struct Case {
    uint32_t ticks;
    int16_t objectY, lightY;
  };
  // Shifted right by 4 and masked: after one tick the light's -2 is 1023.
  const Case cases[] = {{0, 0, 0}, {1, 0, 1023}, {8, 1, 1023}, {9, 1, 1022}, {8'192, 0, 0}};
  // The ticks already run carry over from one case to the next, so the cases must stay in
  // ascending order of ticks.
  uint32_t done = 0;
  for (const Case& c : cases) {
    // Each tick adds 2 to the object's Y accumulator and takes 2 from the light's. After 8 ticks
    // the object's 16 >> 4 gives 1; after 9 the light's -18 >> 4 = -2 masks to 1022; after 8192
    // both give ±1024, which masks to 0.
    for (; done < c.ticks; ++done) PulseTickStep(state);
    RenderParams params;
    PlacePulseObject(state, buffers, params);
    EXPECT_EQ(params.objectAngles, (Angles{256, c.objectY, 0})) << c.ticks << " ticks";
    EXPECT_EQ(params.lightAngles, (Angles{768, c.lightY, 0})) << c.ticks << " ticks";
    // Every placement writes the current swing into the object's header.
    EXPECT_EQ(ObjectHeader(object.data()).distance(), state.SwingDistance);
  }
  // 8192 ticks at -2 each.
  EXPECT_EQ(state.LightAccumulators[1], -16'384);
}

}  // namespace
}  // namespace velmora
