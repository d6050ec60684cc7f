// velmora-mod: plays any MOD-layout module with the demo's player on the
// emulated PC and its GF1 card: live, or to a WAV file and/or a row trace.
#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/exit_status.h"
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

using app::kExitFailure;
using app::kExitOk;
using app::kExitUsage;

constexpr uint16_t kCardPort = 0x220;
constexpr const char* kDosName = "module.mod";

struct Options {
  std::string module;
  std::string wav;
  std::string trace;
  std::optional<uint16_t> channels;
  double seconds = 0;
};

void Fail(const std::string& message) {
  std::fprintf(stderr, "velmora-mod: %s\n", message.c_str());
}

// The module's bytes, or what keeps them from being read.
std::variant<std::vector<uint8_t>, std::string> ReadFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::is_directory(status)) return "is a directory";
  // A pipe or a device would block the open or never end.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return "is not a regular file";
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot be read";
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) return "cannot be read";
  return bytes;
}

// Watches the replay from the TickHook: counts interrupts, writes the trace,
// and says when the song has played once through.
struct Listener {
  velmora::PlayerState* player = nullptr;
  std::FILE* trace = nullptr;
  uint32_t msLimit = 0;  // 0: none
  bool progress = false;
  uint32_t ms = 0;
  uint32_t rowSteps = 0;
  uint16_t lastOrder = 0;
  uint16_t lastRow = 0;
  bool done = false;
  bool wrapped = false;

  static void Hook(void* context) { static_cast<Listener*>(context)->Interrupt(); }

  void Interrupt() {
    if (done) return;
    ++ms;
    const velmora::ReplayTiming& t = player->timing;
    if (t.rowSteps != rowSteps) {
      rowSteps = t.rowSteps;
      if (Wraps(t)) {
        wrapped = done = true;
        return;
      }
      lastOrder = t.playingOrder;
      lastRow = t.playingRow;
      if (trace != nullptr) TraceRow();
    }
    if (progress && ms % 250 == 0) ShowProgress();
    if (msLimit != 0 && ms >= msLimit) done = true;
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

  void ShowProgress() const {
    std::fprintf(stderr, "\rvelmora-mod: position %3u of %u, row %2u, %6.2f s", lastOrder,
                 player->module.SongLength, lastRow, ms / 1000.0);
  }
};

uint32_t OutputRate(uint16_t channels) {
  return pc::Gf1OutputRateHz(std::max<uint32_t>(velmora::kPlayerVoices, channels));
}

int Play(const Options& options, uint16_t channels) {
  std::unique_ptr<host::WavWriter> wav;
  if (!options.wav.empty())
    wav = std::make_unique<host::WavWriter>(options.wav, OutputRate(channels));
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(nullptr, &std::fclose);
  if (!options.trace.empty()) {
    trace.reset(std::fopen(options.trace.c_str(), "w"));
    if (!trace) {
      Fail(options.trace + ": cannot be written");
      return kExitUsage;
    }
  }

  // With neither file asked for, the song plays live, the audio device setting the pace.
  std::unique_ptr<host::LiveAudio> live;
  if (options.wav.empty() && options.trace.empty())
    live = std::make_unique<host::LiveAudio>("velmora-mod");

  pc::PcConfig config;
  config.realTime = live ? live->Clock() : nullptr;
  config.files["MODULE.MOD"] = options.module;
  config.lowMemoryFree = pc::kMaxLowMemory;
  config.gusPort = kCardPort;
  pc::Pc machine(config);
  machine.SetAudioSink(live ? live->Sink() : wav.get());

  velmora::ServiceState services = velmora::ServicesFor(machine);
  auto player = std::make_unique<velmora::PlayerState>();
  Listener listener;
  listener.player = player.get();
  listener.trace = trace.get();
  listener.msLimit = static_cast<uint32_t>(options.seconds * 1000.0);
  listener.progress = isatty(STDERR_FILENO) != 0;

  velmora::StandalonePlayerSettings settings;
  settings.channels = channels;
  settings.masterVolume = velmora::kDemoMasterVolume;
  settings.basePort = kCardPort;
  settings.fileName = kDosName;
  settings.tickHook = &Listener::Hook;
  settings.tickHookContext = &listener;
  if (!velmora::StartStandalonePlayer(machine, services, *player, settings)) {
    Fail(velmora::LoadProblemLine(*player, options.module, 0));
    return kExitUsage;
  }
  while (!listener.done && !(live && live->Interrupted())) machine.Idle();
  velmora::PlayerStop(machine, *player);
  machine.FlushAudio();
  if (live) live->Drain();
  if (listener.progress) std::fputc('\n', stderr);
  if (wav) wav->Close();
  return kExitOk;
}

int Run(int argc, char** argv) {
  Options options;
  CLI::App app{
      "velmora-mod: plays a MOD-layout module with the demo's player on the emulated "
      "GF1 card.",
      "velmora-mod"};
  app.add_option("FILE", options.module, "The module")->required();
  app.add_option("--wav", options.wav, "Render the song once through to a WAV file")
      ->type_name("FILE");
  app.add_option("--trace", options.trace, "One line per row step: time, position, row, channels")
      ->type_name("FILE");
  app.add_option("--channels", options.channels,
                 "Channels of the module, for a signature that does not say (1 to 32)")
      ->check(CLI::Range(1, 32));
  app.add_option("--seconds", options.seconds,
                 "Stop after this many seconds instead of when the song wraps")
      ->check(CLI::PositiveNumber);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    Fail(e.what());
    return kExitUsage;
  }

  const auto read = ReadFile(options.module);
  if (const auto* problem = std::get_if<std::string>(&read)) {
    Fail(options.module + ": " + *problem);
    return kExitUsage;
  }
  const auto* file = std::get_if<std::vector<uint8_t>>(&read);
  const auto channels = velmora::ModuleChannels(*file, options.channels);
  if (const auto* problem = std::get_if<velmora::ModuleProblem>(&channels)) {
    Fail(velmora::ModuleProblemLine(options.module, 0, *problem));
    return kExitUsage;
  }
  const uint16_t count = std::get<uint16_t>(channels);
  if (const auto problem = velmora::CheckModuleFile(*file, count)) {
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

}  // namespace

int main(int argc, char** argv) {
  // Anything Run lets through (CLI11's declarations, an allocation) still ends with one
  // line and status 1, not std::terminate.
  try {
    return Run(argc, argv);
  } catch (const std::exception& e) {
    Fail(e.what());
    return kExitFailure;
  }
}
