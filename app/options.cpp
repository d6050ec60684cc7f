#include "app/options.h"

#include <CLI/CLI.hpp>

#include "app/exit_status.h"
#include "app/fail.h"

namespace app {
namespace {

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

}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
  CLI::App app{"Velmora: the demo, on an emulated 386 PC with a GF1 sound card.", "velmora"};
  app.add_flag("--headless", options.headless,
               "No window and no audio device; the virtual clock (runs repeat bit for bit)");
  CLI::Option* benchmark =
      app.add_flag("--benchmark", options.benchmark,
                   "Run the whole show headless with no output and print emulated seconds, host "
                   "seconds and their ratio (answers Y2 unless --answers says otherwise)");
  app.add_option("--answers", options.answers,
                 "The start-up key presses in order, e.g. Y2 (music, port 220h) or N")
      ->type_name("KEYS");
  app.add_option("--assets", options.assets,
                 "The asset file (default: velmora.exe here, beside the program, in the build, "
                 "then in ../share/velmora/ from the program)")
      ->type_name("FILE");
  app.add_option("--frames", options.framesDir, "Write each shown image as a PNG into DIR")
      ->type_name("DIR");
  app.add_option("--frame-log", options.frameLog,
                 "One line per retrace: frame, time, mode, scene, CRC")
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
  app.add_option(
         "--video", options.video,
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
  CLI::Option* scale =
      app.add_option_function<std::string>(
             "--scale",
             [&options](const std::string& text) {
               const std::optional<host::ScaleMode> mode = host::ParseScaleMode(text);
               if (!mode)
                 throw CLI::ValidationError("--scale: '" + text +
                                            "' is not sharp, integer or linear");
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
  return std::nullopt;
}

}  // namespace app
