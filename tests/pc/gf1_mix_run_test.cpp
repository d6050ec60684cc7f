// The wide mixing loops against the frame-by-frame ones: the same bits for
// every kind of stretch a voice can play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "pc/gf1_mix_run.h"
#include "pc/gf1_state.h"
#include "support/each_simd_cap.h"

namespace pc {
namespace {

std::vector<uint8_t> RandomMemory(uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> memory(kGf1MemorySize);
  for (uint8_t& byte : memory) byte = static_cast<uint8_t>(random());
  // The extremes, where the products are largest.
  for (uint32_t i = 0; i < 4096; ++i) memory[i] = (i / 7) % 2 == 0 ? 0x80 : 0x7F;
  return memory;
}

// The frames' sums, then the slack a run may reach into, which holds a
// pattern that must come back unchanged.
struct Sums {
  explicit Sums(uint32_t frames, int32_t start)
      : left(frames + kGf1SumsSlack, start), right(frames + kGf1SumsSlack, -start) {
    for (uint32_t i = frames; i < left.size(); ++i) {
      left[i] = static_cast<int32_t>(0x5A5A0000u + i);
      right[i] = -left[i];
    }
  }
  std::vector<int32_t> left;
  std::vector<int32_t> right;
  Gf1Sums View() { return {left.data(), right.data()}; }
};

void ExpectSameAsScalar(const Gf1MixRun& run, uint32_t frames, const std::string& what) {
  Sums wide(frames, 1234);
  Sums scalar(frames, 1234);
  Gf1MixRunFrames(run, wide.View(), frames);
  Gf1MixRunFramesScalar(run, scalar.View(), frames);
  ASSERT_EQ(wide.left, scalar.left) << what << " (or its slack)";
  ASSERT_EQ(wide.right, scalar.right) << what << " (or its slack)";
}

std::string Describe(const Gf1MixRun& run, uint32_t frames) {
  return "position " + std::to_string(run.position) + " step " + std::to_string(run.step) +
         " gains " + std::to_string(run.left) + "/" + std::to_string(run.right) + " frames " +
         std::to_string(frames);
}

TEST(Gf1MixRun, WideGivesTheSameBitsForEdgeCases) {
  const std::vector<uint8_t> memory = RandomMemory(1);
  struct Case {
    uint32_t position, step, left, right, frames;
  };
  const Case cases[] = {
      {0, 1024, 65535, 65535, 512},           // full-scale bytes at the largest gain
      {0, 1, 65408, 1, 512},                  // crawling, odd gains
      {0, 0, 40000, 0, 100},                  // standing still, one side silent
      {5 << 10 | 1023, 2048, 2, 3, 512},      // the largest wide step
      {63 << 10 | 1023, 2048, 2, 3, 512},     // ... from the end of a window's first half
      {5 << 10, 2049, 32768, 32767, 300},     // just beyond it: frame by frame
      {63 << 10, 1000, 100, 65535, 33},       // starting at the end of a window half
      {127 << 10 | 512, 3000, 65535, 0, 31},  // a partial pass only
      {((kGf1MemorySize - 300) << 10), 1024, 5000, 5000, 290},   // near the top of memory
      {((kGf1MemorySize - 2) << 10) | 700, 300, 5000, 5000, 5},  // b wraps to address 0
  };
  ForEachSimdCap([&] {
    for (const Case& c : cases) {
      const Gf1MixRun run{memory.data(), c.position, c.step, c.left, c.right};
      ExpectSameAsScalar(run, c.frames, Describe(run, c.frames));
    }
  });
}

TEST(Gf1MixRun, WideGivesTheSameBitsForRandomStretches) {
  const std::vector<uint8_t> memory = RandomMemory(2);
  ForEachSimdCap([&] {
    std::mt19937 engine(3);
    const auto random = [&engine] { return static_cast<uint32_t>(engine()); };
    for (int i = 0; i < 4000; ++i) {
      const uint32_t frames = 1 + random() % 512;
      const uint32_t step = random() % 5000;
      const uint32_t address = random() % (kGf1MemorySize - 4000);
      const uint32_t position = address << 10 | (random() & 1023u);
      const uint32_t left = random() % 4 == 0 ? 0 : random() % 65536;
      const uint32_t right = random() % 65536;
      const Gf1MixRun run{memory.data(), position, step, left, right};
      ExpectSameAsScalar(run, frames, Describe(run, frames));
    }
  });
}

TEST(Gf1ClipSums, ClipsEachSideToSixteenBitsAndInterleavesAndClearsWhenAsked) {
  ForEachSimdCap([] {
    for (uint32_t frames : {1u, 7u, 8u, 9u, 16u, 17u, 33u, 512u}) {
      std::vector<int32_t> left(frames);
      std::vector<int32_t> right(frames);
      for (uint32_t i = 0; i < frames; ++i) {
        left[i] = static_cast<int32_t>(i * 40000) - 100000;
        right[i] = 50000 - static_cast<int32_t>(i * 3000);
      }
      std::vector<int16_t> stereo(2 * frames + 2, 77);
      Gf1ClipSums(left.data(), right.data(), stereo.data(), frames);
      for (uint32_t i = 0; i < frames; ++i) {
        EXPECT_EQ(stereo[2 * i], std::clamp(left[i], -32768, 32767)) << frames << " frame " << i;
        EXPECT_EQ(stereo[2 * i + 1], std::clamp(right[i], -32768, 32767))
            << frames << " frame " << i;
      }
      EXPECT_EQ(stereo[2 * frames], 77) << "nothing written past the frames";

      // The clearing form: the same frames, then sums of zero, and nothing
      // cleared past the frames.
      left.push_back(5);
      right.push_back(-5);
      std::vector<int16_t> cleared(2 * frames + 2, 77);
      Gf1ClipAndClearSums(left.data(), right.data(), cleared.data(), frames);
      EXPECT_EQ(cleared, stereo) << frames;
      for (uint32_t i = 0; i < frames; ++i) {
        ASSERT_EQ(left[i], 0) << frames << " frame " << i;
        ASSERT_EQ(right[i], 0) << frames << " frame " << i;
      }
      EXPECT_EQ(left[frames], 5);
      EXPECT_EQ(right[frames], -5);
    }
  });
}

}  // namespace
}  // namespace pc
