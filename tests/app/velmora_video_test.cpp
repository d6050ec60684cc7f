// velmora --video: the show with its sound through ffmpeg, or a clear refusal
// when ffmpeg is not there or cannot make the video; an ffmpeg that fails
// during the run (a stand-in script plays it) ends the run with one line and
// leaves nothing behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/run_program.h"

namespace velmora::testing {
namespace {

// The asset file in the build folder; the tests that run the show skip when it is absent.
std::string BuiltAssetFile() {
  return (std::filesystem::path(VELMORA_BINARY_DIR) / "velmora.exe").string();
}

// Status 0 only when both tools are found on PATH: `command -v` fails for a missing name and `&&`
// stops at the first failure.
bool FfmpegInstalled() { return RunProgram("command -v ffmpeg && command -v ffprobe").status == 0; }

// Counts the folder's direct entries, so the tests can check what a run left behind.
size_t FilesIn(const std::filesystem::path& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                           std::filesystem::directory_iterator()));
}

// The stream's duration as ffprobe says it, in seconds; 0 when it cannot.
double Duration(const std::string& video) {
  // `csv=p=0` prints the bare value and a newline, which `std::stod` reads up to the newline.
  const ProgramRun probe =
      RunProgram("ffprobe -v error -show_entries format=duration -of csv=p=0 " + video);
  // A video that was never written makes ffprobe fail, so the duration is 0 and the caller's
  // EXPECT_NEAR fails.
  return probe.status == 0 ? std::stod(probe.output) : 0.0;
}

// An ffmpeg that lists what the video needs (unless `encoders` says
// otherwise) and then does `picture` with the picture stream and `mux` when
// asked to join it with the sound.
std::string FakeFfmpeg(const ScratchDir& dir, const std::string& encoders,
                       const std::string& picture, const std::string& mux) {
  // The script lives in its own `bin` folder, which ExpectCleanFailure leaves out of its check by
  // name.
  std::filesystem::create_directories(dir.path() / "bin");
  const std::string path = dir / "bin/ffmpeg";
  // The script branches on its second argument: `-encoders` prints each word of `encoders` on its
  // own line, `-muxers` lists an mp4 muxer, `-nostdin` runs `mux`, and anything else runs
  // `picture`. `encoders` is pasted into the script unquoted, so each single-quoted word becomes
  // one printf argument.
  std::ofstream(path) << "#!/bin/sh\n"
                         "case \"$2\" in\n"
                         "  -encoders) printf '%s\\n' "
                      << encoders
                      << "; exit 0 ;;\n"
                         "  -muxers) printf '  E mp4   MP4\\n'; exit 0 ;;\n"
                         "  -nostdin) "
                      << mux
                      << " ;;\n"
                         "  *) "
                      << picture
                      << " ;;\n"
                         "esac\n";
  // Gives the owner read, write and execute, so the shell can run the script when it is found
  // through PATH.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  // Callers put this folder in front of PATH, so this ffmpeg is found before any installed one.
  return (dir.path() / "bin").string();
}

// Two shell words give two listed lines: a libx264 video encoder and an aac audio encoder.
const std::string kBothEncoders = "' V....D libx264   H.264' ' A..... aac   AAC'";

// The one line a failed --video run ends with, and nothing of the video left.
void ExpectCleanFailure(const ProgramRun& run, int status, const std::string& message,
                        const ScratchDir& dir) {
  EXPECT_EQ(run.status, status) << run.output;
  // The check works from the last line velmora printed.
  const size_t last = run.output.rfind("velmora: ");
  ASSERT_NE(last, std::string::npos) << run.output;
  EXPECT_NE(run.output.find(message, last), std::string::npos) << run.output;
  // The only newline after that line is the output's last character, so nothing is printed after
  // it.
  EXPECT_EQ(run.output.find('\n', last), run.output.size() - 1) << run.output;
  // Any entry other than `bin`, such as a half-written video or its sound, fails the test.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename(), "bin") << "left behind: " << entry.path();
  }
}

