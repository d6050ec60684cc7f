// The player on its own, without the demo around it: a module player program
// or a test brings it up here as the demo's entry routine would.
#pragma once

#include <cstdint>

#include "machine/machine.h"
#include "music/player.h"
#include "services/service_state.h"

namespace velmora {

// The voices the demo's card driver sets up (34,300 Hz); a module with more
// channels gets one voice per channel.
inline constexpr uint16_t kDemoVoices = 18;

struct StandalonePlayerSettings {
  uint8_t gusEnabled = 1;  // 0: the player runs its song with the music off
  uint16_t channels = 14;
  uint16_t basePort = 0x220;
  uint16_t masterVolume = 45;  // the demo's own setting
  const char* fileName = "MODULE.MOD";
  uint32_t offset = 0;
  // Installed only once the module has loaded, so that its clock starts with the song.
  TickRoutine tickHook = NoOpTick;
  void* tickHookContext = nullptr;
};

// Initialises the player and the card, loads the module from the file and
// starts the song. False when the loader refused the module (LoadProblemLine
// says why); nothing plays then.
bool StartStandalonePlayer(Machine& machine, ServiceState& services, PlayerState& player,
                           const StandalonePlayerSettings& settings);

}  // namespace velmora
