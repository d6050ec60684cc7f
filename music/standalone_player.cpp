#include "music/standalone_player.h"

#include "music/gf1_driver.h"

namespace velmora {

bool StartStandalonePlayer(Machine& machine, ServiceState& services, PlayerState& player,
                           const StandalonePlayerSettings& settings) {
  player.GusEnabled = settings.gusEnabled;
  player.GusBasePort = settings.basePort;
  player.MasterVolume = settings.masterVolume;
  player.ChannelCount = settings.channels;
  player.replay = settings.replay;
  player.startPans = settings.startPans;
  PlayerInit(machine, player);
  if (settings.channels > kPlayerVoices && settings.channels <= kMaxChannels) {
    GfWrite8(machine, player.card, kGfActiveVoices,
             static_cast<uint8_t>(0xC0u | (settings.channels - 1u)));
  }
  if (!LoadModule(machine, services, player, settings.fileName, settings.offset)) return false;
  player.TickHook = settings.tickHook;
  player.TickHookContext = settings.tickHookContext;
  PlayerStart(machine, player);
  return true;
}

}  // namespace velmora
