// The window under a virtual X server, with SDL's dummy audio driver: the
// questions on the text screen, keys typed into the window, the first scene
// in real time, screenshots, and a clean end on Esc. Skipped where Xvfb or
// xdotool is not installed (scripts/install-deps.sh installs both).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/run_program.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool Installed(const std::string& tool) {
  return RunProgram("command -v " + tool + " >/dev/null").status == 0;
}

bool Eventually(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// A program started in the background with `sh -c`; killed if still running at the end.
class Background {
 public:
  explicit Background(const std::string& command) {
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Background() {
    if (pid_ > 0 && !finished_) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // The exit status, or -1 when it does not end in time.
  int Wait(std::chrono::seconds limit) {
    int raw = 0;
    const bool ended = Eventually([&] { return waitpid(pid_, &raw, WNOHANG) == pid_; }, limit);
    if (!ended) return -1;
    finished_ = true;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  void Stop() {
    if (pid_ > 0 && !finished_) kill(-pid_, SIGTERM);
  }

 private:
  pid_t pid_ = -1;
  bool finished_ = false;
};

// A virtual X server on a display number of its own choosing.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const ScratchDir& dir)
      : numberFile_(dir / "display"),
        server_("exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>" + numberFile_ +
                " >/dev/null 2>&1") {
    Eventually([this] { return !ReadWholeFile(numberFile_).empty(); }, 10s);
    std::string number = ReadWholeFile(numberFile_);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (!number.empty()) name_ = ":" + number;
  }
  ~VirtualDisplay() {
    server_.Stop();
    server_.Wait(5s);
  }
  [[nodiscard]] const std::string& Name() const { return name_; }

 private:
  std::string numberFile_;
  Background server_;
  std::string name_;
};

std::string AssetFile() { return (fs::path(VELMORA_BINARY_DIR) / "velmora.exe").string(); }

bool IsPng(const std::string& path) {
  return ReadWholeFile(path).rfind("\x89PNG\r\n\x1a\n", 0) == 0;
}

// The t_us of the first event-log line that holds `what`, or 0.
uint64_t EventMicros(const std::string& log, const std::string& what) {
  const size_t at = log.find(what);
  if (at == std::string::npos) return 0;
  const size_t line = log.rfind('\n', at);
  const size_t start = (line == std::string::npos ? 0 : line + 1) + std::string("t_us=").size();
  return std::stoull(log.substr(start));
}

class VelmoraWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Installed("Xvfb") || !Installed("xdotool"))
      GTEST_SKIP() << "Xvfb or xdotool not installed";
    if (!fs::exists(AssetFile())) GTEST_SKIP() << "no asset file in the build folder";
    display_ = std::make_unique<VirtualDisplay>(dir_);
    ASSERT_FALSE(display_->Name().empty()) << "Xvfb did not start";
  }
  // velmora in the scratch folder on the virtual display. In a sanitizer build
  // leak checking is off here: D-Bus, X and GL keep allocations to the end whose
  // stacks the fast unwinder cannot follow (the slow one makes GL start-up take
  // minutes), so they cannot be told from ours. The window's own parts are
  // leak-checked in tests_host.
  std::string Command(const std::string& arguments) {
    return "cd " + dir_.path().string() + " && DISPLAY=" + display_->Name() +
           " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 exec " + VELMORA_EXE + " --assets " +
           AssetFile() + " " + arguments + " > out.txt 2>&1";
  }
  ProgramRun X(const std::string& command) {
    return RunProgram("DISPLAY=" + display_->Name() + " " + command);
  }
  // Types one key into the focused window.
  void Key(const std::string& name) {
    ASSERT_EQ(X("xdotool key " + name).status, 0);
    std::this_thread::sleep_for(300ms);
  }
  std::string Events() { return ReadWholeFile(dir_ / "events.txt"); }
  // Presses F12 until a new screenshot appears (a slow start may miss the
  // first); returns its path, empty when none came.
  std::string Shot() {
    for (int tries = 0; tries < 10; ++tries) {
      Key("F12");
      char name[32];
      std::snprintf(name, sizeof name, "velmora-shot-%03d.png", shots_ + 1);
      if (Eventually([&] { return fs::exists(dir_ / name); }, 2s)) {
        ++shots_;
        std::this_thread::sleep_for(200ms);  // written in full
        return dir_ / name;
      }
    }
    return {};
  }
  int shots_ = 0;

  ScratchDir dir_{"window"};
  std::unique_ptr<VirtualDisplay> display_;
};

