// The program entry: start-up questions and memory check, the player, the
// five scenes in order, the shutdown.
#pragma once

#include <cstdint>

#include "demo/demo_settings.h"
#include "machine/machine.h"
#include "music/player.h"
#include "services/service_state.h"

namespace velmora {

inline constexpr uint32_t kLowMemoryNeeded = 370000;

struct DemoState {
  ServiceState services;
  PlayerState player;
  bool playerInitialised = false;  // whether there is a player to stop
};

// The scan codes the two questions listen for.
inline constexpr uint8_t kScanY = 0x15;
inline constexpr uint8_t kScanN = 0x31;
inline constexpr uint8_t kScan1 = 0x02;
inline constexpr uint8_t kScan8 = 0x09;

// Asks for music and, after a yes, the card's port; sets GusEnabled and GusBasePort.
void AskSoundSetup(Machine& machine, PlayerState& player);

// Runs the whole demo. Returns the exit status: 0 at the normal end, 1 when
// conventional memory is short or the module cannot be loaded (then
// state.player.module.problem says why).
[[nodiscard]] int RunDemo(Machine& machine, DemoState& state);

// Ends a run that the user left early (a window closed), from wherever it was
// stopped: the music stops, the timer lines are unmasked and text mode is back,
// as at the normal end.
void StopDemoEarly(Machine& machine, DemoState& state);

}  // namespace velmora
