#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/wav_writer.h"

namespace host {
namespace {

struct WavContents {
  SF_INFO info{};
  std::vector<int16_t> stereo;
};

WavContents ReadWav(const std::string& path) {
  WavContents w;
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &w.info);
  if (f == nullptr) throw std::runtime_error("cannot read " + path);
  w.stereo.resize(static_cast<size_t>(w.info.frames) * 2);
  sf_readf_short(f, w.stereo.data(), w.info.frames);
  sf_close(f);
  return w;
}

class WavWriterTest : public ::testing::Test {
 protected:
  std::string path_ =
      (std::filesystem::temp_directory_path() /
       ("velmora_wav_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
        ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav"))
          .string();
  void TearDown() override { std::filesystem::remove(path_); }
};

TEST_F(WavWriterTest, WritesTheStreamBitForBitAtTheCardsRate) {
  std::vector<int16_t> frames;
  for (int i = 0; i < 1000; ++i) {
    frames.push_back(static_cast<int16_t>(i * 37 - 20000));
    frames.push_back(static_cast<int16_t>(-i * 11));
  }
  {
    WavWriter w(path_, 34300);
    w.Samples(frames.data(), 600, 34300);
    w.Samples(frames.data() + 1200, 400, 34300);
    EXPECT_EQ(w.FramesWritten(), 1000u);
  }
  const WavContents got = ReadWav(path_);
  EXPECT_EQ(got.info.samplerate, 34300);
  EXPECT_EQ(got.info.channels, 2);
  EXPECT_EQ(got.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  EXPECT_EQ(got.stereo, frames);
}

TEST_F(WavWriterTest, FramesAtAnotherRateKeepTheirDuration) {
  // 44,100 frames of one second become 34,300 frames of one second.
  std::vector<int16_t> second(2 * 44100);
  for (size_t i = 0; i < 44100; ++i) second[2 * i] = second[2 * i + 1] = i < 22050 ? 1000 : -1000;
  WavWriter w(path_, 34300);
  for (size_t at = 0; at < 44100; at += 441) w.Samples(second.data() + 2 * at, 441, 44100);
  w.Close();
  const WavContents got = ReadWav(path_);
  ASSERT_EQ(got.info.frames, 34300);
  EXPECT_EQ(got.stereo[2 * 17140], 1000);  // the step lies at half a second
  EXPECT_EQ(got.stereo[2 * 17160], -1000);
}

std::vector<char> Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An earlier file at the path is overwritten in place: longer or shorter, the
// result is byte for byte what a fresh file gets, header lengths included.
TEST_F(WavWriterTest, OverwritingAnOlderFileGivesTheSameBytesAsAFreshOne) {
  std::vector<int16_t> frames(2 * 5000);
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<int16_t>(i * 7919);
  const auto write = [&](bool close) {
    WavWriter w(path_, 34300);
    w.Samples(frames.data(), 5000, 34300);
    if (close) w.Close();  // else the destructor finishes the file
  };
  write(true);
  const std::vector<char> fresh = Bytes(path_);
  for (bool close : {true, false}) {
    for (size_t older : {size_t{100}, fresh.size(), fresh.size() * 3}) {
      {
        std::ofstream stale(path_, std::ios::binary | std::ios::trunc);
        stale << std::string(older, '\x5A');
      }
      write(close);
      EXPECT_EQ(Bytes(path_), fresh) << "over an older file of " << older << " bytes"
                                     << (close ? "" : ", finished by the destructor");
    }
  }
}

TEST(WavWriter, FailureNamesTheFile) {
  const std::string path = "/nonexistent-folder/out.wav";
  try {
    WavWriter w(path, 34300);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace host
