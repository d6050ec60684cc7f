// velmora-mod: plays any MOD-layout module with the demo's player on the
// emulated PC and its GF1 card: live, or to a WAV file and/or a row trace.
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/exit_status.h"
#include "app/fail.h"
#include "app/option_values.h"
#include "demo/demo_settings.h"
#include "host/live_audio.h"
#include "host/wav_writer.h"
#include "music/module_check.h"
#include "music/module_loader.h"
#include "music/module_signature.h"
#include "music/player.h"
#include "music/standalone_player.h"
#include "pc/gf1_state.h"
#include "pc/pc.h"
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
  velmora::ReplayMode replay = velmora::ReplayMode::Full;
};

// The longest --seconds: a day, well inside the millisecond count.
constexpr double kMaxSeconds = 86400;

// The module's bytes, at most `limit` of them, or what keeps them from being read.
std::variant<std::vector<uint8_t>, std::string> ReadFile(const std::string& path, uint64_t limit) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::is_directory(status)) return "is a directory";
  // A pipe or a device would block the open or never end.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return "is not a regular file";
  }
  const uint64_t size = std::filesystem::file_size(path, error);
  std::ifstream in(path, std::ios::binary);
  if (error || !in) return "cannot be read";
  std::vector<uint8_t> bytes(std::min(size, limit));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return "cannot be read";
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// Watches the replay from the TickHook: counts interrupts, writes the trace,
// and says when the song has played once through (or, with a time limit,
// when that has passed: the song plays on through its wrap).
struct Listener {
  velmora::PlayerState* player = nullptr;
  std::FILE* trace = nullptr;
  uint32_t msLimit = 0;  // 0: none
  bool progress = false;
  uint32_t msTotal = 0;  // for the progress line; 0: not known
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
      if (msLimit == 0 && SongEnds(t)) {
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

  // The full replay says when the song repeats (a row played twice but for
  // pattern loops) or stops (F00); for the demo's, Wraps judges.
  bool SongEnds(const velmora::ReplayTiming& t) const {
    if (velmora::IsFull(*player)) return t.wraps != 0 || t.stopped;
    return Wraps(t);
  }

  // The song position went back, or the same position started again at
  // another row than the next: from here on the song repeats.
  bool Wraps(const velmora::ReplayTiming& t) const {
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
  void ShowProgress() const {
    std::fprintf(stderr, "\rvelmora-mod: position %3u of %u, row %2u, %s", lastOrder + 1u,
                 player->module.SongLength, lastRow, Clock(ms).c_str());
    if (msTotal != 0) std::fprintf(stderr, " of %s", Clock(msTotal).c_str());
  }

  static std::string Clock(uint32_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%u:%02u", ms / 60'000u, ms / 1000u % 60u);
    return text;
  }
};

uint32_t OutputRate(uint16_t channels) {
  return pc::Gf1OutputRateHz(std::max<uint32_t>(velmora::kPlayerVoices, channels));
}

pc::PcConfig MachineFor(const Options& options, pc::TimeSource* realTime) {
  pc::PcConfig config;
  config.realTime = realTime;
  config.files["MODULE.MOD"] = options.module;
  config.lowMemoryFree = pc::kMaxLowMemory;
  config.gusPort = kCardPort;
  return config;
}

velmora::StandalonePlayerSettings PlayerFor(const Options& options, uint16_t channels,
                                            Listener& listener) {
  velmora::StandalonePlayerSettings settings;
  settings.replay = options.replay;
  settings.channels = channels;
  settings.masterVolume = velmora::kDemoMasterVolume;
  settings.basePort = kCardPort;
  settings.fileName = kDosName;
  settings.tickHook = &Listener::Hook;
  settings.tickHookContext = &listener;
  return settings;
}

// How long the song plays once through: its replay run on the virtual clock
// with the music off, which takes a few milliseconds. 0 when it does not load
// or does not wrap within an hour.
uint32_t SongMs(const Options& options, uint16_t channels) {
  constexpr uint32_t kLongestSongMs = 3'600'000;
  pc::Pc machine(MachineFor(options, nullptr));
  velmora::ServiceState services = velmora::ServicesFor(machine);
  auto player = std::make_unique<velmora::PlayerState>();
  Listener listener;
  listener.player = player.get();
  velmora::StandalonePlayerSettings settings = PlayerFor(options, channels, listener);
  settings.gusEnabled = 0;
  if (!velmora::StartStandalonePlayer(machine, services, *player, settings)) return 0;
  while (!listener.done && listener.ms < kLongestSongMs) machine.Idle();
  velmora::PlayerStop(machine, *player);
  return listener.done ? listener.ms : 0;
}

int Play(const Options& options, uint16_t channels) {
  // An output that cannot be made is refused as a bad command line is.
  std::unique_ptr<host::WavWriter> wav;
  try {
    if (!options.wav.empty())
      wav = std::make_unique<host::WavWriter>(options.wav, OutputRate(channels));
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
  listener.progress = isatty(STDERR_FILENO) != 0;
  if (listener.progress) {
    listener.msTotal = listener.msLimit != 0 ? listener.msLimit : SongMs(options, channels);
  }

  // With neither file asked for, the song plays live, the audio device setting the pace.
  std::unique_ptr<host::LiveAudio> live;
  if (options.wav.empty() && options.trace.empty())
    live = std::make_unique<host::LiveAudio>(app::ProgramName());

  pc::Pc machine(MachineFor(options, live ? live->Clock() : nullptr));
  machine.SetAudioSink(live ? live->Sink() : wav.get());

  velmora::ServiceState services = velmora::ServicesFor(machine);
  auto player = std::make_unique<velmora::PlayerState>();
  listener.player = player.get();
  if (!velmora::StartStandalonePlayer(machine, services, *player,
                                      PlayerFor(options, channels, listener))) {
    Fail(velmora::LoadProblemLine(*player, options.module, 0));
    return kExitUsage;
  }
  while (!listener.done && !(live && live->Interrupted())) machine.Idle();
  velmora::PlayerStop(machine, *player);
  machine.FlushAudio();
  if (live) live->Drain();
  if (listener.progress) {
    listener.ShowProgress();  // where it ended
    std::fputc('\n', stderr);
  }
  if (wav) wav->Close();
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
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

  // The header first, then no more than it promises: a module is a few
  // megabytes at most, and what a longer file holds beyond is never played.
  auto read = ReadFile(options.module, velmora::kModuleHeaderSize);
  if (const auto* problem = std::get_if<std::string>(&read)) {
    Fail(options.module + ": " + *problem);
    return kExitUsage;
  }
  const auto channels =
      velmora::ModuleChannels(std::get<std::vector<uint8_t>>(read), options.channels);
  if (const auto* problem = std::get_if<velmora::ModuleProblem>(&channels)) {
    Fail(velmora::ModuleProblemLine(options.module, 0, *problem));
    return kExitUsage;
  }
  const uint16_t count = std::get<uint16_t>(channels);
  const std::vector<uint8_t>& head = std::get<std::vector<uint8_t>>(read);
  if (head.size() == velmora::kModuleHeaderSize) {
    const std::span<const uint8_t, velmora::kModuleHeaderSize> header(head.data(), head.size());
    read = ReadFile(options.module, velmora::LayoutOf(header, count).totalBytes);
    if (const auto* problem = std::get_if<std::string>(&read)) {
      Fail(options.module + ": " + *problem);
      return kExitUsage;
    }
  }
  if (const auto problem = velmora::CheckModuleFile(std::get<std::vector<uint8_t>>(read), count)) {
    Fail(velmora::ModuleProblemLine(options.module, 0, *problem));
    return kExitUsage;
  }
  try {
    return Play(options, count);
  } catch (const std::exception& e) {
    Fail(e.what());
    return kExitFailure;
  }
}