TEST(VelmoraVideo, WithoutFfmpegRefusesBeforeTheRunAndWritesNothing) {
  ScratchDir dir("video_missing");
  const std::string video = dir / "show.mp4";
  // With PATH=/nonexistent no ffmpeg can be found, so velmora must refuse before it writes
  // anything.
  const ProgramRun run = RunProgram("PATH=/nonexistent " + std::string(VELMORA_EXE) + " --assets " +
                                    BuiltAssetFile() + " --headless --answers N --video " + video);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "velmora: --video " + video +
                            ": ffmpeg is not installed (e.g. apt-get install ffmpeg)\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Refused before the show, when nothing has been written yet.
TEST(VelmoraVideo, WhatCannotWorkIsRefusedBeforeTheRun) {
  ScratchDir dir("video_refused");
  // The listing has only aac, so a name with an allowed extension is refused because libx264 is
  // missing; `picture` and `mux` just fail if they are ever called.
  const std::string bin = FakeFfmpeg(dir, "' A..... aac   AAC'", "exit 1", "exit 1");
  struct Case {
    std::string file;
    std::string message;
  };
  // The first three names are refused for their extension; only `show.mp4` gets as far as the
  // encoder check.
  const Case cases[] = {
      {"show.webm",
       "the video is H.264 with AAC sound, written as .mp4, .mkv or .mov, not as "
       ".webm"},
      {"show.avi", "the video is H.264 with AAC sound, written as .mp4, .mkv or .mov, not as .avi"},
      {"show",
       "the video is H.264 with AAC sound, written as .mp4, .mkv or .mov, not as a name "
       "without an extension"},
      {"show.mp4", bin + "/ffmpeg has no libx264 encoder (Debian's ffmpeg has it)"},
  };
  for (const Case& c : cases) {
    const std::string video = dir / c.file;
    const ProgramRun run =
        RunProgram("PATH=" + bin + ":$PATH " + std::string(VELMORA_EXE) + " --assets " +
                   BuiltAssetFile() + " --headless --answers N --video " + video);
    ExpectCleanFailure(run, 2, "velmora: --video " + video + ": " + c.message, dir);
    // The show's first question never appears, so each refusal comes before the show starts.
    EXPECT_EQ(run.output.find("Do you want"), std::string::npos) << run.output;
  }
}

TEST(VelmoraVideo, AnFfmpegThatFailsDuringTheRunEndsItWithOneLine) {
  if (!std::filesystem::exists(BuiltAssetFile())) GTEST_SKIP() << "no asset file built";
  struct Case {
    const char* what;
    std::string picture;
    std::string mux;
    std::string message;
  };
  // The first script reads 100000 bytes of the picture stream and then kills itself with SIGSEGV.
  // The second takes the whole picture, then writes a partial file to its last argument and fails.
  // Either way the message must carry ffmpeg's stderr line, and no file may be left behind.
  const Case cases[] = {
      {"crashes on the picture",
       "head -c 100000 >/dev/null; echo 'encoder gone' >&2; kill -SEGV $$", "exit 1",
       "ffmpeg stopped taking the picture: ffmpeg was killed by SIGSEGV: encoder gone"},
      {"fails on joining picture and sound", "cat >/dev/null; exit 0",
       "for a; do out=$a; done; echo half >\"$out\"; echo 'no space left' >&2; exit 1",
       "ffmpeg could not write the file: ffmpeg failed (status 1): no space left"},
  };
  for (const Case& c : cases) {
    ScratchDir dir("video_fails");
    const std::string bin = FakeFfmpeg(dir, kBothEncoders, c.picture, c.mux);
    const std::string video = dir / "show.mp4";
    const ProgramRun run =
        RunProgram("PATH=" + bin + ":$PATH " + std::string(VELMORA_EXE) + " --assets " +
                   BuiltAssetFile() + " --headless --answers N --time-limit 5 --video " + video);
    SCOPED_TRACE(c.what);
    ExpectCleanFailure(run, 1, "velmora: --video " + video + ": " + c.message, dir);
  }
}

TEST(VelmoraVideo, ATimeLimitedRunGivesPictureAndSoundOfThatLength) {
  if (!FfmpegInstalled()) GTEST_SKIP() << "ffmpeg is not installed";
  if (!std::filesystem::exists(BuiltAssetFile())) GTEST_SKIP() << "no asset file built";
  ScratchDir dir("video");
  const std::string video = dir / "show.mp4";
  const ProgramRun run = RunProgram(std::string(VELMORA_EXE) + " --assets " + BuiltAssetFile() +
                                    " --headless --answers Y2 --time-limit 4 --video " + video);
  ASSERT_EQ(run.status, 3) << run.output;
  // `compact=p=0:nk=0` prints one line per stream, as key=value pairs joined by `|`, plus a line
  // for the format.
  const ProgramRun probe = RunProgram(
      "ffprobe -v error -show_entries stream=codec_type,codec_name,width,height,sample_rate "
      "-show_entries format=duration -of compact=p=0:nk=0 " +
      video);
  ASSERT_EQ(probe.status, 0) << probe.output;
  EXPECT_NE(probe.output.find("codec_name=h264|codec_type=video|width=640|height=400"),
            std::string::npos)
      << probe.output;
  EXPECT_NE(probe.output.find("codec_name=aac|codec_type=audio|sample_rate=48000"),
            std::string::npos)
      << probe.output;
  const size_t at = probe.output.find("duration=");
  ASSERT_NE(at, std::string::npos) << probe.output;
  // The video must be within 0.2 s of the 4 s limit, not the whole show's length.
  EXPECT_NEAR(std::stod(probe.output.substr(at + 9)), 4.0, 0.2) << probe.output;
  // Only the video is left: the picture and sound it was joined from are gone.
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

// From the start scene's start only, picture and sound alike.
TEST(VelmoraVideo, AStartSceneRunBeginsTheVideoAtThatScene) {
  if (!FfmpegInstalled()) GTEST_SKIP() << "ffmpeg is not installed";
  if (!std::filesystem::exists(BuiltAssetFile())) GTEST_SKIP() << "no asset file built";
  ScratchDir dir("video_start");
  const std::string video = dir / "show.mkv";
  const ProgramRun run =
      RunProgram(std::string(VELMORA_EXE) + " --assets " + BuiltAssetFile() +
                 " --headless --answers Y2 --start-scene 2 --time-limit 43 --video " + video);
  ASSERT_EQ(run.status, 3) << run.output;
  // The video counts from scene 2's start, not from power-up: 43 - 40.150 = 2.85 s, give or take
  // 0.1.
  EXPECT_NEAR(Duration(video), 43 - 40.150, 0.1);  // scene 2 starts at 40.150 s
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

// Ctrl+C during a recording finishes the video from what was shown.
TEST(VelmoraVideo, AnInterruptedRunKeepsWhatItShowed) {
  if (!FfmpegInstalled()) GTEST_SKIP() << "ffmpeg is not installed";
  if (!std::filesystem::exists(BuiltAssetFile())) GTEST_SKIP() << "no asset file built";
  ScratchDir dir("video_interrupted");
  const std::string video = dir / "show.mp4";
  const pid_t pid = fork();
  if (pid == 0) {
    // With `exec` the shell becomes velmora itself, so the SIGINT below reaches velmora directly.
    const std::string command = "exec " + std::string(VELMORA_EXE) + " --assets " +
                                BuiltAssetFile() + " --headless --answers Y2 --video " + video +
                                " >" + (dir / "output") + " 2>&1 </dev/null";
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Half a megabyte of sound beside the video: about 4 seconds of the show.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  std::error_code error;
  // Waits for the sound that velmora writes beside the video: 1 << 19 = 524288 bytes. `error`
  // covers the time before the file exists.
  while (std::filesystem::file_size(video + ".sound.wav", error) < (1u << 19) || error) {
    ASSERT_LT(std::chrono::steady_clock::now(), until);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(pid, SIGINT);
  int raw = 0;
  waitpid(pid, &raw, 0);
  const std::string output = ReadWholeFile(dir / "output");
  // Velmora must exit on its own with status 130, not be killed by the signal.
  ASSERT_TRUE(WIFEXITED(raw)) << output;
  EXPECT_EQ(WEXITSTATUS(raw), 130) << output;
  const size_t at = output.find("stopped after ");
  ASSERT_NE(at, std::string::npos) << output;
  // The video's length must match the emulated time velmora says it stopped after, to within 0.1
  // s.
  EXPECT_NEAR(Duration(video), std::stod(output.substr(at + 14)), 0.1);
  // The sound file beside the video is gone once the video is finished.
  EXPECT_EQ(FilesIn(dir.path()), 2u);  // the video and the output
}

}  // namespace
}  // namespace velmora::testing
