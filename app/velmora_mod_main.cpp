// velmora-mod: plays any MOD-layout module with the demo's player on the
// emulated PC and its GF1 card: live, or to a WAV file and/or a row trace.
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/exit_status.h"
#include "app/fail.h"
#include "app/mod_info.h"
#include "app/mod_output.h"
#include "app/module_input.h"
#include "app/option_values.h"
#include "app/stop_signals.h"
#include "app/terminal_keys.h"
#include "demo/demo_settings.h"
#include "host/live_audio.h"
#include "host/wav_writer.h"
#include "music/module_loader.h"
#include "music/player.h"
#include "music/replay.h"
#include "music/standalone_player.h"
#include "pc/gf1_state.h"
#include "pc/pc.h"
#include "pc/simd_choice.h"
#include "services/service_state.h"

namespace {

using app::Fail;
using app::kExitFailure;
using app::kExitOk;
using app::kExitUsage;
using app::ProgramName;

constexpr uint16_t kCardPort = 0x220;
constexpr const char* kDosName = "module.mod";

struct Options {
  std::string module;
  std::string wav;
  std::string trace;
  std::optional<uint16_t> channels;
  double seconds = 0;
  uint32_t loops = 1;  // times through; 0: until stopped (live only)
  bool info = false;
  app::ModOutputSettings output;
  velmora::ReplayMode replay = velmora::ReplayMode::Full;
};

// The longest --seconds: a day, well inside the millisecond count.
constexpr double kMaxSeconds = 86400;

// Watches the replay from the TickHook: counts interrupts, writes the trace,
// and says when the song has played `loops` times through (or, with a time
// limit, when that has passed: the song plays on through its wrap).
struct Listener {
  velmora::PlayerState* player = nullptr;
  std::FILE* trace = nullptr;
  uint32_t msLimit = 0;    // 0: none
  uint32_t loops = 1;      // 0: endless
  uint32_t passes = 0;     // times the song came back round
  uint32_t wrapsSeen = 0;  // the full replay's count of them, last looked at
  bool progress = false;
  bool paused = false;
  bool pauseShown = false;  // the progress line says so
  uint32_t msTotal = 0;     // for the progress line; 0: not known
  uint32_t ms = 0;
  uint32_t rowSteps = 0;
  uint16_t lastOrder = 0;
  uint16_t lastRow = 0;
  bool done = false;

  static void Hook(void* context) { static_cast<Listener*>(context)->Interrupt(); }

  void Interrupt() {
    if (done) return;
    ++ms;
    const velmora::ReplayTiming& t = player->timing;
    if (t.rowSteps != rowSteps) {
      rowSteps = t.rowSteps;
      if (SongEnds(t) && msLimit == 0) {
        done = true;
        return;
      }
      lastOrder = t.playingOrder;
      lastRow = t.playingRow;
      if (trace != nullptr) TraceRow();
    }
    if (progress && ms % 250 == 0) ShowProgress();
    if (msLimit != 0 && ms >= msLimit) done = true;
  }

  // Whether the song has played `loops` times through or stopped (F00). The
  // full replay says when the song comes round (a row played twice but for
  // pattern loops); for the demo's, Wraps judges.
  bool SongEnds(const velmora::ReplayTiming& t) {
    if (velmora::IsFull(*player)) {
      if (t.stopped) return true;
      if (t.wraps == wrapsSeen) return false;
      wrapsSeen = t.wraps;
    } else if (!Wraps(t)) {
      return false;
    }
    return ++passes == loops;
  }

  // The song position went back, or the same position started again at
  // another row than the next: from here on the song repeats.
  [[nodiscard]] bool Wraps(const velmora::ReplayTiming& t) const {
    if (rowSteps == 1) return false;
    return t.playingOrder < lastOrder ||
           (t.playingOrder == lastOrder && t.playingRow != lastRow + 1u);
  }

  void TraceRow() {
    const velmora::ReplayTiming& t = player->timing;
    std::fprintf(trace, "ms=%u order=%u row=%u", ms, t.playingOrder, t.playingRow);
    for (uint16_t c = 0; c < velmora::PlayedChannels(*player); ++c) {
      const velmora::ChannelRecord& r = player->channels[c];
      std::fprintf(trace, " c%u=%u,%u,%u,%X,%02X", c, r.period, r.sample, r.volume, r.effect,
                   r.param);
    }
    std::fputc('\n', trace);
  }

  // Positions counted from 1, as a tracker shows them; the row from 0.
  void ShowProgress() {
    std::fprintf(stderr, "\rvelmora-mod: position %3u of %u, row %2u, %s", lastOrder + 1u,
                 player->module.SongLength, lastRow, Clock(ms).c_str());
    if (msTotal != 0) std::fprintf(stderr, " of %s", Clock(msTotal).c_str());
    if (paused) std::fputs(" (paused: Space goes on)", stderr);
    if (pauseShown && !paused) std::fputs("\033[K", stderr);  // the pause's note off the line
    pauseShown = paused;
  }

