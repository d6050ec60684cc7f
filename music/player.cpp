#include "music/player.h"

namespace velmora {

void NoOpTick(void* /*context*/) {}

// The replay engine is not written yet: the life cycle only reports itself.

void PlayerInit(Machine& /*machine*/, PlayerState& /*player*/) {}

bool LoadModule(Machine& /*machine*/, FrameState& /*frame*/, PlayerState& /*player*/,
                const char* /*name*/, uint32_t /*offset*/) {
  return true;
}

void PlayerStart(Machine& machine, PlayerState& /*player*/) {
  machine.Report({Happening::Kind::PlayerStart});
}

void PlayerStop(Machine& machine, PlayerState& /*player*/) {
  machine.Report({Happening::Kind::PlayerStop});
}

}  // namespace velmora
