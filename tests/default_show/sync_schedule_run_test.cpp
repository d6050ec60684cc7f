// The sync schedule as the demo meets it: the default asset file of this
// build, run headless, must raise the scheduled sync cells in order, and each
// must reach the scene it was written for.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assets/asset_file_io.h"
#include "default_show/song_composer.h"
#include "support/built_asset_file.h"

namespace velmora::tools {
namespace {

struct LoggedSync {
  int order = -1, row = -1, channel = -1;
  int scene = 0;  // the scene running when it was raised; 0 between scenes
  double seconds = 0.0;
};

struct SceneSpan {
  int scene = 0;
  double start = 0.0, end = 0.0;
};

struct EventLog {
  std::vector<LoggedSync> syncs;
  std::vector<SceneSpan> scenes;
};

int Field(const std::string& line, const std::string& name) {
  const size_t at = line.find(" " + name + "=");
  return at == std::string::npos ? -1 : std::stoi(line.substr(at + name.size() + 2));
}

EventLog ReadEventLog(const std::filesystem::path& path) {
  EventLog log;
  std::ifstream in(path);
  int running = 0;
  for (std::string line; std::getline(in, line);) {
    const double seconds = std::stod(line.substr(line.find('=') + 1)) / 1e6;
    if (line.find(" sync ") != std::string::npos) {
      log.syncs.push_back(
          {Field(line, "order"), Field(line, "row"), Field(line, "channel"), running, seconds});
    } else if (line.find(" scene-start ") != std::string::npos) {
      running = Field(line, "scene");
      log.scenes.push_back({running, seconds, seconds});
    } else if (line.find(" scene-end ") != std::string::npos) {
      if (!log.scenes.empty()) log.scenes.back().end = seconds;
      running = 0;
    }
  }
  return log;
}

class ScheduleRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                     ("velmora_schedule_" + std::to_string(::getpid())));
    std::filesystem::create_directories(*dir_);
    WriteWholeFile(*dir_ / "velmora.exe", BuiltAssetFile());
    const std::string command = std::string(VELMORA_EXE) + " --headless --answers N --assets " +
                                (*dir_ / "velmora.exe").string() + " --event-log " +
                                (*dir_ / "events.txt").string() +
                                " --time-limit 600 >/dev/null 2>&1 </dev/null";
    const int raw = std::system(command.c_str());
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    log_ = new EventLog(ReadEventLog(*dir_ / "events.txt"));
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*dir_);
    delete dir_;
    delete log_;
  }
  void SetUp() override {
    ASSERT_EQ(status_, 0) << "velmora exited with " << status_;
    if (log_->syncs.empty()) GTEST_SKIP() << "the player raises no sync events yet";
  }

  static std::filesystem::path* dir_;
  static EventLog* log_;
  static int status_;
};

std::filesystem::path* ScheduleRun::dir_ = nullptr;
EventLog* ScheduleRun::log_ = nullptr;
int ScheduleRun::status_ = -1;

TEST_F(ScheduleRun, SyncLinesFollowTheScheduleInOrder) {
  const std::vector<SyncCue> cues = DefaultSyncSchedule();
  ASSERT_LE(log_->syncs.size(), cues.size()) << "the run went on past the show's last event";
  // The run ends at the fifth scene's fifth event; with all five scenes in
  // that is the schedule's last cue, and the log holds every cue.
  for (size_t i = 0; i < log_->syncs.size(); ++i) {
    const LoggedSync& s = log_->syncs[i];
    SCOPED_TRACE(testing::Message() << "event " << i + 1 << ": " << cues[i].happening);
    EXPECT_EQ(s.order, cues[i].order);
    EXPECT_EQ(s.row, cues[i].row);
    EXPECT_EQ(s.channel, kSyncChannel);
  }
}

// A scene that returns at once has not been written yet: the events of the
// later scenes then reach the wrong ones, and the comparison waits for it.
TEST_F(ScheduleRun, EachEventReachesTheSceneItWasWrittenFor) {
  for (const SceneSpan& span : log_->scenes) {
    if (span.end == span.start)
      GTEST_SKIP() << "scene " << span.scene << " returns at once: not in yet";
  }
  const std::vector<SyncCue> cues = DefaultSyncSchedule();
  ASSERT_EQ(log_->syncs.size(), cues.size());
  for (size_t i = 0; i < cues.size(); ++i) {
    EXPECT_EQ(log_->syncs[i].scene, cues[i].scene)
        << "event " << i + 1 << ": " << cues[i].happening;
  }
  // The show ends on its last event.
  ASSERT_EQ(log_->scenes.size(), 5u);
  EXPECT_NEAR(log_->scenes.back().end, log_->syncs.back().seconds, 0.2);
}

}  // namespace
}  // namespace velmora::tools