  static std::string Clock(uint32_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u", ms / 60'000u, ms / 1000u % 60u);
    return text;
  }
};

uint32_t CardRate(uint16_t channels) {
  return pc::Gf1OutputRateHz(std::max<uint32_t>(velmora::kPlayerVoices, channels));
}

pc::PcConfig MachineFor(const app::ModuleInput& module, pc::TimeSource* realTime) {
  pc::PcConfig config;
  config.realTime = realTime;
  config.fileBytes["MODULE.MOD"] = module.bytes;
  config.lowMemoryFree = pc::kMaxLowMemory;
  config.gusPort = kCardPort;
  return config;
}

velmora::StandalonePlayerSettings PlayerFor(const Options& options, uint16_t channels,
                                            Listener& listener) {
  velmora::StandalonePlayerSettings settings;
  settings.replay = options.replay;
  // The full replay pans as trackers do; the demo's keeps its own centre pans.
  if (options.replay == velmora::ReplayMode::Full) settings.startPans = velmora::AmigaPans();
  settings.channels = channels;
  settings.masterVolume = velmora::kDemoMasterVolume;
  settings.basePort = kCardPort;
  settings.fileName = kDosName;
  settings.tickHook = &Listener::Hook;
  settings.tickHookContext = &listener;
  return settings;
}

// How long the song plays `loops` times through: its replay run on the
// virtual clock with the music off, which takes a few milliseconds a pass.
// 0 when it does not load or does not wrap within an hour a pass.
uint32_t SongMs(const Options& options, const app::ModuleInput& module, uint32_t loops) {
  constexpr uint32_t kLongestSongMs = 3'600'000;
  pc::Pc machine(MachineFor(module, nullptr));
  velmora::ServiceState services = velmora::ServicesFor(machine);
  auto player = std::make_unique<velmora::PlayerState>();
  Listener listener;
  listener.player = player.get();
  listener.loops = loops;
  velmora::StandalonePlayerSettings settings = PlayerFor(options, module.format.channels, listener);
  settings.gusEnabled = 0;
  if (!velmora::StartStandalonePlayer(machine, services, *player, settings)) return 0;
  while (!listener.done && listener.ms < kLongestSongMs * loops) machine.Idle();
  velmora::PlayerStop(machine, *player);
  return listener.done ? listener.ms : 0;
}

// Plays until the song is done or the user stops it: Space pauses, q quits
// (when standard input is a terminal), Ctrl+C and SIGTERM stop.
void PlayLive(pc::Pc& machine, host::LiveAudio& live, Listener& listener) {
  constexpr uint32_t kKeyPollMs = 20;
  constexpr int kPausedWaitMs = 100;
  const std::atomic<int>& stop = app::InstallStopSignals();
  app::TerminalKeys keys;
  uint32_t polledAt = 0;
  while (!listener.done && stop.load(std::memory_order_relaxed) == 0) {
    if (listener.paused || listener.ms - polledAt >= kKeyPollMs) {
      polledAt = listener.ms;
      const std::optional<char> key = keys.Key(listener.paused ? kPausedWaitMs : 0);
      if (key == 'q' || key == 'Q') break;
      if (key == ' ') {
        listener.paused = !listener.paused;
        live.SetPaused(listener.paused);
        if (listener.progress) listener.ShowProgress();
      }
      if (listener.paused) continue;
    }
    machine.Idle();
  }
  live.SetPaused(false);  // what is queued still plays out
}

int Play(const Options& options, const app::ModuleInput& module) {
  const uint16_t channels = module.format.channels;
  const uint32_t cardHz = CardRate(channels);
  // An output that cannot be made is refused as a bad command line is.
  std::unique_ptr<host::WavWriter> wav;
  try {
    if (!options.wav.empty()) {
      wav = std::make_unique<host::WavWriter>(options.wav,
                                              app::OutputRateHz(options.output, cardHz, cardHz));
    }
  } catch (const std::exception& e) {
    Fail(e.what());
    return kExitUsage;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(nullptr, &std::fclose);
  if (!options.trace.empty()) {
    trace.reset(std::fopen(options.trace.c_str(), "w"));
    if (!trace) {
      Fail(options.trace + ": cannot create the trace file: " + std::strerror(errno));
      return kExitUsage;
    }
  }

  Listener listener;
  listener.trace = trace.get();
  listener.msLimit = static_cast<uint32_t>(options.seconds * 1000.0);
  listener.loops = options.loops;
  listener.progress = isatty(STDERR_FILENO) != 0;
  if (listener.progress && (listener.msLimit != 0 || options.loops != 0)) {
    listener.msTotal =
        listener.msLimit != 0 ? listener.msLimit : SongMs(options, module, options.loops);
  }

  // With neither file asked for, the song plays live, the audio device setting the pace.
  std::unique_ptr<host::LiveAudio> live;
  if (options.wav.empty() && options.trace.empty()) {
    const uint32_t asked = options.output.rateHz.value_or(0);
    live = std::make_unique<host::LiveAudio>(app::ProgramName(),
                                             asked != 0 ? asked : host::kWantedDeviceRateHz);
  }
  app::OutputChain output =
      live ? app::ChainTo(live->Sink(),
                          app::OutputRateHz(options.output, cardHz, live->DeviceRateHz()), cardHz)
           : app::ChainTo(wav.get(), wav ? wav->RateHz() : cardHz, cardHz);

  pc::Pc machine(MachineFor(module, live ? live->Clock() : nullptr));
  machine.SetAudioSink(output.sink);
  machine.SetOutputStage(app::OutputStageFor(options.output, channels));

  velmora::ServiceState services = velmora::ServicesFor(machine);
  auto player = std::make_unique<velmora::PlayerState>();
  listener.player = player.get();
  if (!velmora::StartStandalonePlayer(machine, services, *player,
                                      PlayerFor(options, channels, listener))) {
    Fail(velmora::LoadProblemLine(*player, options.module, 0));
    return kExitUsage;
  }
  if (live) {
    PlayLive(machine, *live, listener);
  } else {
    while (!listener.done) machine.Idle();
  }
  velmora::PlayerStop(machine, *player);
  machine.FlushAudio();
  output.Flush();
  if (live) live->Drain();
  if (listener.progress) {
    listener.ShowProgress();  // where it ended
    std::fputc('\n', stderr);
  }
  if (wav) wav->Close();
  return kExitOk;
}

// --loop, which the time limit excludes, and --info.
void AddPlayingOptions(CLI::App& app, Options& options) {
  app::AddWholeNumberOption(app, "--loop", options.loops, 0, 1000, "a number of times",
                            "Play the song this many times through (0: until stopped, live)")
      ->type_name("N")
      ->excludes("--seconds");
  app.add_flag("--info", options.info,
               "Print the title, format, channels, song length, patterns, samples and duration");
}

}  // namespace

int Run(int argc, char** argv) {
  Options options;
  CLI::App app{
      "velmora-mod: plays a MOD-layout module with the demo's player on the emulated "
      "GF1 card.",
      ProgramName()};
  app::AddVersionFlag(app);
  app.add_option("FILE", options.module, "The module")->required();
  app.add_option("--wav", options.wav, "Render the song once through to a WAV file")
      ->type_name("FILE");
  app.add_option("--trace", options.trace, "One line per row step: time, position, row, channels")
      ->type_name("FILE");
  app::AddReadOption(
      app, "--channels", "a channel count from 1 to 32",
      [&options](const std::string& text) {
        const std::optional<int64_t> count = app::ReadWholeNumber(text, 1, 32);
        if (count) options.channels = static_cast<uint16_t>(*count);
        return count.has_value();
      },
      "Channels of the module, for a signature that does not say (1 to 32)")
      ->type_name("N");
  app::AddReadOption(
      app, "--seconds", "a number of seconds above 0, up to 86400",
      [&options](const std::string& text) {
        const std::optional<double> seconds = app::ReadNumber(text, 0, kMaxSeconds);
        if (seconds && *seconds > 0) options.seconds = *seconds;
        return seconds && *seconds > 0;
      },
      "Stop after this many seconds (up to 86400) instead of when the song wraps")
      ->type_name("S");
  AddPlayingOptions(app, options);
  app::AddOutputOptions(app, options.output);
  app::AddReadOption(
      app, "--replay", "demo or full",
      [&options](const std::string& text) {
        if (text != "demo" && text != "full") return false;
        options.replay = text == "demo" ? velmora::ReplayMode::Demo : velmora::ReplayMode::Full;
        return true;
      },
      "demo: the demo's own replay; full: every ProTracker effect at exact tempo (default)")
      ->type_name("demo|full");
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help, --version
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    Fail(e.what());
    return kExitUsage;
  }
  if (const std::string problem = pc::ApplySimdCapFromEnvironment(); !problem.empty()) {
    Fail(problem);
    return kExitUsage;
  }

  if (options.loops == 0 && !options.info && (!options.wav.empty() || !options.trace.empty())) {
    Fail("--loop 0 plays until stopped, which only a live song is: give --wav and --trace a count");
    return kExitUsage;
  }
  const auto read = app::ReadModule(options.module, options.channels);
  if (const auto* problem = std::get_if<std::string>(&read)) {
    Fail(*problem);
    return kExitUsage;
  }
  const app::ModuleInput& module = std::get<app::ModuleInput>(read);
  try {
    if (options.info) {
      app::PrintModuleInfo(stdout, module.format, module.bytes, SongMs(options, module, 1));
      return kExitOk;
    }
    return Play(options, module);
  } catch (const std::exception& e) {
    Fail(e.what());
    return kExitFailure;
  }
}

int main(int argc, char** argv) { return app::RunMain(Run, argc, argv); }
