// What velmora records when the run does not start or end at the show's own
// start and end: --start-scene, SIGINT and SIGTERM (every recording closed and
// valid, the status saying which signal), the terminal given back as found,
// and the progress line that only a terminal gets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/run_program.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

constexpr double kCardRateHz = 34300;
constexpr uint64_t kScene2StartMicros = 40150498;  // in the default show's event log
constexpr uint64_t kPlayerStartMicros = 99999;

std::string Assets() { return (fs::path(VELMORA_BINARY_DIR) / "velmora.exe").string(); }

std::string Velmora(const std::string& arguments) {
  return std::string(VELMORA_EXE) + " --assets " + Assets() + " " + arguments;
}

uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
  return v;
}

// The WAV's sample frames, after checking that its header agrees with its size.
uint64_t CheckedWavFrames(const std::string& path) {
  const std::string wav = ReadWholeFile(path);
  EXPECT_GE(wav.size(), 44u) << path;
  if (wav.size() < 44) return 0;
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(Le32(wav, 4), wav.size() - 8) << "RIFF size of " << path;
  const size_t data = wav.find("data");
  EXPECT_NE(data, std::string::npos);
  if (data == std::string::npos) return 0;
  EXPECT_EQ(Le32(wav, data + 4), wav.size() - data - 8) << "data size of " << path;
  return (wav.size() - data - 8) / 4;
}

// Every line whole and starting as the log's lines start.
size_t WholeLines(const std::string& path, const std::string& start) {
  const std::string text = ReadWholeFile(path);
  EXPECT_FALSE(text.empty()) << path;
  EXPECT_EQ(text.back(), '\n') << path << " ends mid-line";
  std::istringstream in(text);
  size_t lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    EXPECT_EQ(line.rfind(start, 0), 0u) << line;
  }
  return lines;
}

// "stopped after 42.01 emulated seconds": when the run stopped, in microseconds (to 5 ms).
uint64_t StoppedAtMicros(const std::string& output) {
  const size_t at = output.find("stopped after ");
  EXPECT_NE(at, std::string::npos) << output;
  if (at == std::string::npos) return 0;
  return static_cast<uint64_t>(std::llround(std::stod(output.substr(at + 14)) * 1e6));
}

TEST(VelmoraRecordings, AStartSceneStartsEveryRecordingAtThatScene) {
  if (!fs::exists(Assets())) GTEST_SKIP() << "no asset file built";
  const ScratchDir dir("start_scene");
  const ProgramRun run = RunProgram(Velmora(
      "--headless --answers Y2 --start-scene 2 --time-limit 42 --wav " + (dir / "sound.wav") +
      " --event-log " + (dir / "events.log") + " --frame-log " + (dir / "frames.log")));
  ASSERT_EQ(run.status, 3) << run.output;
  const uint64_t stoppedAt = StoppedAtMicros(run.output);

  // The sound from the scene's start to the stop, not from the power-up.
  const double seconds = static_cast<double>(CheckedWavFrames(dir / "sound.wav")) / kCardRateHz;
  EXPECT_NEAR(seconds, static_cast<double>(stoppedAt - kScene2StartMicros) / 1e6, 0.006);

  // The player started long before: the log says so first, at its own time.
  const std::string events = ReadWholeFile(dir / "events.log");
  EXPECT_EQ(events.rfind("t_us=" + std::to_string(kPlayerStartMicros) + " player-start\nt_us=" +
                             std::to_string(kScene2StartMicros) + " scene-start scene=2\n",
                         0),
            0u)
      << events.substr(0, 200);

  const std::string frames = ReadWholeFile(dir / "frames.log");
  const size_t t = frames.find("t_us=");
  ASSERT_NE(t, std::string::npos);
  const uint64_t firstFrame = std::stoull(frames.substr(t + 5));
  EXPECT_GE(firstFrame, kScene2StartMicros);
  EXPECT_LT(firstFrame, kScene2StartMicros + 14300);  // the next retrace
  EXPECT_NE(frames.find("scene=2"), std::string::npos);
  EXPECT_EQ(frames.find("scene=1"), std::string::npos);
}

// A run of velmora that can be signalled: its pid, its output in a file.
struct Child {
  pid_t pid = -1;
  [[nodiscard]] int Wait() const {
    int raw = 0;
    waitpid(pid, &raw, 0);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
  }
};

