/*
 * Runs the demo on an already wired machine and turns the way it ended into the exit status that
 * both web entries return. RunDemo's normal return passes through, a halt is sorted by its reason,
 * and any other exception becomes a failure. The machine is restored and its sound flushed on
 * every path. ScriptedKeys hands the answer string to the machine one make code at a time.
 */
#include "web/show_run.h"

#include <exception>

#include "demo/asset_file_check.h"
#include "demo/run_demo.h"
#include "music/gf1_driver.h"
#include "music/module_check.h"
#include "pc/gf1_state.h"
#include "pc/halt.h"
#include "pc/scan_codes.h"
#include "services/memory_arena.h"

namespace web {

uint32_t CardRateHz() { return pc::Gf1OutputRateHz(velmora::kPlayerVoices); }

std::optional<uint8_t> ScriptedKeys::NextKey() {
  while (next_ < keys_.size()) {
    // A character without a make code is skipped rather than ending the keys, so the loop only
    // returns nullopt once the string is used up.
    if (const auto code = pc::MakeCodeFor(keys_[next_++])) return code;
  }
  return std::nullopt;
}

int RunShow(pc::Pc& machine, const std::function<void(const std::string&)>& say) {
  velmora::DemoState state;
  // The arena must come from the machine's memory layout before RunDemo starts, since the demo's
  // services allocate from it.
  state.services.arena = velmora::ArenaFromLayout(machine.Memory());
  int status = kExitOk;
  try {
    status = velmora::RunDemo(machine, state);
    if (const auto& problem = state.player.module.problem) {
      say(velmora::ModuleProblemLine(velmora::kAssetFileName, velmora::kModuleOffset, *problem));
    }
  } catch (const pc::MachineHalt& halt) {
    switch (halt.Reason()) {
      case pc::HaltReason::StoppedByUser:
        velmora::StopDemoEarly(machine, state);
        status = kExitOk;
        break;
      case pc::HaltReason::TimeLimit: status = kExitTimeLimit; break;
      // The answers ran out before the demo stopped asking, so the keys given were too few and
      // this is a usage error.
      case pc::HaltReason::KeysRanOut: status = kExitUsage; break;
      default: status = kExitFailure; break;
    }
    // A stop by the user ends quietly; every other halt prints its message.
    if (halt.Reason() != pc::HaltReason::StoppedByUser) say(halt.what());
  } catch (const std::exception& e) {
    say(e.what());
    status = kExitFailure;
  }
  // These steps run after success, halt or exception alike, so the caller always gets a restored
  // machine and complete sound.
  machine.RestoreAtExit();
  machine.FlushAudio();
  return status;
}

}  // namespace web
