// velmora --video: the show with its sound through ffmpeg, or a clear refusal
// when ffmpeg is not there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_program.h"

namespace velmora::testing {
namespace {

std::string BuiltAssetFile() {
  return (std::filesystem::path(VELMORA_BINARY_DIR) / "velmora.exe").string();
}

bool FfmpegInstalled() { return RunProgram("command -v ffmpeg && command -v ffprobe").status == 0; }

TEST(VelmoraVideo, WithoutFfmpegRefusesBeforeTheRunAndWritesNothing) {
  ScratchDir dir("video_missing");
  const std::string video = dir / "show.mp4";
  const ProgramRun run = RunProgram("PATH=/nonexistent " + std::string(VELMORA_EXE) + " --assets " +
                                    BuiltAssetFile() + " --headless --answers N --video " + video);
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "velmora: --video " + video +
                            ": ffmpeg is not installed (e.g. apt-get install ffmpeg)\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(VelmoraVideo, ATimeLimitedRunGivesPictureAndSoundOfThatLength) {
  if (!FfmpegInstalled()) GTEST_SKIP() << "ffmpeg is not installed";
  if (!std::filesystem::exists(BuiltAssetFile())) GTEST_SKIP() << "no asset file built";
  ScratchDir dir("video");
  const std::string video = dir / "show.mp4";
  const ProgramRun run = RunProgram(std::string(VELMORA_EXE) + " --assets " + BuiltAssetFile() +
                                    " --headless --answers Y2 --time-limit 4 --video " + video);
  ASSERT_EQ(run.status, 3) << run.output;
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
  EXPECT_NEAR(std::stod(probe.output.substr(at + 9)), 4.0, 0.2) << probe.output;
  // Only the video is left: the picture and sound it was joined from are gone.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace velmora::testing