Child Start(const std::string& commandLine, const std::string& output) {
  Child child;
  child.pid = fork();
  if (child.pid == 0) {
    const std::string shell = "exec " + commandLine + " >" + output + " 2>&1 </dev/null";
    execl("/bin/sh", "sh", "-c", shell.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

// Waits until `path` holds at least `bytes` (the run is well under way).
bool WaitForSize(const std::string& path, uintmax_t bytes) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < until) {
    std::error_code error;
    if (fs::file_size(path, error) >= bytes && !error) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

TEST(VelmoraRecordings, ASignalStopsTheRunWithEveryRecordingClosed) {
  if (!fs::exists(Assets())) GTEST_SKIP() << "no asset file built";
  struct Case {
    int signal;
    int status;
    const char* says;
  };
  for (const Case c : {Case{SIGINT, 130, "(interrupted)"}, Case{SIGTERM, 143, "(terminated)"}}) {
    const ScratchDir dir("signal" + std::to_string(c.signal));
    const Child child =
        Start(Velmora("--headless --answers Y2 --wav " + (dir / "sound.wav") + " --frame-log " +
                      (dir / "frames.log") + " --event-log " + (dir / "events.log")),
              dir / "output");
    // A megabyte of sound: about 8 of the show's 207 seconds.
    ASSERT_TRUE(WaitForSize(dir / "sound.wav", 1 << 20));
    kill(child.pid, c.signal);
    EXPECT_EQ(child.Wait(), c.status) << ReadWholeFile(dir / "output");
    const std::string output = ReadWholeFile(dir / "output");
    EXPECT_NE(output.find(c.says), std::string::npos) << output;

    const uint64_t stoppedAt = StoppedAtMicros(output);
    const double seconds = static_cast<double>(CheckedWavFrames(dir / "sound.wav")) / kCardRateHz;
    EXPECT_NEAR(seconds, static_cast<double>(stoppedAt) / 1e6, 0.006);
    const size_t frames = WholeLines(dir / "frames.log", "frame=");
    EXPECT_NEAR(static_cast<double>(frames), static_cast<double>(stoppedAt) / 1e6 * 70.086, 2);
    WholeLines(dir / "events.log", "t_us=");
  }
}

// A terminal of our own for velmora: its controlling terminal, on its
// standard input, output and error.
struct Terminal {
  int master = -1;
  int slave = -1;
  pid_t pid = -1;
  std::string seen;

  explicit Terminal(const std::string& commandLine) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    const std::string name = ptsname(master);
    slave = open(name.c_str(), O_RDWR | O_NOCTTY);
    pid = fork();
    if (pid == 0) {
      setsid();
      const int tty = open(name.c_str(), O_RDWR);  // becomes the controlling terminal
      for (int fd = 0; fd < 3; ++fd) dup2(tty, fd);
      const std::string shell = "exec " + commandLine;
      execl("/bin/sh", "sh", "-c", shell.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Terminal() {
    close(master);
    close(slave);
  }
  // Reads what velmora wrote until `text` came (true) or it ended (false).
  bool ReadUntil(const std::string& text) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (seen.find(text) == std::string::npos && std::chrono::steady_clock::now() < until) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) return false;
      seen.append(buffer, static_cast<size_t>(n));
    }
    return seen.find(text) != std::string::npos;
  }
  // Reads everything velmora writes (a full terminal would hold it up) until it ends.
  int Wait() {
    int raw = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
      const pid_t ended = waitpid(pid, &raw, WNOHANG);
      pollfd p{master, POLLIN, 0};
      while (poll(&p, 1, ended == pid ? 0 : 20) > 0) {
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<size_t>(n));
      }
      if (ended == pid) break;
      if (std::chrono::steady_clock::now() > until) {
        kill(pid, SIGKILL);
        waitpid(pid, &raw, 0);
        break;
      }
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  [[nodiscard]] tcflag_t LocalModes() const {
    termios modes{};
    tcgetattr(slave, &modes);
    return modes.c_lflag;
  }
};

TEST(VelmoraRecordings, CtrlCAtTheQuestionGivesTheTerminalBack) {
  Terminal terminal(Velmora("--headless"));
  ASSERT_TRUE(terminal.ReadUntil("(Y/N) ? ")) << terminal.seen;
  EXPECT_EQ(terminal.LocalModes() & (ECHO | ICANON), 0u) << "keys are read one by one, unseen";
  ASSERT_EQ(write(terminal.master, "\x03", 1), 1);  // Ctrl+C, as typed
  EXPECT_EQ(terminal.Wait(), 130) << terminal.seen;
  EXPECT_EQ(terminal.LocalModes() & (ECHO | ICANON), tcflag_t{ECHO | ICANON});
  EXPECT_NE(terminal.seen.find("(interrupted)"), std::string::npos) << terminal.seen;
}

// On a terminal a recording run says how far it is, in one line it takes away
// at the end; elsewhere (files, pipes, CI logs) it says nothing of it.
TEST(VelmoraRecordings, TheProgressLineIsForTerminalsOnly) {
  if (!fs::exists(Assets())) GTEST_SKIP() << "no asset file built";
  const ScratchDir dir("progress");
  const std::string arguments =
      "--headless --answers N --time-limit 3 --wav " + (dir / "sound.wav");
  Terminal terminal(Velmora(arguments));
  EXPECT_EQ(terminal.Wait(), 3) << terminal.seen;
  EXPECT_NE(terminal.seen.find("\rvelmora: scene 1, "), std::string::npos) << terminal.seen;
  EXPECT_NE(terminal.seen.find("% of the show"), std::string::npos) << terminal.seen;
  EXPECT_NE(terminal.seen.find("\r\033[K"), std::string::npos) << "the line stays";
  // The question and its answer are not overwritten: the line starts below them.
  const size_t question = terminal.seen.find("(Y/N) ? ");
  const size_t line = terminal.seen.find("\rvelmora: scene 1");
  ASSERT_LT(question, line);
  EXPECT_NE(terminal.seen.substr(question, line - question).find('\n'), std::string::npos)
      << terminal.seen;

  const ProgramRun plain = RunProgram(Velmora(arguments));
  EXPECT_EQ(plain.status, 3);
  EXPECT_EQ(plain.output.find("scene 1,"), std::string::npos) << plain.output;
  EXPECT_EQ(plain.output.find('\033'), std::string::npos) << plain.output;
}

TEST(VelmoraRecordings, TheTimeLimitIsSaidToTheHundredth) {
  if (!fs::exists(Assets())) GTEST_SKIP() << "no asset file built";
  const ProgramRun run = RunProgram(Velmora("--headless --answers N --time-limit 0.2"));
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(run.output.find("velmora: stopped after 0.2 emulated seconds (time limit)\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("after 0 emulated"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace velmora::testing
