// velmora-node: the demo headless under node, on the virtual clock, with the
// native program's headless options and files (NODERAWFS: the real files).
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "demo/asset_file_check.h"
#include "pc/pc.h"
#include "web/file_recorder.h"
#include "web/show_run.h"

namespace {

constexpr const char* kUsage =
    "usage: node velmora-node.js [--headless] --answers KEYS [--assets FILE] [--frame-log FILE]\n"
    "       [--event-log FILE] [--wav FILE] [--time-limit SECONDS]\n"
    "The demo headless on the virtual clock, as velmora --headless: the same files, byte for "
    "byte.\n";

// Empty strings mean the option was not given. `answers` is optional so that a missing --answers
// can be told apart from an empty one.
struct Options {
  std::optional<std::string> answers;
  std::string assets;
  std::string frameLog;
  std::string eventLog;
  std::string wav;
  double timeLimit = 0;
};

// Flushing stdout first keeps a message from getting ahead of output already written to stdout
// when both go to one terminal.
void Say(const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "velmora-node: %s\n", message.c_str());
}

// The folder of this script (node's __dirname), for the asset file beside it.
// clang-format off
EM_JS(char*, ScriptFolder, (), {
  const folder = typeof __dirname === 'string' ? __dirname : '.';
  const size = lengthBytesUTF8(folder) + 1;
  const text = _malloc(size);
  stringToUTF8(folder, text, size);
  return text;
});
// clang-format on

bool Exists(const std::string& path) {
  // The file is opened only to learn whether it can be read, then closed again.
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::fclose(file);
  return true;
}

// Returns a status when the run must end here (help, a bad option).
std::optional<int> Parse(int argc, char** argv, Options& options) {
  // One table both recognises the plain path options and says which field each one fills. It is
  // also used below to word the message for a missing value.
  const std::map<std::string, std::string*> withValue = {{"--assets", &options.assets},
                                                         {"--frame-log", &options.frameLog},
                                                         {"--event-log", &options.eventLog},
                                                         {"--wav", &options.wav}};
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return web::kExitOk;
    }
    if (arg == "--headless") continue;
    // Every option except --help and --headless takes a value, so a last argument with nothing
    // after it is either missing its value ("--wav") or unknown ("--foo").
    if (i + 1 >= argc) {
      Say(arg == "--answers" || arg == "--time-limit" || withValue.count(arg) != 0
              ? arg + " needs a value"
              : "unknown option '" + arg + "' (--help lists them)");
      return web::kExitUsage;
    }
    // The pre-increment consumes the value, so the loop does not read it again as an option.
    const std::string value = argv[++i];
    if (arg == "--answers") {
      options.answers = value;
    } else if (arg == "--time-limit") {
      char* end = nullptr;
      options.timeLimit = std::strtod(value.c_str(), &end);
      // The end check rejects trailing text such as "5s". The empty check is needed because strtod
      // of "" leaves end on the terminator. The negated range test also rejects NaN, whose
      // comparisons are all false.
      if (value.empty() || *end != '\0' ||
          !(options.timeLimit >= 0 && options.timeLimit <= 86400)) {
        Say("--time-limit must be a number of seconds from 0 to 86400, not '" + value + "'");
        return web::kExitUsage;
      }
    } else if (const auto it = withValue.find(arg); it != withValue.end()) {
      *it->second = value;
    } else {
      Say("unknown option '" + arg + "' (--help lists them)");
      return web::kExitUsage;
    }
  }
  if (!options.answers) {
    Say("needs --answers KEYS (e.g. --answers Y2): node gives no keys from the terminal");
    return web::kExitUsage;
  }
  return std::nullopt;
}

// The asset file: --assets, else velmora.exe here, else beside the script.
std::string FindAssets(const Options& options) {
  // An explicit --assets wins even if it does not exist. main's asset check reports that case.
  if (!options.assets.empty()) return options.assets;
  if (Exists("velmora.exe")) return "velmora.exe";
  // ScriptFolder's text comes from malloc and must be freed here.
  char* folder = ScriptFolder();
  std::string beside = std::string(folder) + "/velmora.exe";
  std::free(folder);
  return beside;
}

int Run(const Options& options, const std::string& assetPath) {
  std::unique_ptr<web::FileRecorder> recorder;
  std::unique_ptr<web::WavFile> wav;
  try {
    // Opening the output files can throw; such an error ends the run with the usage status before
    // the machine is built.
    recorder = std::make_unique<web::FileRecorder>(options.frameLog, options.eventLog);
    if (!options.wav.empty()) wav = std::make_unique<web::WavFile>(options.wav, web::CardRateHz());
  } catch (const std::exception& e) {
    Say(e.what());
    return web::kExitUsage;
  }
  pc::PcConfig config;
  // The emulated program's VELMORA.EXE reads the host file found above.
  config.files["VELMORA.EXE"] = assetPath;
  // Seconds become microseconds, then ticks: --time-limit 2.5 gives 2,500,000 microseconds.
  config.timeLimit = pc::MicrosToTicks(static_cast<uint64_t>(options.timeLimit * 1e6));
  pc::Pc machine(config);
  web::ScriptedKeys keys(*options.answers);
  // The recorder and the WAV file are declared before the machine, so they outlive the raw
  // pointers it holds. wav.get() is null when there is no --wav.
  machine.SetHost(recorder.get());
  machine.SetKeySource(&keys);
  machine.SetAudioSink(wav.get());
  const double start = emscripten_get_now();
  // Each message first ends any console line the recorder has open, so the message does not run
  // into it.
  int status = web::RunShow(machine, [&recorder](const std::string& line) {
    recorder->EndConsoleLine();
    Say(line);
  });
  recorder->EndConsoleLine();
  if (wav) {
    try {
      // A failed close turns success into status 1 but keeps an earlier non-zero status.
      wav->Close();
    } catch (const std::exception& e) {
      Say(e.what());
      if (status == web::kExitOk) status = web::kExitFailure;
    }
  }
  if (std::getenv("VELMORA_SPEED") != nullptr) {
    const double host = (emscripten_get_now() - start) / 1000.0;
    // Now() counts PIT ticks, so dividing by kPitHz gives seconds: 60 emulated seconds in 12 host
    // seconds prints 5.0 times real time.
    const double emulated = static_cast<double>(machine.Now()) / static_cast<double>(pc::kPitHz);
    std::fprintf(stderr, "emulated %.3f s, host %.3f s, %.1f times real time\n", emulated, host,
                 host > 0 ? emulated / host : 0.0);
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  // Any returned status, even 0 from --help, ends the program before files are checked or opened.
  if (const std::optional<int> status = Parse(argc, argv, options)) return *status;
  const std::string assetPath = FindAssets(options);
  if (const std::string problem = velmora::CheckAssetFileForShow(assetPath); !problem.empty()) {
    Say(problem);
    return web::kExitUsage;
  }
  return Run(options, assetPath);
}
