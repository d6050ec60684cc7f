#include "host/sample_ring.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace host {
namespace {

std::vector<int16_t> Frames(int16_t first, size_t count) {
  std::vector<int16_t> v;
  for (size_t i = 0; i < count; ++i) {
    v.push_back(static_cast<int16_t>(first + static_cast<int16_t>(i)));
    v.push_back(static_cast<int16_t>(-(first + static_cast<int16_t>(i))));
  }
  return v;
}

TEST(SampleRing, KeepsOrderAcrossTheWrapAndRefusesWhatDoesNotFit) {
  SampleRing ring(5);
  EXPECT_EQ(ring.Push(Frames(0, 3).data(), 3), 3u);
  std::vector<int16_t> out(2 * 5);
  EXPECT_EQ(ring.Pop(out.data(), 2), 2u);            // frames 0, 1 gone; 2 left
  EXPECT_EQ(ring.Push(Frames(3, 6).data(), 6), 4u);  // room for 4: frames 3..6
  EXPECT_EQ(ring.Available(), 5u);
  EXPECT_EQ(ring.Pop(out.data(), 9), 5u);
  EXPECT_EQ(out, Frames(2, 5));
  EXPECT_EQ(ring.Pop(out.data(), 1), 0u);
}

TEST(SampleRing, DiscardAndClearDropWaitingFrames) {
  SampleRing ring(8);
  ring.Push(Frames(10, 6).data(), 6);
  EXPECT_EQ(ring.Discard(4), 4u);
  std::vector<int16_t> out(2);
  ASSERT_EQ(ring.Pop(out.data(), 1), 1u);
  EXPECT_EQ(out, Frames(14, 1));
  EXPECT_EQ(ring.Discard(10), 1u);
  ring.Push(Frames(0, 3).data(), 3);
  ring.Clear();
  EXPECT_EQ(ring.Available(), 0u);
}

TEST(SampleRing, OneProducerAndOneConsumerThreadSeeEveryFrameOnce) {
  constexpr int16_t kFrames = 30000;
  SampleRing ring(257);
  std::thread producer([&ring] {
    for (int16_t next = 0; next < kFrames;) {
      const size_t n = std::min<size_t>(13, static_cast<size_t>(kFrames - next));
      next =
          static_cast<int16_t>(next + static_cast<int16_t>(ring.Push(Frames(next, n).data(), n)));
    }
  });
  std::vector<int16_t> out(2 * 31);
  int16_t expected = 0;
  bool inOrder = true;
  while (expected < kFrames) {
    const size_t got = ring.Pop(out.data(), 31);
    for (size_t i = 0; i < got; ++i) {
      inOrder = inOrder && out[2 * i] == expected && out[2 * i + 1] == -expected;
      ++expected;
    }
  }
  producer.join();
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(ring.Available(), 0u);
}

}  // namespace
}  // namespace host
