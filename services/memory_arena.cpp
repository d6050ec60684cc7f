/*
 * Both allocators share one bump routine. A mark records both tops, and a release puts them back,
 * which drops every allocation made after the mark.
 */
#include "services/memory_arena.h"

namespace velmora {
namespace {

bool Bump(uint32_t& top, uint32_t end, uint32_t size, uint32_t& address) {
  // The sum is taken in 64 bits so a huge size cannot wrap. For example, top 0x9F000 plus size
  // 0xFFFFFFF0 would wrap in 32 bits to 0x9EFF0 and wrongly fit under the end.
  if (uint64_t{top} + size > end) return false;
  address = top;
  top += size;
  return true;
}

}  // namespace

MemoryArena ArenaFromLayout(const MemoryLayout& layout) {
  return {layout.lowStart, layout.lowEnd, layout.highStart, layout.highEnd};
}

bool ArenaAllocLow(MemoryArena& arena, uint32_t size, uint32_t& address) {
  return Bump(arena.lowTop, arena.lowEnd, size, address);
}

bool ArenaAllocHigh(MemoryArena& arena, uint32_t size, uint32_t& address) {
  return Bump(arena.highTop, arena.highEnd, size, address);
}

bool ArenaAlloc(MemoryArena& arena, uint32_t size, uint32_t& address) {
  // High memory is tried only when low fails, and a failed low try leaves the arena as it was.
  return ArenaAllocLow(arena, size, address) || ArenaAllocHigh(arena, size, address);
}

ArenaTops ArenaMark(const MemoryArena& arena) { return {arena.lowTop, arena.highTop}; }

void ArenaRelease(MemoryArena& arena, ArenaTops tops) {
  arena.lowTop = tops.low;
  arena.highTop = tops.high;
}

}  // namespace velmora
