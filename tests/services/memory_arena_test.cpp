/*
 * Tests the arena's bump allocators on a pool of 1,000 low bytes from address 1000 and 0x400 high
 * bytes from 0x100000. A request succeeds only if it fits what is left, and a failure leaves both
 * the top and the output untouched.
 */
#include "services/memory_arena.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

MemoryArena SmallArena() { return {1000, 2000, 0x100000, 0x100400}; }

TEST(MemoryArena, ExactFitPassesOneMoreByteFailsAndChangesNothing) {
  MemoryArena arena = SmallArena();
  uint32_t address = 0xDEAD;
  EXPECT_FALSE(ArenaAllocLow(arena, 1001, address));
  EXPECT_EQ(address, 0xDEADu);
  EXPECT_EQ(arena.lowTop, 1000u);
  EXPECT_TRUE(ArenaAllocLow(arena, 1000, address));
  EXPECT_EQ(address, 1000u);
  EXPECT_EQ(arena.lowTop, 2000u);
  EXPECT_FALSE(ArenaAllocLow(arena, 1, address));
  EXPECT_FALSE(ArenaAllocHigh(arena, 0xFFFFFFFFu, address));  // no wrap-around past the end
  EXPECT_EQ(arena.highTop, 0x100000u);
}

TEST(MemoryArena, AllocTriesLowThenHigh) {
  MemoryArena arena = SmallArena();
  uint32_t a = 0, b = 0, c = 0;
  EXPECT_TRUE(ArenaAlloc(arena, 600, a));
  EXPECT_TRUE(ArenaAlloc(arena, 600, b));
  // 0x300 is 768: low has 400 bytes left and high has 1,024 - 600 = 424, so both fail.
  EXPECT_FALSE(ArenaAlloc(arena, 0x300, c));
  EXPECT_EQ(a, 1000u);
  EXPECT_EQ(b, 0x100000u);
}

TEST(MemoryArena, MarkAndReleaseRestoreBothTops) {
  MemoryArena arena = SmallArena();
  uint32_t address = 0;
  ASSERT_TRUE(ArenaAllocLow(arena, 10, address));
  const ArenaTops tops = ArenaMark(arena);
  ASSERT_TRUE(ArenaAllocLow(arena, 900, address));
  ASSERT_TRUE(ArenaAllocHigh(arena, 200, address));
  // Release puts both tops back to the mark, freeing the 900 low bytes and the 200 high bytes
  // together.
  ArenaRelease(arena, tops);
  EXPECT_EQ(arena.lowTop, 1010u);
  EXPECT_EQ(arena.highTop, 0x100000u);
  EXPECT_TRUE(ArenaAllocLow(arena, 990, address));  // the next phase gets it all back
  EXPECT_TRUE(ArenaAllocHigh(arena, 0x400, address));
}

}  // namespace
}  // namespace velmora
