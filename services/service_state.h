// The state of the demo's services: the arena and the file handle every
// other subsystem shares.
#pragma once

#include "machine/machine.h"
#include "services/file_access.h"
#include "services/memory_arena.h"

namespace velmora {

struct ServiceState {
  MemoryArena arena;
  FileState files;
};

// Takes the transfer buffer from the bottom of the arena's free low memory;
// false, changing nothing, when it does not fit.
bool AllocTransferBuffer(ServiceState& services);

// The services over all of the machine's free memory: the arena from its
// layout, then the transfer buffer. For a player or a scene run on its own
// (the demo takes the buffer only after its memory check).
ServiceState ServicesFor(const Machine& machine);

}  // namespace velmora
