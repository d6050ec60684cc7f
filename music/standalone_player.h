// The player on its own, without the demo around it: a module player program
// or a test brings it up here as the demo's entry routine would.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "machine/machine.h"
#include "music/player.h"
#include "services/service_state.h"

namespace velmora {

struct StandalonePlayerSettings {
  uint8_t gusEnabled = 1;  // 0: the player runs its song with the music off
  uint16_t channels = 0;   // above the driver's kPlayerVoices, one card voice per channel
  uint16_t basePort = 0x220;
  uint16_t masterVolume = 0;  // 0 to 64
  const char* fileName = "MODULE.MOD";
  uint32_t offset = 0;
  ReplayMode replay = ReplayMode::Demo;
  // The pans (0 left .. 15 right) the channels start at; unset: the demo's.
  std::optional<std::array<uint8_t, kMaxChannels>> startPans;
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
