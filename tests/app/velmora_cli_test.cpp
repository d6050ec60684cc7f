/*
 * Runs the velmora program as a child process and checks its exit status and output. It covers
 * whole headless shows, the memory check, every refusal of bad arguments or a bad asset file, the
 * console questions, help and version. Status 0 is an ended show, 1 a failed memory check, 2 a
 * one-line refusal prefixed with the program's name, and 3 a run stopped by the time limit. The
 * VelmoraCli fixture gives each test a scratch folder and an asset file. Damage tests copy the
 * built file and overwrite bytes at fixed offsets.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace velmora::testing {
namespace {

// The size the layout wants. The short-file refusal names this size, and the blank file is made
// with it so it passes the size check.
constexpr uint64_t kAssetFileSize = 1826622;

// The asset file of the build when there is one, else a blank file of the right size.
std::string AssetFile(const ScratchDir& dir) {
  const std::filesystem::path built = std::filesystem::path(VELMORA_BINARY_DIR) / "velmora.exe";
  // The real file is preferred, so tests that reach the show's content see real data.
  if (std::filesystem::exists(built)) return built.string();
  std::string blank = dir / "blank.exe";
  std::ofstream(blank, std::ios::binary) << std::string(kAssetFileSize, '\0');
  return blank;
}

class VelmoraCli : public ::testing::Test {
 protected:
  // Every fixture run names its asset file, so the lookup order never comes into play here.
  ProgramRun Velmora(const std::string& arguments) {
    return RunProgram(std::string(VELMORA_EXE) + " --assets " + assets_ + " " + arguments);
  }
  // Declared before assets_ because members are initialised in declaration order, and AssetFile
  // needs this folder to exist first.
  ScratchDir dir_{"cli"};
  std::string assets_ = AssetFile(dir_);
};

// Whole shows are costly (minutes under the sanitizers), and ctest starts a
// process per test: one test runs the three shows and checks them together.
struct Show {
  ProgramRun run;
  std::string frameLog;
  std::string eventLog;
};

// The index keeps each show's logs in files of their own inside one folder. Both logs are read
// whatever the status, so the checks see whatever was written.
Show RunShow(const ScratchDir& dir, const std::string& answers, int index) {
  const std::string frames = dir / ("frames" + std::to_string(index));
  const std::string events = dir / ("events" + std::to_string(index));
  Show show;
  show.run = RunProgram(std::string(VELMORA_EXE) + " --assets " + AssetFile(dir) +
                        " --headless --time-limit 900 --answers " + answers + " --frame-log " +
                        frames + " --event-log " + events);
  show.frameLog = ReadWholeFile(frames);
  show.eventLog = ReadWholeFile(events);
  return show;
}

// Keeps each line's text after the t_us= stamp, drops sync events and joins the rest with ';'. For
// example, "t_us=123 scene-start scene=1" becomes "scene-start scene=1;". One comparison then
// checks both the order and the count of every start and end.
void ExpectSceneSequence(const std::string& eventLog) {
  std::istringstream in(eventLog);
  std::string line;
  std::string sequence;
  while (std::getline(in, line)) {
    // An ASSERT in a void helper returns from the helper only; the calling test goes on.
    ASSERT_EQ(line.rfind("t_us=", 0), 0u) << line;
    const std::string what = line.substr(line.find(' ') + 1);
    if (what.rfind("sync", 0) != 0) sequence += what + ";";
  }
  EXPECT_EQ(sequence,
            "player-start;scene-start scene=1;scene-end scene=1;scene-start scene=2;"
            "scene-end scene=2;scene-start scene=3;scene-end scene=3;scene-start scene=4;"
            "scene-end scene=4;scene-start scene=5;scene-end scene=5;player-stop;");
}

// Frame numbers must run 1, 2, 3 and so on with no gap or repeat, so each retrace gives exactly
// one line.
void ExpectOneLinePerRetrace(const std::string& frameLog) {
  std::istringstream in(frameLog);
  std::string line;
  uint64_t expected = 1;
  std::set<std::string> scenes;
  while (std::getline(in, line)) {
    ASSERT_EQ(line.rfind("frame=" + std::to_string(expected) + " t_us=", 0), 0u) << line;
    // Seven characters: "scene=" plus one digit, as in "scene=3".
    scenes.insert(line.substr(line.find("scene="), 7));
    ++expected;
  }
  // 70 frames a second for 120 seconds is 8,400 lines, and the log must have more.
  EXPECT_GT(expected, 70u * 120u);  // minutes of show at 70 frames a second
  // scene=0 appears in frame lines, besides the five scenes that the event log starts and ends.
  EXPECT_EQ(scenes, (std::set<std::string>{"scene=0", "scene=1", "scene=2", "scene=3", "scene=4",
                                           "scene=5"}));
}

TEST(WholeShow, HeadlessRunsEndCleanlyRepeatAndMatchWithMusicOnAndOff) {
  const ScratchDir dir("whole_show");
  const Show silent = RunShow(dir, "N", 0);
  const Show again = RunShow(dir, "N", 1);
  // The music run mixes keys other than the answers into its input. It must still end with status
  // 0 and give the same logs as the silent runs.
  const Show music = RunShow(dir, "X9Y02", 2);

  EXPECT_EQ(silent.run.status, 0) << silent.run.output;
  // rfind at 0 means the output must begin with the question, with nothing printed before it.
  EXPECT_EQ(silent.run.output.rfind("Do you want GUS music (Y/N) ? ", 0), 0u) << silent.run.output;
  EXPECT_EQ(silent.run.output.find("GUS base port"), std::string::npos);
  EXPECT_EQ(music.run.status, 0) << music.run.output;
  // The port question comes right after the first question's CR LF, and only when music was
  // chosen.
  EXPECT_NE(music.run.output.find("(Y/N) ? \r\nWhat is your GUS base port (2x0h) ? "),
            std::string::npos)
      << music.run.output;

  ExpectSceneSequence(silent.eventLog);
  ExpectOneLinePerRetrace(silent.frameLog);

  // The same answers twice must give identical logs, byte for byte.
  EXPECT_EQ(silent.frameLog, again.frameLog) << "two runs differ";
  EXPECT_EQ(silent.eventLog, again.eventLog) << "two runs differ";
  // Turning music on must change neither what is shown nor when events happen.
  EXPECT_EQ(silent.frameLog, music.frameLog) << "music changed the picture";
  EXPECT_EQ(silent.eventLog, music.eventLog) << "music changed the timing";
}

TEST_F(VelmoraCli, MemoryCheckFailsWithStatusOneAndPassesAtExactly370000) {
  // 369,999 is one byte under the threshold in the test's name. The refusal must come before any
  // question is asked.
  ProgramRun run = Velmora("--headless --answers N --low-memory 369999");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("You need at least 550k low memory to run"), std::string::npos);
  EXPECT_EQ(run.output.find("Do you want"), std::string::npos);
  // Passing the check, the run goes on to the question and the show, cut short here.
  run = Velmora("--headless --answers N --low-memory 370000 --time-limit 1");
  // Status 3 means the one-second limit ended the run, so the memory check passed.
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_NE(run.output.find("Do you want"), std::string::npos);
}

struct RefusedCase {
  std::string arguments;
  std::string message;
};

// A refusal is status 2 and a single line that begins with "velmora: " and contains the message.
void ExpectOneRefusalLine(const ProgramRun& run, const std::string& arguments,
                          const std::string& message) {
  EXPECT_EQ(run.status, 2) << arguments << "\n" << run.output;
  EXPECT_NE(run.output.find(message), std::string::npos) << arguments << "\n" << run.output;
  EXPECT_EQ(run.output.rfind("velmora: ", 0), 0u) << run.output;
  // Counting newlines across all of the output makes sure nothing else was printed.
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
}

TEST_F(VelmoraCli, BadInputIsRefusedWithOneLineAndStatusTwo) {
  const std::string shortFile = dir_ / "short.exe";
  // 1000 bytes is far below the layout size, so the size check refuses the file at offset 1000.
  std::ofstream(shortFile, std::ios::binary) << std::string(1000, '\0');
  // Opening a pipe would wait for a writer that never comes.
  const std::string pipe = dir_ / "pipe.exe";
  // ASSERT stops the test here if the FIFO cannot be made, since the pipe case needs it.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Messages are matched as substrings, so each case gives only the part that names what was
  // refused.
  std::vector<RefusedCase> cases = {
      {"--headless --answers N --assets /nonexistent/velmora.exe", "no such file"},
      {"--headless --answers N --assets " + dir_.path().string(), "is a directory"},
      {"--headless --answers N --assets " + pipe, pipe + ": is not a regular file"},
      {"--headless --answers N --assets " + shortFile,
       "offset 1000: file has 1000 bytes, the layout wants 1826622"},
      {"--headless --assets " + assets_, "needs --answers"},
      {"--headless --answers N --start-scene 9", "--start-scene"},
      {"--headless --answers N --bogus", "--bogus"},
      {"--headless --answers N --low-memory lots", "--low-memory"},
      {"--headless --answers 'Y$' --assets " + assets_, "not a key"},
      {"--headless --answers", "--answers"},
      {"--headless --answers N --gus-port 230x", "--gus-port"},
      {"--headless --answers N --gus-port 300", "--gus-port"},
      {"--headless --answers N --time-limit -1", "--time-limit"},
      {"--headless --answers N --start-scene two", "--start-scene"},
      {"--scale blurry", "--scale"},
      {"--headless --fullscreen --answers N", "--fullscreen"},
      {"--benchmark --wav out.wav", "--wav"},
      {"stray", "stray"},
  };
  // Permissions do not stop root, who runs CI: the case is only meaningful for others.
  if (geteuid() != 0) {
    const std::string locked = dir_ / "locked.exe";
    std::ofstream(locked, std::ios::binary) << std::string(kAssetFileSize, '\0');
    // perms::none clears every permission bit, so only root could still open the file.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    cases.push_back({"--headless --answers N --assets " + locked, locked + ": cannot be read"});
  }
  for (const RefusedCase& c : cases) {
    ExpectOneRefusalLine(RunProgram(std::string(VELMORA_EXE) + " " + c.arguments), c.arguments,
                         c.message);
  }
}

// Each bad value gets one line saying what the option wants.
TEST_F(VelmoraCli, EachBadValueSaysWhatTheOptionWants) {
  // Spellings such as 5e5, 1e400 and nan must be refused like any other text, each with the
  // option's full range.
  const struct {
    const char* arguments;
    const char* line;
  } cases[] = {
      {"--start-scene two", "--start-scene must be a scene number from 1 to 5, not 'two'"},
      {"--start-scene 0", "--start-scene must be a scene number from 1 to 5, not '0'"},
      {"--start-scene 6", "--start-scene must be a scene number from 1 to 5, not '6'"},
      {"--low-memory 600000",
       "--low-memory must be a number of bytes from 0 to 589824, not '600000'"},
      {"--low-memory -1", "--low-memory must be a number of bytes from 0 to 589824, not '-1'"},
      {"--low-memory 5e5", "--low-memory must be a number of bytes from 0 to 589824, not '5e5'"},
      {"--time-limit -1",
       "--time-limit must be a number of seconds from 0 (no limit) to 86400, not '-1'"},
      {"--time-limit 1e400",
       "--time-limit must be a number of seconds from 0 (no limit) to 86400, not '1e400'"},
      {"--time-limit nan",
       "--time-limit must be a number of seconds from 0 (no limit) to 86400, not 'nan'"},
      {"--time-limit 86401",
       "--time-limit must be a number of seconds from 0 (no limit) to 86400, not '86401'"},
      {"--gus-port 230x",
       "--gus-port must be a card port in hexadecimal, 200 to 2F0 in steps of 10 (e.g. 220), not "
       "'230x'"},
      {"--gus-port 300",
       "--gus-port must be a card port in hexadecimal, 200 to 2F0 in steps of 10 (e.g. 220), not "
       "'300'"},
      {"--gus-port 225",
       "--gus-port must be a card port in hexadecimal, 200 to 2F0 in steps of 10 (e.g. 220), not "
       "'225'"},
      {"--scale blurry", "--scale must be sharp, integer or linear, not 'blurry'"},
      {"--answers 'Y$'", "--answers must be keys of a US keyboard; '$' is not a key"},
      {"--answers ''",
       "--answers must be one or more keys of a US keyboard (e.g. Y2 or N), not ''"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = RunProgram(std::string(VELMORA_EXE) + " " + c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    // Matched whole, trailing newline included, so the line carries nothing else.
    EXPECT_EQ(run.output, std::string("velmora: ") + c.line + "\n") << c.arguments;
  }
}

// An asset file of the right size whose module or objects the demo cannot
// use is refused before the questions, naming the offset of the damage.
TEST_F(VelmoraCli, AnUnplayableModuleOrABrokenObjectIsRefusedBeforeTheShow) {
  const std::filesystem::path built = std::filesystem::path(VELMORA_BINARY_DIR) / "velmora.exe";
  if (!std::filesystem::exists(built)) GTEST_SKIP() << "no asset file built";
  const std::string original = ReadWholeFile(built);
  // Offsets into the build's asset file where the module and the object item start. Faces begin 64
  // bytes into the object at 18 bytes each, so face 5 starts at 629,150 + 154 = 629,304.
  constexpr uint32_t kModule = 23'370;
  constexpr uint32_t kObject = 629'150;  // object_pulse: 860 faces, 456 vertices
  constexpr uint32_t kFace5 = kObject + 64 + 18 * 5;
  struct Damage {
    const char* what;
    uint32_t at;
    std::string bytes;
    std::string message;
  };
  // Object fields are little-endian. b0 0a is 2736, exactly 456 records of 6 bytes, the first
  // reference past the array. 3a 0e is 3642, one over 3641 faces. 89 13 is 5001, one over 5000
  // vertices. 5d 03 is 861, one more than the object's 860 faces. The module's sample length is
  // read high byte first: 80 00 is 8000h words, 65,536 bytes. Song length 81h is 129, at 23,370 +
  // 950 = 24,320.
  const Damage cases[] = {
      {"song length above 128", kModule + 950, "\x81",
       "offset 24320: song length 129 is above 128"},
      {"a sample of 8000h words", kModule + 20 + 22, std::string("\x80\x00", 2),
       "offset 23412: sample 1 is 65536 bytes long"},
      {"patterns past the module's item", kModule + 952 + 127, "\xff",
       "offset 24322: the module's 256 patterns"},
      {"a vertex reference not a multiple of 6", kFace5 + 2, std::string("\x07\x00", 2),
       "offset " + std::to_string(kFace5) +
           ": face 5: vertex 1 reference 7 is not a multiple of 6"},
      {"a vertex reference past its array", kFace5, std::string("\xb0\x0a", 2),
       "offset " + std::to_string(kFace5) +
           ": face 5: vertex 0 reference 2736 points past the vertex array (456 records)"},
      {"a face normal reference past its array", kFace5 + 6, std::string("\x28\x14", 2),
       "offset " + std::to_string(kFace5) + ": face 5: face normal reference 5160 points past"},
      {"more faces than the work arrays", kObject, std::string("\x3a\x0e", 2),
       "offset 629150: faceCount 3642 exceeds the renderer's 3641 faces"},
      {"more vertices than the work arrays", kObject + 2, std::string("\x89\x13", 2),
       "offset 629150: vertexCount 5001 exceeds the renderer's 5000 vertices"},
      {"counts beyond the object's item", kObject, std::string("\x5d\x03", 2),
       "offset 629150: block is 26176 bytes but its counts (861 faces"},
  };
  for (const Damage& d : cases) {
    std::string copy = original;
    // Replacing bytes with the same count overwrites in place, so every other offset in the file
    // keeps its meaning.
    copy.replace(d.at, d.bytes.size(), d.bytes);
    const std::string path = dir_ / "damaged.exe";
    std::ofstream(path, std::ios::binary) << copy;
    const std::string arguments = std::string("--headless --answers N --assets ") + path;
    const ProgramRun run = RunProgram(std::string(VELMORA_EXE) + " " + arguments);
    ExpectOneRefusalLine(run, d.what, path + ": " + d.message);
    // The damage must be found before the first question is printed.
    EXPECT_EQ(run.output.find("Do you want"), std::string::npos) << d.what;
  }
}

// The demo never reads a picture's header, and the VGA's DAC keeps the low six
// bits of a colour value: damaged pictures show, they do not stop the show.
TEST_F(VelmoraCli, ADamagedPictureHeaderOrPaletteStillShows) {
  const std::filesystem::path built = std::filesystem::path(VELMORA_BINARY_DIR) / "velmora.exe";
  if (!std::filesystem::exists(built)) GTEST_SKIP() << "no asset file built";
  std::string copy = ReadWholeFile(built);
  copy.replace(1'171'951, 10, std::string(10, '\xff'));  // relief_closing's header, read first
  copy[1'042'406 + 63'999 + 30] = '\xc8';                // height_map_base's palette: 200
  const std::string path = dir_ / "pictures.exe";
  std::ofstream(path, std::ios::binary) << copy;
  const std::string events = dir_ / "events";
  const ProgramRun run = RunProgram(std::string(VELMORA_EXE) + " --headless --answers N --assets " +
                                    path + " --time-limit 3 --event-log " + events);
  EXPECT_EQ(run.status, 3) << run.output;  // the time limit, not a refusal
  // The first scene starting shows that neither damaged picture stopped the show.
  EXPECT_NE(ReadWholeFile(events).find("scene-start scene=1"), std::string::npos);
}

// The line names the question left waiting and the keys it let pass.
TEST_F(VelmoraCli, AnswersThatRunOutNameTheQuestionAndTheKeysItIgnored) {
  // With Y alone, no key is left for the port question. In Y9X, the 9 and the X pass by at the
  // port question. In 'Q 0', the space is named "space", and none of the three keys answers the
  // first question.
  const struct {
    const char* answers;
    std::string line;
  } cases[] = {
      {"Y",
       "--answers ran out at the question \"What is your GUS base port (2x0h) ?\"; no key was "
       "left for it"},
      {"Y9X",
       "--answers ran out at the question \"What is your GUS base port (2x0h) ?\"; it "
       "ignored: 9 X"},
      {"'Q 0'",
       "--answers ran out at the question \"Do you want GUS music (Y/N) ?\"; it ignored: "
       "Q space 0"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = Velmora(std::string("--headless --answers ") + c.answers);
    EXPECT_EQ(run.status, 2) << c.answers;
    // The console's questions on stdout, then the one line on stderr.
    const size_t at = run.output.find("velmora: ");
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_EQ(run.output.substr(at), "velmora: " + c.line + "\n") << c.answers;
  }
}

// A port answered at the question where no card is: the show goes on silent,
// and says so once.
TEST_F(VelmoraCli, AnsweringAPortWhereNoCardIsSaysWhereTheCardIs) {
  // 230h is the port the answer 3 picks, while the card sits at 220h.
  const std::string wrongPort =
      "velmora: no sound card answers at 230h; the card is at 220h (--gus-port); the show goes "
      "on silent\n";
  ProgramRun run = Velmora("--headless --answers Y3 --time-limit 1");
  EXPECT_EQ(run.status, 3) << run.output;
  const size_t at = run.output.find(wrongPort);
  EXPECT_NE(at, std::string::npos) << run.output;
  // A second search past the first match checks that the warning is printed only once.
  EXPECT_EQ(run.output.find("no sound card", at + wrongPort.size()), std::string::npos)
      << run.output;
  // Y2 picks the card's own port, and --gus-port 230 moves the card to where Y3 looks. With N,
  // music is off, and none of the three may warn.
  for (const char* arguments :
       {"--answers Y2", "--answers Y3 --gus-port 230", "--answers N --gus-port 230"}) {
    run = Velmora(std::string("--headless --time-limit 1 ") + arguments);
    EXPECT_EQ(run.status, 3) << arguments << "\n" << run.output;
    EXPECT_EQ(run.output.find("no sound card"), std::string::npos) << arguments;
  }
}

// The documented default of --low-memory is one the option takes.
TEST_F(VelmoraCli, TheLowMemoryDefaultInTheHelpIsAccepted) {
  const std::string help = RunProgram(std::string(VELMORA_EXE) + " --help").output;
  const std::string line = help.substr(help.find("--low-memory"));
  const size_t at = line.find("default ");
  ASSERT_NE(at, std::string::npos) << line;
  // Takes the number after "default " in the --low-memory help line. stoul stops at the first
  // non-digit, and to_string gives back the bare number.
  const std::string bytes = std::to_string(std::stoul(line.substr(at + 8)));
  const ProgramRun run = Velmora("--headless --answers N --time-limit 1 --low-memory " + bytes);
  // Status 3 means the run got past the memory check to the time limit.
  EXPECT_EQ(run.status, 3) << bytes << ": " << run.output;
}

// The three programs name themselves as they were started, without the
// folder, in their help and in every line they refuse with, and give the
// build's version.
TEST(ThreePrograms, NameThemselvesAndTheirVersion) {
  const struct {
    const char* program;
    const char* name;
    const char* badLine;  // a refusal, to see its prefix
  } programs[] = {
      {VELMORA_EXE, "velmora", "--low-memory x"},
      {VELMORA_MOD_EXE, "velmora-mod", "song.mod --seconds 0"},
      {VELMORA_ASSETS_EXE, "velmora-assets", "preview --shading 9"},
  };
  for (const auto& p : programs) {
    const std::string name = p.name;
    ProgramRun run = RunProgram(std::string(p.program) + " --version");
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_EQ(run.output, name + " " + VELMORA_VERSION + "\n");

    run = RunProgram(std::string(p.program) + " --help");
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_NE(run.output.find("Usage: " + name + " "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--version"), std::string::npos) << run.output;
    // The program's folder must not appear in the help, so the name printed is the bare one, not
    // the path the program was started with.
    EXPECT_EQ(run.output.find(std::filesystem::path(p.program).parent_path().string()),
              std::string::npos)
        << run.output;

    run = RunProgram(std::string(p.program) + " " + p.badLine);
    EXPECT_EQ(run.status, 2) << name;
    // Each refusal begins with the bare program name and ": ".
    EXPECT_EQ(run.output.rfind(name + ": ", 0), 0u) << run.output;
  }
}

TEST_F(VelmoraCli, HelpListsEveryOption) {
  const ProgramRun run = RunProgram(std::string(VELMORA_EXE) + " --help");
  EXPECT_EQ(run.status, 0);
  for (const char* option :
       {"--headless", "--benchmark", "--answers", "--assets", "--frames", "--frame-log",
        "--event-log", "--start-scene", "--wav", "--video", "--gus-port", "--low-memory",
        "--time-limit", "--fullscreen", "--scale", "--stats", "--version"}) {
    // Each option only has to appear somewhere in the help; the line it is on is not checked.
    EXPECT_NE(run.output.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace velmora::testing
