// The headless recorder's logs: the frame log's scene comes from the scene
// happenings alone, and a start scene (host/recording_start.h in front of the
// recorder) holds both logs back until it begins.
#include "host/headless_recorder.h"

#include "host/image_png.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/recording_start.h"

namespace host {
namespace {

using Kind = velmora::Happening::Kind;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class HeadlessRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(dir_); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Retraces at 1, 2, ... s around the scene happenings of a short show.
  void Play(uint16_t startScene) {
    HeadlessRecorder inner(
        {(dir_ / "frames.log").string(), (dir_ / "events.log").string(), "", false});
    RecordingStart recorder(startScene, &inner, nullptr);
    pc::ShownImage image;
    image.width = 1;
    image.height = 1;
    image.pixels = {7};
    image.mode = "320x200";
    uint64_t frame = 0;
    const auto retrace = [&] {
      ++frame;
      const pc::Ticks at = frame * pc::kPitHz;
      recorder.Retrace(frame, at, recorder.WantsImages() ? &image : nullptr);
    };
    const auto happen = [&](velmora::Happening h) {
      recorder.Happening(frame * pc::kPitHz + pc::kPitHz / 2, h);
    };
    retrace();
    happen({Kind::PlayerStart});
    happen({Kind::SceneStart, 0, 0, 0, 1});
    retrace();
    happen({Kind::SyncRaised, 3, 16, 5});
    happen({Kind::SceneEnd, 0, 0, 0, 1});
    retrace();  // between scenes: still the scene last started
    happen({Kind::SceneStart, 0, 0, 0, 2});
    retrace();
  }

  std::filesystem::path dir_ =
      std::filesystem::temp_directory_path() / ("velmora_recorder_" + std::to_string(::getpid()));
};

TEST_F(HeadlessRecorderTest, TheFrameLogFollowsTheSceneHappenings) {
  Play(0);
  EXPECT_EQ(ReadAll(dir_ / "frames.log"),
            "frame=1 t_us=1000000 mode=320x200 scene=0 crc=80F34614\n"
            "frame=2 t_us=2000000 mode=320x200 scene=1 crc=80F34614\n"
            "frame=3 t_us=3000000 mode=320x200 scene=1 crc=80F34614\n"
            "frame=4 t_us=4000000 mode=320x200 scene=2 crc=80F34614\n");
  EXPECT_EQ(ReadAll(dir_ / "events.log"),
            "t_us=1500000 player-start\n"
            "t_us=1500000 scene-start scene=1\n"
            "t_us=2500000 sync order=3 row=16 channel=5\n"
            "t_us=2500000 scene-end scene=1\n"
            "t_us=3500000 scene-start scene=2\n");
}

// The player started before the start scene: the event log still says when,
// written as recording begins, with its own time.
TEST_F(HeadlessRecorderTest, AStartSceneHoldsBothLogsBackUntilItBegins) {
  Play(2);
  EXPECT_EQ(ReadAll(dir_ / "frames.log"),
            "frame=4 t_us=4000000 mode=320x200 scene=2 crc=80F34614\n");
  EXPECT_EQ(ReadAll(dir_ / "events.log"),
            "t_us=1500000 player-start\n"
            "t_us=3500000 scene-start scene=2\n");
}

// F12 in the window writes the same file as --frames does for the same image.
TEST_F(HeadlessRecorderTest, TheWindowsImageShotIsTheFramesFileByteForByte) {
  pc::ShownImage image;
  image.width = 320;
  image.height = 200;
  image.pixels.resize(320 * 200);
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(i % 251);
  for (size_t i = 0; i < image.palette.size(); ++i) image.palette[i] = static_cast<uint8_t>(i % 64);
  image.mode = "320x200";
  {
    HeadlessRecorder recorder({"", "", dir_.string(), false});
    recorder.Retrace(7, pc::kPitHz, &image);
  }
  WriteImagePng(dir_ / "shot.png", image);
  const std::string frame = ReadAll(dir_ / "frame_000007.png");
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(ReadAll(dir_ / "shot.png"), frame);
}

}  // namespace
}  // namespace host
