// What every scene works with: the machine, the services' arena and files, and
// the player's SyncFlag and TickHook.
#pragma once

#include "machine/machine.h"
#include "music/player.h"
#include "services/service_state.h"

namespace velmora {

struct SceneContext {
  Machine& machine;
  ServiceState& services;
  PlayerState& player;
};

using SceneRoutine = void (*)(SceneContext& context);

}  // namespace velmora
