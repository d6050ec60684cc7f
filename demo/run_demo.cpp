#include "demo/run_demo.h"

#include "demo/scene_list.h"
#include "services/machine_services.h"

namespace velmora {
namespace {

constexpr uint16_t kPicMaskPort = 0x21;
constexpr uint16_t kKeyboardPort = 0x60;

uint8_t WaitForKey(Machine& machine, bool (*accepted)(uint8_t)) {
  for (;;) {
    const uint8_t code = machine.In8(kKeyboardPort);
    if (accepted(code)) return code;
    machine.Idle();
  }
}

// Before the questions: interrupt lines masked, the low memory checked (the
// check keeps none) and the file transfer buffer taken. Returns false when the
// memory check fails.
bool PrepareMachine(Machine& machine, ServiceState& services) {
  // Keyboard, cascade and floppy lines off: keys reach only our own polling.
  machine.Out8(kPicMaskPort, 0x46);
  const uint32_t top = services.arena.lowTop;
  uint32_t probe = 0;
  if (!ArenaAllocLow(services.arena, kLowMemoryNeeded, probe)) {
    PrintString(machine, "You need at least 550k low memory to run$");
    return false;
  }
  services.arena.lowTop = top;  // the check keeps no memory
  AllocTransferBuffer(services);
  return true;
}

void RunScenes(Machine& machine, DemoState& state) {
  SceneContext context{machine, state.services, state.player};
  uint16_t number = 1;
  for (const SceneRoutine scene : kSceneList) {
    const ArenaTops tops = ArenaMark(state.services.arena);
    machine.Report({Happening::Kind::SceneStart, 0, 0, 0, number});
    scene(context);
    machine.Report({Happening::Kind::SceneEnd, 0, 0, 0, number});
    ArenaRelease(state.services.arena, tops);
    ++number;
  }
}

// The last steps of a run, also taken when the user leaves early.
void Shutdown(Machine& machine, DemoState& state) {
  if (state.playerInitialised) PlayerStop(machine, state.player);
  machine.Out8(kPicMaskPort, 0x00);
  SetVideoMode(machine, kTextMode);
}

}  // namespace

void AskSoundSetup(Machine& machine, PlayerState& player) {
  PrintString(machine, "Do you want GUS music (Y/N) ? $");
  const uint8_t answer =
      WaitForKey(machine, [](uint8_t code) { return code == kScanY || code == kScanN; });
  if (answer == kScanN) {
    player.GusEnabled = 0;
    return;
  }
  player.GusEnabled = 1;
  PrintString(machine, "\r\nWhat is your GUS base port (2x0h) ? $");
  machine.Out8(kKeyboardPort, 0);  // forget the Y, whose code still sits in the port
  const uint8_t digit =
      WaitForKey(machine, [](uint8_t code) { return code >= kScan1 && code <= kScan8; });
  player.GusBasePort = static_cast<uint16_t>(0x210 + (digit - kScan1) * 0x10);
}

int RunDemo(Machine& machine, DemoState& state) {
  if (!PrepareMachine(machine, state.services)) return 1;
  SetVideoMode(machine, kTextMode);
  AskSoundSetup(machine, state.player);
  state.player.MasterVolume = kDemoMasterVolume;
  state.player.ChannelCount = kDemoChannels;
  state.player.TickHook = NoOpTick;
  state.player.TickHookContext = nullptr;
  PlayerInit(machine, state.player);
  state.playerInitialised = true;
  SetVideoMode(machine, kGraphicsMode);
  if (!LoadModule(machine, state.services, state.player, kAssetFileName, kModuleOffset)) {
    Shutdown(machine, state);  // player.module.problem says why
    return 1;
  }
  PlayerStart(machine, state.player);

  RunScenes(machine, state);

  Shutdown(machine, state);
  return 0;
}

void StopDemoEarly(Machine& machine, DemoState& state) { Shutdown(machine, state); }

}  // namespace velmora