TEST_F(VelmoraWindow, ShowsTheQuestionsTakesTheKeysRunsTheFirstSceneAndEndsOnEscape) {
  Background velmora(Command("--event-log events.txt --stats"));
  const ProgramRun window = X("timeout 20 xdotool search --sync --name '^Velmora$'");
  ASSERT_EQ(window.status, 0) << "no window; velmora said: " << ReadWholeFile(dir_ / "out.txt");
  const std::string id = window.output.substr(0, window.output.find('\n'));
  ASSERT_EQ(X("xdotool windowfocus --sync " + id).status, 0);
  std::this_thread::sleep_for(500ms);

  const std::string textShot = Shot();  // the first question on the text screen
  ASSERT_FALSE(textShot.empty()) << ReadWholeFile(dir_ / "out.txt");
  Key("y");
  Key("2");
  // The event log is written as the run ends: give the first scene a few seconds.
  std::this_thread::sleep_for(5s);
  const std::string sceneShot = Shot();  // the first scene
  ASSERT_FALSE(sceneShot.empty()) << ReadWholeFile(dir_ / "out.txt");
  Key("Escape");

  const int status = velmora.Wait(20s);
  const std::string output = ReadWholeFile(dir_ / "out.txt");
  EXPECT_EQ(status, 0) << output;
  const std::string events = Events();
  EXPECT_NE(events.find("player-start"), std::string::npos) << events;
  EXPECT_NE(events.find("player-stop"), std::string::npos)
      << "the music was not stopped: " << events;
  // Seconds of the first scene in real time, then Esc in it.
  EXPECT_GE(EventMicros(events, "player-stop") - EventMicros(events, "scene-start scene=1"),
            3'000'000)
      << events;
  EXPECT_EQ(events.find("scene-end scene=1"), std::string::npos) << events;
  EXPECT_NE(output.find("figures:"), std::string::npos) << output;
  EXPECT_NE(output.find("audio"), std::string::npos)
      << "the dummy audio device was not used: " << output;
  EXPECT_TRUE(IsPng(textShot));
  EXPECT_TRUE(IsPng(sceneShot));
  EXPECT_NE(ReadWholeFile(textShot), ReadWholeFile(sceneShot));
}

// Width and height from a PNG's header, {0, 0} when it is none.
std::pair<uint32_t, uint32_t> PngSize(const std::string& path) {
  const std::string bytes = ReadWholeFile(path);
  if (bytes.size() < 24 || !IsPng(path)) return {0, 0};
  const auto word = [&bytes](size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
  };
  return {word(16), word(20)};
}

