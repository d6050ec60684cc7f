// velmora: runs the demo on the emulated PC, in a window or headless.
#include <CLI/CLI.hpp>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "demo/asset_file_check.h"
#include "demo/run_demo.h"
#include "host/headless_recorder.h"
#include "host/key_sources.h"
#include "host/tee_sink.h"
#include "host/video_recorder.h"
#include "host/view_scaling.h"
#include "host/wav_writer.h"
#include "host/window_run.h"
#include "music/gf1_driver.h"
#include "pc/gf1_state.h"
#include "pc/halt.h"
#include "pc/pc.h"

namespace {

namespace fs = std::filesystem;

constexpr int kExitUsage = 2;
constexpr int kExitTimeLimit = 3;
constexpr uint32_t kCardRateHz = pc::Gf1OutputRateHz(velmora::kPlayerVoices);  // 34,300

// A card base port as written on the card's jumpers: 2x0 in hexadecimal.
std::string ParseGusPort(const std::string& text, uint16_t& port) {
  size_t used = 0;
  unsigned long value = 0;
  try {
    value = std::stoul(text, &used, 16);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || value < 0x200 || value > 0x2F0 || (value & 0xF) != 0) {
    return "--gus-port: '" + text + "' is not a card port (hexadecimal 200 to 2F0, e.g. 220)";
  }
  port = static_cast<uint16_t>(value);
  return {};
}

struct Options {
  bool headless = false;
  bool fullscreen = false;
  host::ScaleMode scale = host::ScaleMode::Sharp;
  bool stats = false;
  bool benchmark = false;
  std::optional<std::string> answers;
  std::string assets;
  std::string framesDir;
  std::string frameLog;
  std::string eventLog;
  std::string wav;
  std::string video;
  uint16_t gusPort = 0x220;
  uint16_t startScene = 0;
  uint32_t lowMemory = pc::kDefaultLowMemory;
  double timeLimit = 0;
};

void Fail(const std::string& message) { std::fprintf(stderr, "velmora: %s\n", message.c_str()); }

// The asset file: as given, else velmora.exe here, else beside the program.
std::string FindAssetFile(const std::string& given) {
  if (!given.empty()) return given;
  if (fs::exists(velmora::kAssetFileName)) return velmora::kAssetFileName;
  std::error_code error;
  const fs::path beside = fs::read_symlink("/proc/self/exe", error).parent_path() /
                          velmora::kAssetFileName;
  if (!error && fs::exists(beside)) return beside.string();
  return velmora::kAssetFileName;
}

// Closes the WAV and finishes the video; a failure there fails the run.
int FinishRecordings(host::WavWriter* wav, host::VideoRecorder* video, int status) {
  if (wav) {
    try {
      wav->Close();
    } catch (const std::exception& e) {
      Fail(e.what());
      status = status == 0 ? 1 : status;
    }
  }
  if (video && (status == 0 || status == kExitTimeLimit)) {  // a time-limited run keeps what it showed
    try {
      video->Finish();
    } catch (const std::exception& e) {
      Fail(e.what());
      status = 1;
    }
  }
  return status;
}

// The --answers keys, if given; false (after saying why) when one cannot be typed.
bool ScriptedAnswers(const Options& options, std::unique_ptr<pc::KeySource>& keys) {
  if (!options.answers) return true;
  if (const auto bad = host::ScriptedKeys::FirstUntypeable(*options.answers)) {
    Fail(std::string("--answers: '") + *bad + "' is not a key of a US keyboard");
    return false;
  }
  keys = std::make_unique<host::ScriptedKeys>(*options.answers);
  return true;
}

int RunHeadless(const Options& options, const std::string& assetPath) {
  std::unique_ptr<pc::KeySource> keys;
  if (!ScriptedAnswers(options, keys)) return kExitUsage;
  if (!keys) {
    if (!isatty(STDIN_FILENO)) {
      Fail("--headless needs --answers KEYS (e.g. --answers Y2) when no terminal gives the keys");
      return kExitUsage;
    }
    keys = std::make_unique<host::TerminalKeys>();
  }

  host::RecorderOptions recorderOptions{options.frameLog, options.eventLog, options.framesDir,
                                        options.startScene, !options.benchmark};
  std::unique_ptr<host::HeadlessRecorder> recorder;
  try {
    recorder = std::make_unique<host::HeadlessRecorder>(recorderOptions);
  } catch (const std::exception& e) {
    Fail(e.what());
    return kExitUsage;
  }

  std::unique_ptr<host::WavWriter> wav;
  if (!options.wav.empty()) {
    try {
      wav = std::make_unique<host::WavWriter>(options.wav, kCardRateHz);
    } catch (const std::exception& e) {
      Fail(e.what());
      return kExitUsage;
    }
  }

  std::unique_ptr<host::VideoRecorder> video;
  std::unique_ptr<host::TeeSink> sound;
  if (!options.video.empty()) {
    try {
      video = std::make_unique<host::VideoRecorder>(options.video, kCardRateHz, recorder.get());
    } catch (const std::exception& e) {
      Fail(e.what());
      return kExitUsage;
    }
    sound = std::make_unique<host::TeeSink>(wav.get(), video->Sound());
  }

  pc::PcConfig config;
  config.gusPort = options.gusPort;
  config.lowMemoryFree = options.lowMemory;
  config.files["VELMORA.EXE"] = assetPath;
  config.timeLimit = pc::MicrosToTicks(static_cast<uint64_t>(options.timeLimit * 1e6));
  pc::Pc machine(config);
  machine.SetHost(video ? static_cast<pc::PcHost*>(video.get()) : recorder.get());
  machine.SetKeySource(keys.get());
  machine.SetAudioSink(sound ? static_cast<pc::AudioSink*>(sound.get()) : wav.get());

  velmora::DemoState state;
  state.services.arena = velmora::ArenaFromLayout(machine.Memory());
  int status = 0;
  const auto hostStart = std::chrono::steady_clock::now();
  try {
    status = velmora::RunDemo(machine, state);
  } catch (const pc::MachineHalt& halt) {
    recorder->EndConsoleLine();
    Fail(halt.what());
    status = halt.ExitCode();
  } catch (const std::exception& e) {
    Fail(e.what());
    status = 1;
  }
  recorder->EndConsoleLine();
  machine.RestoreAtExit();
  machine.FlushAudio();
  status = FinishRecordings(wav.get(), video.get(), status);
  if (options.benchmark && status == 0) {
    const double host = std::chrono::duration<double>(std::chrono::steady_clock::now() - hostStart).count();
    const double emulated = static_cast<double>(machine.Now()) / static_cast<double>(pc::kPitHz);
    std::printf("emulated %.3f s, host %.3f s, %.1f times real time\n", emulated, host,
                host > 0 ? emulated / host : 0.0);
  }
  std::fflush(stdout);
  return status;
}

// The window: real time, picture and sound; the keys are typed in the window
// unless --answers gives them.
int RunWindowed(const Options& options, const std::string& assetPath) {
  std::unique_ptr<pc::KeySource> keys;
  if (!ScriptedAnswers(options, keys)) return kExitUsage;
  std::unique_ptr<host::HeadlessRecorder> recorder;
  std::unique_ptr<host::WavWriter> wav;
  std::unique_ptr<host::VideoRecorder> video;
  try {
    if (!options.frameLog.empty() || !options.eventLog.empty() || !options.framesDir.empty()) {
      recorder = std::make_unique<host::HeadlessRecorder>(host::RecorderOptions{
          options.frameLog, options.eventLog, options.framesDir, options.startScene, false});
    }
    if (!options.wav.empty()) wav = std::make_unique<host::WavWriter>(options.wav, kCardRateHz);
    if (!options.video.empty()) video = std::make_unique<host::VideoRecorder>(options.video, kCardRateHz, recorder.get());
  } catch (const std::exception& e) {
    Fail(e.what());
    return kExitUsage;
  }
  std::unique_ptr<host::TeeSink> sound;
  if (video) sound = std::make_unique<host::TeeSink>(wav.get(), video->Sound());
  const host::WindowRunOptions windowOptions{options.scale, options.fullscreen, options.startScene,
                                             options.stats};
  int status = host::RunInWindow(windowOptions, [&](host::WindowSession& session) {
    pc::PcConfig config;
    config.gusPort = options.gusPort;
    config.lowMemoryFree = options.lowMemory;
    config.files["VELMORA.EXE"] = assetPath;
    config.timeLimit = pc::MicrosToTicks(static_cast<uint64_t>(options.timeLimit * 1e6));
    pc::Pc machine(config);
    machine.SetKeySource(keys.get());
    session.Attach(machine, video ? static_cast<pc::PcHost*>(video.get()) : recorder.get(),
                   sound ? static_cast<pc::AudioSink*>(sound.get()) : wav.get());
    velmora::DemoState state;
    state.services.arena = velmora::ArenaFromLayout(machine.Memory());
    int result = 0;
    try {
      result = velmora::RunDemo(machine, state);
    } catch (const pc::MachineHalt& halt) {
      // Esc or a closed window: leave as the demo leaves at its end.
      if (halt.ExitCode() == 0) velmora::StopDemoEarly(machine, state);
      if (halt.ExitCode() != 0) Fail(halt.what());
      result = halt.ExitCode();
    }
    machine.RestoreAtExit();
    machine.FlushAudio();
    return result;
  });
  status = FinishRecordings(wav.get(), video.get(), status);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App app{"Velmora: the demo, on an emulated 386 PC with a GF1 sound card.", "velmora"};
  app.add_flag("--headless", options.headless,
               "No window and no audio device; the virtual clock (runs repeat bit for bit)");
  CLI::Option* benchmark = app.add_flag("--benchmark", options.benchmark,
               "Run the whole show headless with no output and print emulated seconds, host "
               "seconds and their ratio (answers Y2 unless --answers says otherwise)");
  app.add_option("--answers", options.answers,
                 "The start-up key presses in order, e.g. Y2 (music, port 220h) or N")
      ->type_name("KEYS");
  app.add_option("--assets", options.assets,
                 "The asset file (default: velmora.exe here, then beside the program)")
      ->type_name("FILE");
  app.add_option("--frames", options.framesDir, "Write each shown image as a PNG into DIR")
      ->type_name("DIR");
  app.add_option("--frame-log", options.frameLog, "One line per retrace: frame, time, mode, scene, CRC")
      ->type_name("FILE");
  app.add_option("--event-log", options.eventLog,
                 "One line per happening: sync, scene start and end, player start and stop")
      ->type_name("FILE");
  app.add_option("--start-scene", options.startScene,
                 "Run up to the start of scene N without output, then record")
      ->type_name("N")
      ->check(CLI::Range(1, 5));
  app.add_option("--wav", options.wav, "Record the sound card's output (34,300 Hz stereo) as WAV")
      ->type_name("FILE");
  app.add_option("--video", options.video,
                 "Record the show with its sound as a video through ffmpeg, which must be installed: "
                 "H.264 at 640x400 shown at 4:3 and 70.086 frames a second, AAC at 48 kHz")
      ->type_name("FILE");
  app.add_option_function<std::string>(
         "--gus-port",
         [&options](const std::string& text) {
           if (const std::string problem = ParseGusPort(text, options.gusPort); !problem.empty()) {
             throw CLI::ValidationError(problem);
           }
         },
         "Where the emulated card answers, hexadecimal (default 220)")
      ->type_name("HEX");
  app.add_option("--low-memory", options.lowMemory,
                 "Free conventional memory of the emulated PC in bytes (default 600000)")
      ->type_name("BYTES")
      ->check(CLI::Range(uint32_t{0}, pc::kMaxLowMemory));
  app.add_option("--time-limit", options.timeLimit,
                 "Stop with status 3 after this many emulated seconds (0: no limit)")
      ->type_name("SECONDS")
      ->check(CLI::NonNegativeNumber);
  CLI::Option* fullscreen =
      app.add_flag("--fullscreen", options.fullscreen,
                   "Start the window fullscreen (Alt+Enter or F11 toggles it)");
  CLI::Option* scale = app.add_option_function<std::string>(
         "--scale",
         [&options](const std::string& text) {
           const std::optional<host::ScaleMode> mode = host::ParseScaleMode(text);
           if (!mode) throw CLI::ValidationError("--scale: '" + text + "' is not sharp, integer or linear");
           options.scale = *mode;
         },
         "How the picture fills the window at 4:3: sharp (default; whole multiples, then "
         "smooth), integer (whole multiples only) or linear")
      ->type_name("MODE");
  CLI::Option* stats = app.add_flag(
      "--stats", options.stats,
      "At the end of a window run, print its figures: CPU use, retraces and frames shown, "
      "audio underruns and latency");
  for (CLI::Option* windowOnly : {fullscreen, scale, stats}) {
    windowOnly->excludes(app.get_option("--headless"));
  }
  for (const char* output : {"--frames", "--frame-log", "--event-log", "--wav", "--video"}) {
    benchmark->excludes(app.get_option(output));
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    Fail(e.what());
    return kExitUsage;
  }

  const std::string assetPath = FindAssetFile(options.assets);
  if (const std::string problem = velmora::CheckAssetFileForShow(assetPath); !problem.empty()) {
    Fail(problem);
    return kExitUsage;
  }
  if (options.benchmark) {
    options.headless = true;
    if (!options.answers) options.answers = "Y2";
  }
  if (!options.headless) return RunWindowed(options, assetPath);
  return RunHeadless(options, assetPath);
}
