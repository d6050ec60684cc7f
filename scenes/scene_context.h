// What every scene works with: the machine, the frame's arena and files, and
// the player's SyncFlag and TickHook.
#pragma once

#include "frame/frame_state.h"
#include "frame/machine.h"
#include "music/player.h"

namespace velmora {

struct SceneContext {
  Machine& machine;
  FrameState& frame;
  PlayerState& player;
};

using SceneRoutine = void (*)(SceneContext& context);

}  // namespace velmora
