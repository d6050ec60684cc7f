// Loads a module with the demo's loader from a FuzzMachine's file and, when it
// loads, plays a bounded stretch of it: the timer interrupt (row engine, ticks
// and voice stages) once per emulated millisecond, the card rendering between.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "demo/demo_settings.h"
#include "fuzz_machine.h"
#include "music/module_loader.h"
#include "music/player.h"
#include "music/replay.h"
#include "music/standalone_player.h"
#include "services/service_state.h"

namespace velmora::fuzz {

inline constexpr uint16_t kCardPort = 0x220;

struct PlaySettings {
  const char* fileName = "MODULE.MOD";
  uint32_t moduleOffset = 0;
  uint16_t channels = kDemoChannels;
  uint8_t gusEnabled = 1;
  uint16_t masterVolume = kDemoMasterVolume;
  ReplayMode replay = ReplayMode::Demo;
  uint32_t interrupts = 1000;  // emulated milliseconds of song
};

// Returns whether the module loaded. A refusal must come with its line.
inline bool LoadAndPlay(FuzzMachine& machine, const PlaySettings& settings) {
  ServiceState services = ServicesFor(machine);

  auto player = std::make_unique<PlayerState>();
  StandalonePlayerSettings start;
  start.gusEnabled = settings.gusEnabled;
  start.channels = settings.channels;
  start.basePort = kCardPort;
  start.masterVolume = settings.masterVolume;
  start.replay = settings.replay;
  start.fileName = settings.fileName;
  start.offset = settings.moduleOffset;
  if (!StartStandalonePlayer(machine, services, *player, start)) {
    if (LoadProblemLine(*player, "module", settings.moduleOffset).empty()) std::abort();
    return false;
  }
  for (uint32_t ms = 1; ms <= settings.interrupts; ++ms) {
    if (settings.gusEnabled == 1) machine.AdvanceTo(pc::Ticks{ms} * kPlayerTimerDivisor);
    TimerInterrupt(machine, *player);
  }
  PlayerStop(machine, *player);
  return true;
}

}  // namespace velmora::fuzz
