// The state of the demo's services: the arena and the file handle every
// other subsystem shares.
#pragma once

#include "services/file_access.h"
#include "services/memory_arena.h"

namespace velmora {

struct ServiceState {
  MemoryArena arena;
  FileState files;
};

}  // namespace velmora
