// The demo frame's own state: the arena and the file handle every other
// subsystem shares.
#pragma once

#include "frame/file_access.h"
#include "frame/memory_arena.h"

namespace velmora {

struct FrameState {
  MemoryArena arena;
  FileState files;
};

}  // namespace velmora
