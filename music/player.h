// The music player as the rest of the demo sees it: the settings the entry
// routine makes, the two variables the scenes follow (SyncFlag, TickHook),
// and the player's life cycle. The rest of its state is kept here too, in
// plain parts, so that tests can build a player of their own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "machine/machine.h"
#include "music/channel_record.h"
#include "music/gf1_driver.h"
#include "music/module_state.h"
#include "music/replay_timing.h"
#include "services/service_state.h"

namespace velmora {

// A routine the timer interrupt calls at its end, with the context it was
// installed with.
using TickRoutine = void (*)(void* context);

// Returns at once: the hook in force while no scene animates by the timer.
void NoOpTick(void* context);

struct PlayerState;

// Which replay runs the module: the demo's own (what `velmora` plays, bit for
// bit), or the full one that plays every ProTracker effect at exact tempo.
enum class ReplayMode : uint8_t { Demo, Full };

// What the installed timer vector carries to the interrupt: the machine it
// runs on and the player it drives.
struct TimerBinding {
  Machine* machine = nullptr;
  PlayerState* player = nullptr;
};

struct PlayerState {
  // Set by the entry routine.
  uint8_t GusEnabled = 0;
  uint16_t GusBasePort = 0x220;
  uint16_t MasterVolume = 0;
  uint16_t ChannelCount = 0;
  ReplayMode replay = ReplayMode::Demo;
  // Pans (0 left .. 15 right) the voices get at PlayerStart; unset: InitialPan.
  std::optional<std::array<uint8_t, kMaxChannels>> startPans;

  // Shared with the scenes.
  uint8_t SyncFlag = 0;
  TickRoutine TickHook = NoOpTick;
  void* TickHookContext = nullptr;

  ModuleState module;
  ReplayTiming timing;
  std::array<ChannelRecord, kMaxChannels> channels{};
  GfState card;

  // The timer take-over: our vector's data and the vectors found before it.
  TimerBinding binding;
  TimerVector keptProtectedVector;
  TimerVector keptRealVector;
};

// The channels the replay walks: ChannelCount, at most the card's 32 voices.
inline uint16_t PlayedChannels(const PlayerState& player) {
  return player.ChannelCount < kMaxChannels ? player.ChannelCount
                                            : static_cast<uint16_t>(kMaxChannels);
}

inline bool IsFull(const PlayerState& player) { return player.replay == ReplayMode::Full; }

void PlayerInit(Machine& machine, PlayerState& player);
// Returns false when the module could not be loaded or cannot be played;
// player.module.problem then says why (see ModuleProblemLine).
[[nodiscard]] bool LoadModule(Machine& machine, ServiceState& services, PlayerState& player,
                              const char* name, uint32_t offset);
void PlayerStart(Machine& machine, PlayerState& player);
void PlayerStop(Machine& machine, PlayerState& player);

}  // namespace velmora
