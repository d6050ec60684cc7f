#include "app/demo_run.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>

#include "app/exit_status.h"
#include "app/fail.h"
#include "app/recordings.h"
#include "app/start_up_watch.h"
#include "demo/run_demo.h"
#include "host/key_sources.h"
#include "host/window_run.h"
#include "music/module_check.h"
#include "pc/halt.h"
#include "pc/pc.h"

namespace app {
namespace {

pc::PcConfig DemoConfig(const Options& options, const std::string& assetPath,
                        const std::atomic<int>* stopSignal) {
  pc::PcConfig config;
  config.gusPort = options.gusPort;
  config.lowMemoryFree = options.lowMemory;
  config.files["VELMORA.EXE"] = assetPath;
  config.timeLimit = pc::MicrosToTicks(static_cast<uint64_t>(options.timeLimit * 1e6));
  config.stopSignal = stopSignal;
  return config;
}

// The --answers keys, if given (checked as the options were read).
std::unique_ptr<host::ScriptedKeys> ScriptedAnswers(const Options& options) {
  if (!options.answers) return nullptr;
  return std::make_unique<host::ScriptedKeys>(*options.answers);
}

// What the options ask to record; null (after saying why) when a file cannot be written.
std::unique_ptr<Recordings> Open(const Options& options) {
  try {
    return std::make_unique<Recordings>(OpenRecordings(options));
  } catch (const std::exception& e) {
    Fail(e.what());
    return nullptr;
  }
}

// The run stopped from inside the PC. A user who left (Esc, a closed window)
// leaves as the demo leaves at its end; any other halt is said in one line.
int Halted(const pc::MachineHalt& halt, pc::Pc& machine, velmora::DemoState& state,
           const StartUpWatch& watch, Recordings& recordings) {
  if (halt.Reason() == pc::HaltReason::StoppedByUser) {
    velmora::StopDemoEarly(machine, state);
  } else {
    recordings.EndConsoleLine();
    const std::string ranOut =
        halt.Reason() == pc::HaltReason::KeysRanOut ? watch.RanOutLine() : std::string();
    Fail(ranOut.empty() ? halt.what() : ranOut);
  }
  return ExitStatusFor(halt.Reason());
}

// Runs the demo on a wired PC to its end, a halt or a failure; returns the
// status, the machine restored and its sound rendered to the end.
int RunDemoOn(pc::Pc& machine, StartUpWatch& watch, Recordings& recordings) {
  velmora::DemoState state;
  watch.Follow(&state.player);
  state.services.arena = velmora::ArenaFromLayout(machine.Memory());
  recordings.Watch(machine, state.player);
  int status = kExitOk;
  try {
    status = velmora::RunDemo(machine, state);
    if (const auto& problem = state.player.module.problem) {
      Fail(velmora::ModuleProblemLine(velmora::kAssetFileName, velmora::kModuleOffset, *problem));
    }
  } catch (const pc::MachineHalt& halt) {
    status = Halted(halt, machine, state, watch, recordings);
  } catch (const std::exception& e) {
    recordings.EndConsoleLine();
    Fail(e.what());
    status = kExitFailure;
  }
  watch.Follow(nullptr);
  recordings.EndConsoleLine();
  machine.RestoreAtExit();
  machine.FlushAudio();
  return status;
}

void SayNoDisplay(const std::string& reason) {
  Fail("no display (" + reason +
       "); run without a window: --headless --answers KEYS "
       "(with --frames DIR, --frame-log FILE, --event-log FILE, --wav FILE, --video FILE to "
       "record)");
}

// The watch on a run's start-up, passing everything on to `next`.
StartUpWatch WatchFor(const Options& options, pc::PcHost* next, const host::ScriptedKeys* scripted,
                      Recordings& recordings) {
  return StartUpWatch(next, options.gusPort, scripted,
                      [&recordings] { recordings.EndConsoleLine(); });
}

}  // namespace

int RunHeadless(const Options& options, const std::string& assetPath,
                const std::atomic<int>* stopSignal) {
  const std::unique_ptr<host::ScriptedKeys> scripted = ScriptedAnswers(options);
  std::unique_ptr<pc::KeySource> terminal;
  if (!scripted) {
    if (!isatty(STDIN_FILENO)) {
      Fail("--headless needs --answers KEYS (e.g. --answers Y2) when no terminal gives the keys");
      return kExitUsage;
    }
    terminal = std::make_unique<host::TerminalKeys>();
  }
  const std::unique_ptr<Recordings> recordings = Open(options);
  if (!recordings) return kExitUsage;

  pc::Pc machine(DemoConfig(options, assetPath, stopSignal));
  StartUpWatch watch = WatchFor(options, recordings->Host(), scripted.get(), *recordings);
  machine.SetHost(&watch);
  machine.SetKeySource(scripted ? static_cast<pc::KeySource*>(scripted.get()) : terminal.get());
  machine.SetAudioSink(recordings->Sound());
  const auto hostStart = std::chrono::steady_clock::now();
  const int status = recordings->Finish(RunDemoOn(machine, watch, *recordings));
  if (options.benchmark && status == kExitOk) {
    const double host =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - hostStart).count();
    const double emulated = static_cast<double>(machine.Now()) / static_cast<double>(pc::kPitHz);
    std::printf("emulated %.3f s, host %.3f s, %.1f times real time\n", emulated, host,
                host > 0 ? emulated / host : 0.0);
  }
  std::fflush(stdout);
  return status;
}

int RunWindowed(const Options& options, const std::string& assetPath,
                const std::atomic<int>* stopSignal) {
  const std::unique_ptr<host::ScriptedKeys> scripted = ScriptedAnswers(options);
  const std::unique_ptr<Recordings> recordings = Open(options);
  if (!recordings) return kExitUsage;

  const host::WindowRunOptions windowOptions{options.scale, options.fullscreen, options.startScene,
                                             options.stats};
  int status = kExitFailure;
  try {
    const host::WindowRunEnd end =
        host::RunInWindow(windowOptions, [&](host::WindowSession& session) {
          pc::Pc machine(DemoConfig(options, assetPath, stopSignal));
          machine.SetKeySource(scripted.get());
          StartUpWatch watch = WatchFor(options, recordings->Host(), scripted.get(), *recordings);
          session.Attach(machine, &watch, recordings->Sound());
          status = RunDemoOn(machine, watch, *recordings);
        });
    if (end == host::WindowRunEnd::Failed) status = kExitFailure;
  } catch (const host::NoDisplay& e) {
    SayNoDisplay(e.what());
    status = kExitUsage;
  }
  return recordings->Finish(status);
}

}  // namespace app
