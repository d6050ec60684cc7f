// Memory is owned by phases: two bump allocators, conventional memory below
// 1 MB (reachable by DOS) and extended memory above it. Nothing is freed on
// its own; a phase gives back everything by restoring the tops.
#pragma once

#include <cstdint>

#include "machine/machine.h"

namespace velmora {

struct MemoryArena {
  uint32_t lowTop = 0;
  uint32_t lowEnd = 0;
  uint32_t highTop = 0;
  uint32_t highEnd = 0;
};

struct ArenaTops {
  uint32_t low = 0;
  uint32_t high = 0;
};

MemoryArena ArenaFromLayout(const MemoryLayout& layout);

// Each returns false, changing nothing, when top + size would pass the end;
// otherwise the old top (a linear address) and the top moves up by size.
bool ArenaAllocLow(MemoryArena& arena, uint32_t size, uint32_t& address);
bool ArenaAllocHigh(MemoryArena& arena, uint32_t size, uint32_t& address);
// Low memory first, then high.
bool ArenaAlloc(MemoryArena& arena, uint32_t size, uint32_t& address);

ArenaTops ArenaMark(const MemoryArena& arena);
void ArenaRelease(MemoryArena& arena, ArenaTops tops);

}  // namespace velmora
