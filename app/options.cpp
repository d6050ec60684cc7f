/*
 * Builds the command-line parser, binds each option straight to a field of the caller's Options,
 * and then parses argv. Plain values go through CLI11's add_option and add_flag. Values that need
 * a range or a format go through AddReadOption, whose readers here write the field only when the
 * text passes, or through AddWholeNumberOption with bounds. Exclusions between options are wired
 * only after every option exists, and parsing comes last. A help or version request returns
 * CLI11's exit code, any parse error is reported in one line and returns kExitUsage, and success
 * returns nullopt so the caller goes on.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include "app/exit_status.h"
#include "app/fail.h"
#include "app/option_values.h"
#include "demo/run_demo.h"
#include "host/key_sources.h"

namespace app {
namespace {

// A card base port as written on the card's jumpers: 2x0 in hexadecimal.
bool ReadGusPort(const std::string& text, uint16_t& port) {
  // Read in base 16 within 200h to 2F0h: "220" reads as 0x220, while "1F0" or "300" falls outside
  // the range and is refused.
  const std::optional<int64_t> value = ReadWholeNumber(text, 0x200, 0x2F0, 16);
  // Ports sit on 10h steps. For "225", 0x225 & 0xF is 5, so it is refused; for "240" the result is
  // 0, so it passes.
  if (!value || (*value & 0xF) != 0) return false;
  port = static_cast<uint16_t>(*value);
  return true;
}

// Keys the script can press: at least one, each on a US keyboard.
bool ReadAnswers(const std::string& text, std::optional<std::string>& answers) {
  // The keyboard check comes first and throws its own message naming the bad character. A false
  // return would leave the wording to the caller.
  if (const auto bad = host::ScriptedKeys::FirstUntypeable(text)) {
    throw CLI::ValidationError(std::string("--answers must be keys of a US keyboard; '") + *bad +
                               "' is not a key");
  }
  // An empty list passes the check above but is refused here, and answers stays unset.
  if (text.empty()) return false;
  answers = text;
  return true;
}

// The longest --time-limit: far past the show's 207 seconds, and well inside
// the emulated clock's count.
constexpr double kMaxTimeLimitSeconds = 86400;

}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& options) {
  CLI::App app{"Velmora: the demo, on an emulated 386 PC with a GF1 sound card.", ProgramName()};
  AddVersionFlag(app);
  app.add_flag("--headless", options.headless,
               "No window and no audio device; the virtual clock (runs repeat bit for bit)");
  CLI::Option* benchmark =
      app.add_flag("--benchmark", options.benchmark,
                   "Run the whole show headless with no output and print emulated seconds, host "
                   "seconds and their ratio (answers Y2 unless --answers says otherwise)");
  AddReadOption(
      app, "--answers", "one or more keys of a US keyboard (e.g. Y2 or N)",
      [&options](const std::string& text) { return ReadAnswers(text, options.answers); },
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
  // The Options default of 0 is below this range, so only an explicit 1 to 5 sets a start scene.
  AddWholeNumberOption(app, "--start-scene", options.startScene, 1, 5, "a scene number",
                       "Run up to the start of scene N (1 to 5) without output, then record")
      ->type_name("N");
  app.add_option("--wav", options.wav, "Record the sound card's output (34,300 Hz stereo) as WAV")
      ->type_name("FILE");
  app.add_option(
         "--video", options.video,
         "Record the show with its sound as a video through ffmpeg, which must be installed: "
         "H.264 at 640x400 shown at 4:3 and 70.086 frames a second, AAC at 48 kHz")
      ->type_name("FILE");
  AddReadOption(
      app, "--gus-port", "a card port in hexadecimal, 200 to 2F0 in steps of 10 (e.g. 220)",
      [&options](const std::string& text) { return ReadGusPort(text, options.gusPort); },
      "Where the emulated card answers, hexadecimal 200 to 2F0 (default 220)")
      ->type_name("HEX");
  AddWholeNumberOption(app, "--low-memory", options.lowMemory, 0, pc::kMaxLowMemory,
                       "a number of bytes",
                       "Free conventional memory of the emulated PC in bytes (default " +
                           std::to_string(pc::kDefaultLowMemory) +
                           ", the most it has; the demo "
                           "needs " +
                           std::to_string(velmora::kLowMemoryNeeded) + ")")
      ->type_name("BYTES");
  AddReadOption(
      app, "--time-limit", "a number of seconds from 0 (no limit) to 86400",
      [&options](const std::string& text) {
        // Zero is inside the range and is stored as is; it means no limit, the same as the
        // default.
        const std::optional<double> seconds = ReadNumber(text, 0, kMaxTimeLimitSeconds);
        if (seconds) options.timeLimit = *seconds;
        return seconds.has_value();
      },
      "Stop with status 3 after this many emulated seconds (0: no limit; at most 86400)")
      ->type_name("SECONDS");
  CLI::Option* fullscreen =
      app.add_flag("--fullscreen", options.fullscreen,
                   "Start the window fullscreen (Alt+Enter or F11 toggles it)");
  CLI::Option* scale =
      AddReadOption(
          app, "--scale", "sharp, integer or linear",
          [&options](const std::string& text) {
            const std::optional<host::ScaleMode> mode = host::ParseScaleMode(text);
            if (mode) options.scale = *mode;
            return mode.has_value();
          },
          "How the picture fills the window at 4:3: sharp (default; whole multiples, then "
          "smooth), integer (whole multiples only) or linear")
          ->type_name("MODE");
  CLI::Option* stats = app.add_flag(
      "--stats", options.stats,
      "At the end of a window run, print its figures: CPU use, retraces and frames shown, "
      "audio underruns and latency");
  app.footer(
      "Keys in the window: Esc ends the run; P or Space pauses and resumes; M mutes; + and - "
      "change the volume; F12 saves the demo's image, Shift+F12 what the window shows; "
      "Alt+Enter or F11 toggles fullscreen.");
  // --headless was added without keeping its pointer, so it is looked up by name. Each window-only
  // option then refuses to be combined with it.
  for (CLI::Option* windowOnly : {fullscreen, scale, stats}) {
    windowOnly->excludes(app.get_option("--headless"));
  }
  for (const char* output : {"--frames", "--frame-log", "--event-log", "--wav", "--video"}) {
    // A benchmark writes nothing, so every output option is excluded; giving one together with
    // --benchmark makes parse throw.
    benchmark->excludes(app.get_option(output));
  }
  try {
    // Parsing runs the readers above, so the fields change only here. A CLI::ValidationError
    // thrown by a reader is a kind of ParseError and is caught below.
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // --help, --version
    // app.exit prints the help or version text and returns its status, and the caller ends the
    // program with that status.
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    Fail(e.what());
    return kExitUsage;
  }
  return std::nullopt;
}

}  // namespace app
