/*
 * Sets up the arena, then takes the transfer buffer from it.
 */
#include "services/service_state.h"

namespace velmora {

bool AllocTransferBuffer(ServiceState& services) {
  if (!ArenaAllocLow(services.arena, kTransferBufferSize, services.files.transferBuffer)) {
    return false;
  }
  services.files.transferBufferSize = kTransferBufferSize;
  return true;
}

ServiceState ServicesFor(const Machine& machine) {
  ServiceState services;
  services.arena = ArenaFromLayout(machine.Memory());
  // The result is ignored. When low memory is too small, the buffer size stays 0.
  AllocTransferBuffer(services);
  return services;
}

}  // namespace velmora
