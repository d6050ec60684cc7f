// The music player as the rest of the demo sees it: the settings the entry
// routine makes, the two variables the scenes follow (SyncFlag, TickHook),
// and the player's life cycle.
#pragma once

#include <cstdint>

#include "frame/frame_state.h"
#include "frame/machine.h"

namespace velmora {

// A routine the timer interrupt calls at its end, with the context it was
// installed with.
using TickRoutine = void (*)(void* context);

// Returns at once: the hook in force while no scene animates by the timer.
void NoOpTick(void* context);

struct PlayerState {
  // Set by the entry routine.
  uint8_t GusEnabled = 0;
  uint16_t GusBasePort = 0x220;
  uint16_t MasterVolume = 0;
  uint16_t ChannelCount = 0;

  // Shared with the scenes.
  uint8_t SyncFlag = 0;
  TickRoutine TickHook = NoOpTick;
  void* TickHookContext = nullptr;
};

void PlayerInit(Machine& machine, PlayerState& player);
// Returns false when the module could not be loaded.
bool LoadModule(Machine& machine, FrameState& frame, PlayerState& player, const char* name,
                uint32_t offset);
void PlayerStart(Machine& machine, PlayerState& player);
void PlayerStop(Machine& machine, PlayerState& player);

}  // namespace velmora