// P stops emulated time (the pause is missing from the event log's times) and
// says so in the title; F12 then saves the demo's own image at its own size.
TEST_F(VelmoraWindow, PausesAndResumesOnPAndSavesTheDemosImageOnF12) {
  Background velmora(Command("--answers N --event-log events.txt"));
  const ProgramRun window = X("timeout 20 xdotool search --sync --name '^Velmora$'");
  const auto found = std::chrono::steady_clock::now();
  ASSERT_EQ(window.status, 0) << "no window; velmora said: " << ReadWholeFile(dir_ / "out.txt");
  const std::string id = window.output.substr(0, window.output.find('\n'));
  ASSERT_EQ(X("xdotool windowfocus --sync " + id).status, 0);
  std::this_thread::sleep_for(1s);

  Key("p");
  EXPECT_EQ(X("xdotool getwindowname " + id).output, "Velmora - paused\n");
  std::this_thread::sleep_for(4s);
  Key("p");
  EXPECT_EQ(X("xdotool getwindowname " + id).output, "Velmora\n");
  std::this_thread::sleep_for(1s);
  Key("F12");
  const fs::path shot = dir_ / "velmora-shot-001.png";
  EXPECT_TRUE(Eventually([&] { return fs::exists(shot); }, 5s)) << ReadWholeFile(dir_ / "out.txt");
  std::this_thread::sleep_for(200ms);  // written in full
  Key("Escape");
  const double wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - found).count();

  EXPECT_EQ(velmora.Wait(20s), 0) << ReadWholeFile(dir_ / "out.txt");
  const std::pair<uint32_t, uint32_t> size = PngSize(shot);
  const std::vector<std::pair<uint32_t, uint32_t>> demoSizes{{320, 200}, {320, 400}, {720, 400}};
  EXPECT_NE(std::find(demoSizes.begin(), demoSizes.end(), size), demoSizes.end())
      << size.first << "x" << size.second;
  EXPECT_NE(ReadWholeFile(dir_ / "out.txt").find("saved velmora-shot-001.png"), std::string::npos)
      << ReadWholeFile(dir_ / "out.txt");
  // The player ran from about when the window came to the Esc, less the pause.
  const std::string events = Events();
  const double emulatedSeconds = static_cast<double>(EventMicros(events, "player-stop") -
                                                     EventMicros(events, "player-start")) /
                                 1e6;
  EXPECT_GT(emulatedSeconds, 1.0) << events;
  EXPECT_LT(emulatedSeconds, wallSeconds - 2.0)
      << "the pause was counted: " << wallSeconds << " s in all\n"
      << events;
}

TEST_F(VelmoraWindow, EscapeAtTheQuestionsEndsTheRunWithStatusZero) {
  Background velmora(Command("--event-log events.txt"));
  const ProgramRun window = X("timeout 20 xdotool search --sync --name '^Velmora$'");
  ASSERT_EQ(window.status, 0) << ReadWholeFile(dir_ / "out.txt");
  const std::string id = window.output.substr(0, window.output.find('\n'));
  ASSERT_EQ(X("xdotool windowfocus --sync " + id).status, 0);
  std::this_thread::sleep_for(500ms);
  Key("Escape");
  EXPECT_EQ(velmora.Wait(20s), 0) << ReadWholeFile(dir_ / "out.txt");
  EXPECT_EQ(Events(), "") << "the player never started, so it has nothing to stop";
}

// Without a display: one line that names the headless options, status 2.
TEST(VelmoraNoDisplay, SaysSoInOneLineAndExitsTwo) {
  const ProgramRun run = RunProgram("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                                    std::string(VELMORA_EXE) + " --assets " + AssetFile());
  if (!fs::exists(AssetFile())) GTEST_SKIP() << "no asset file in the build folder";
  EXPECT_EQ(run.status, 2) << run.output;
  EXPECT_NE(run.output.find("no display"), std::string::npos) << run.output;
  for (const char* option :
       {"--headless", "--answers", "--frames", "--frame-log", "--event-log", "--wav", "--video"}) {
    EXPECT_NE(run.output.find(option), std::string::npos) << option << ": " << run.output;
  }
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
}

TEST(VelmoraWindowOptions, BadOrMisplacedWindowOptionsAreRefusedInOneLine) {
  for (const char* arguments :
       {"--scale blurry", "--headless --answers N --fullscreen",
        "--headless --answers N --scale linear", "--headless --answers N --stats"}) {
    const ProgramRun run =
        RunProgram(std::string(VELMORA_EXE) + " --assets " + AssetFile() + " " + arguments);
    EXPECT_EQ(run.status, 2) << arguments << ": " << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1)
        << arguments << ": " << run.output;
  }
}

}  // namespace
}  // namespace velmora::testing
