#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "run_program.h"

namespace velmora::testing {
namespace {

constexpr uint64_t kAssetFileSize = 1826622;

// The asset file of the build when there is one, else a blank file of the right size.
std::string AssetFile(const ScratchDir& dir) {
  const std::filesystem::path built = std::filesystem::path(VELMORA_BINARY_DIR) / "velmora.exe";
  if (std::filesystem::exists(built)) return built.string();
  const std::string blank = dir / "blank.exe";
  std::ofstream(blank, std::ios::binary) << std::string(kAssetFileSize, '\0');
  return blank;
}

class VelmoraCli : public ::testing::Test {
 protected:
  ProgramRun Velmora(const std::string& arguments) {
    return RunProgram(std::string(VELMORA_EXE) + " --assets " + assets_ + " " + arguments);
  }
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

void ExpectSceneSequence(const std::string& eventLog) {
  std::istringstream in(eventLog);
  std::string line;
  std::string sequence;
  while (std::getline(in, line)) {
    ASSERT_EQ(line.rfind("t_us=", 0), 0u) << line;
    const std::string what = line.substr(line.find(' ') + 1);
    if (what.rfind("sync", 0) != 0) sequence += what + ";";
  }
  EXPECT_EQ(sequence,
            "player-start;scene-start scene=1;scene-end scene=1;scene-start scene=2;"
            "scene-end scene=2;scene-start scene=3;scene-end scene=3;scene-start scene=4;"
            "scene-end scene=4;scene-start scene=5;scene-end scene=5;player-stop;");
}

void ExpectOneLinePerRetrace(const std::string& frameLog) {
  std::istringstream in(frameLog);
  std::string line;
  uint64_t expected = 1;
  std::set<std::string> scenes;
  while (std::getline(in, line)) {
    ASSERT_EQ(line.rfind("frame=" + std::to_string(expected) + " t_us=", 0), 0u) << line;
    scenes.insert(line.substr(line.find("scene="), 7));
    ++expected;
  }
  EXPECT_GT(expected, 70u * 120u);  // minutes of show at 70 frames a second
  EXPECT_EQ(scenes, (std::set<std::string>{"scene=0", "scene=1", "scene=2", "scene=3", "scene=4",
                                            "scene=5"}));
}

TEST(WholeShow, HeadlessRunsEndCleanlyRepeatAndMatchWithMusicOnAndOff) {
  const ScratchDir dir("whole_show");
  const Show silent = RunShow(dir, "N", 0);
  const Show again = RunShow(dir, "N", 1);
  const Show music = RunShow(dir, "X9Y02", 2);

  EXPECT_EQ(silent.run.status, 0) << silent.run.output;
  EXPECT_EQ(silent.run.output.rfind("Do you want GUS music (Y/N) ? ", 0), 0u) << silent.run.output;
  EXPECT_EQ(silent.run.output.find("GUS base port"), std::string::npos);
  EXPECT_EQ(music.run.status, 0) << music.run.output;
  EXPECT_NE(music.run.output.find("(Y/N) ? \r\nWhat is your GUS base port (2x0h) ? "),
            std::string::npos)
      << music.run.output;

  ExpectSceneSequence(silent.eventLog);
  ExpectOneLinePerRetrace(silent.frameLog);

  EXPECT_EQ(silent.frameLog, again.frameLog) << "two runs differ";
  EXPECT_EQ(silent.eventLog, again.eventLog) << "two runs differ";
  EXPECT_EQ(silent.frameLog, music.frameLog) << "music changed the picture";
  EXPECT_EQ(silent.eventLog, music.eventLog) << "music changed the timing";
}

TEST_F(VelmoraCli, MemoryCheckFailsWithStatusOneAndPassesAtExactly370000) {
  ProgramRun run = Velmora("--headless --answers N --low-memory 369999");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("You need at least 550k low memory to run"), std::string::npos);
  EXPECT_EQ(run.output.find("Do you want"), std::string::npos);
  // Passing the check, the run goes on to the question and the show, cut short here.
  run = Velmora("--headless --answers N --low-memory 370000 --time-limit 1");
  EXPECT_EQ(run.status, 3) << run.output;
  EXPECT_NE(run.output.find("Do you want"), std::string::npos);
}

struct RefusedCase {
  std::string arguments;
  std::string message;
};

TEST_F(VelmoraCli, BadInputIsRefusedWithOneLineAndStatusTwo) {
  const std::string shortFile = dir_ / "short.exe";
  std::ofstream(shortFile, std::ios::binary) << std::string(1000, '\0');
  const RefusedCase cases[] = {
      {"--headless --answers N --assets /nonexistent/velmora.exe", "no such file"},
      {"--headless --answers N --assets " + dir_.path().string(), "is a directory"},
      {"--headless --answers N --assets " + shortFile, "offset 1000: file ends early"},
      {"--headless --assets " + assets_, "needs --answers"},
      {"--headless --answers N --start-scene 9", "--start-scene"},
      {"--headless --answers N --bogus", "--bogus"},
      {"--headless --answers N --low-memory lots", "--low-memory"},
      {"--headless --answers 'Y$' --assets " + assets_, "not a key"},
  };
  for (const RefusedCase& c : cases) {
    const ProgramRun run = RunProgram(std::string(VELMORA_EXE) + " " + c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
    EXPECT_EQ(run.output.rfind("velmora: ", 0), 0u) << run.output;
  }
}

TEST_F(VelmoraCli, AnswersThatRunOutStopTheRunWithAMessage) {
  const ProgramRun run = Velmora("--headless --answers Y");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.output.find("keys ran out"), std::string::npos) << run.output;
}

TEST_F(VelmoraCli, HelpListsEveryOption) {
  const ProgramRun run = RunProgram(std::string(VELMORA_EXE) + " --help");
  EXPECT_EQ(run.status, 0);
  for (const char* option : {"--headless", "--answers", "--assets", "--frames", "--frame-log",
                             "--event-log", "--start-scene", "--low-memory", "--time-limit"}) {
    EXPECT_NE(run.output.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace velmora::testing
