// velmora-mod as a user runs it: a 4-channel "M.K." module made here,
// rendered to WAV at the right pitch and traced row by row; modules it
// cannot play are refused with one line.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo_settings.h"
#include "music/gf1_tables.h"
#include "services/asset_items.h"
#include "support/built_asset_file.h"
#include "support/run_program.h"
#include "support/test_module.h"

namespace velmora {
namespace {

using musictest::TestModule;
using testing::ProgramRun;
using testing::RunProgram;
using testing::ScratchDir;

constexpr double kCardRate = 34300.0;

// One cycle of a sine in 32 signed bytes, looped.
TestModule SineSong() {
  TestModule module(4, 2);
  module.songLength = 2;
  module.order[1] = 1;
  auto& s = module.samples[0];
  for (int i = 0; i < 32; ++i) {
    s.bytes.push_back(static_cast<uint8_t>(std::lround(100.0 * std::sin(2 * M_PI * i / 32.0))));
  }
  s.loopStartWords = 0;
  s.loopLengthWords = 16;
  module.Put(0, 0, 0, {1, 428, 0, 0});  // the whole first pattern
  module.Put(1, 0, 0, {1, 214, 0, 0});  // an octave up for the second
  module.Put(1, 10, 2, {0, 0, 7, 0});
  return module;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// The samples of a 16-bit stereo WAV file, from its "data" chunk: left and
// right interleaved, or one side (`side` 0 left, 1 right).
std::vector<int16_t> WavSamples(const std::string& path, uint32_t& rate, int side = -1) {
  const std::string file = testing::ReadWholeFile(path);
  std::vector<int16_t> samples;
  if (file.size() < 44 || file.compare(0, 4, "RIFF") != 0) return samples;
  std::memcpy(&rate, file.data() + 24, 4);
  size_t at = 12;
  while (at + 8 <= file.size()) {
    uint32_t size = 0;
    std::memcpy(&size, file.data() + at + 4, 4);
    if (file.compare(at, 4, "data") == 0) {
      for (size_t i = at + 8; i + 2 <= at + 8 + size && i + 2 <= file.size(); i += 2) {
        if (side >= 0 && (i - at - 8) / 2 % 2 != static_cast<size_t>(side)) continue;
        int16_t v = 0;
        std::memcpy(&v, file.data() + i, 2);
        samples.push_back(v);
      }
      break;
    }
    at += 8 + size;
  }
  return samples;
}

std::vector<int16_t> LeftChannel(const std::string& path, uint32_t& rate) {
  return WavSamples(path, rate, 0);
}

// Cycles per second from upward zero crossings between two times.
double Pitch(const std::vector<int16_t>& samples, uint32_t rate, double from, double to) {
  const auto a = static_cast<size_t>(from * rate);
  const auto b = static_cast<size_t>(to * rate);
  size_t first = 0, last = 0, count = 0;
  for (size_t i = a + 1; i < b && i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      if (count == 0) first = i;
      last = i;
      ++count;
    }
  }
  return count < 2 ? 0.0
                   : static_cast<double>(count - 1) * rate / static_cast<double>(last - first);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class VelmoraMod : public ::testing::Test {
 protected:
  ProgramRun Mod(const std::string& arguments) {
    return RunProgram(std::string(VELMORA_MOD_EXE) + " " + arguments);
  }
  ScratchDir dir_{"mod"};
};

TEST_F(VelmoraMod, RendersAnMkModuleOnceThroughAtTheRightPitch) {
  const std::string mod = dir_ / "sine.mod";
  WriteBytes(mod, SineSong().Encode());
  // The demo's replay: rows every 120 ms (the full one's exact tempo is another test's).
  const ProgramRun run = Mod(mod + " --replay demo --wav " + (dir_ / "sine.wav") + " --trace " +
                             (dir_ / "sine.trace"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, "");

  uint32_t rate = 0;
  const std::vector<int16_t> left = LeftChannel(dir_ / "sine.wav", rate);
  ASSERT_EQ(rate, 34300u);
  // 128 rows of 120 ms from 21 ms: the song wraps at 15,381 ms.
  EXPECT_NEAR(static_cast<double>(left.size()) / rate, 15.381, 0.01);
  // Period 428 steps FreqTable[428] / 1024 bytes per output sample through 32 bytes a cycle.
  const double c = FreqTable[428] / 1024.0 * kCardRate / 32.0;  // 260.64 Hz
  EXPECT_NEAR(Pitch(left, rate, 0.2, 7.0), c, c * 0.001);
  const double octave = FreqTable[214] / 1024.0 * kCardRate / 32.0;
  EXPECT_NEAR(Pitch(left, rate, 8.0, 15.0), octave, octave * 0.001);

  const std::vector<std::string> trace = Lines(testing::ReadWholeFile(dir_ / "sine.trace"));
  ASSERT_EQ(trace.size(), 128u);
  EXPECT_EQ(trace[0],
            "ms=21 order=0 row=0 c0=428,1,63,0,00 c1=0,0,0,0,00 c2=0,0,0,0,00 "
            "c3=0,0,0,0,00");
  EXPECT_EQ(trace[74],
            "ms=8901 order=1 row=10 c0=214,1,63,0,00 c1=0,0,0,0,00 c2=0,0,0,7,00 "
            "c3=0,0,0,0,00");
  EXPECT_EQ(trace[127].substr(0, 24), "ms=15261 order=1 row=63 ");
}

// --rate resamples the card's stream: the song keeps its length and its pitch.
TEST_F(VelmoraMod, RateResamplesTheWavAtTheRightPitch) {
  const std::string mod = dir_ / "sine.mod";
  WriteBytes(mod, SineSong().Encode());
  const double c = FreqTable[428] / 1024.0 * kCardRate / 32.0;
  struct Case {
    const char* rate;
    uint32_t hz;
  };
  for (const Case& k : {Case{"48000", 48000}, Case{"22050", 22050}, Case{"card", 34300}}) {
    const ProgramRun run = Mod(mod + " --rate " + k.rate + " --wav " + (dir_ / "r.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    uint32_t rate = 0;
    const std::vector<int16_t> left = LeftChannel(dir_ / "r.wav", rate);
    EXPECT_EQ(rate, k.hz) << k.rate;
    EXPECT_NEAR(static_cast<double>(left.size()) / rate, 15.381, 0.01) << k.rate;
    EXPECT_NEAR(Pitch(left, rate, 0.2, 7.0), c, c * 0.001) << k.rate;
  }
}

// The default gain leaves room for four channels at full volume playing
// full-scale squares in step; 6 dB more and they clip.
TEST_F(VelmoraMod, ALoudModuleDoesNotClipAtTheDefaultGain) {
  TestModule loud(4, 1);
  auto& square = loud.samples[0];
  square.bytes.assign(16, 0x7F);
  square.bytes.resize(32, 0x80);
  square.loopLengthWords = 16;
  for (uint32_t c = 0; c < 4; ++c) loud.Put(0, 0, c, {1, 428, 0xC, 0x40});
  const std::string mod = dir_ / "loud.mod";
  WriteBytes(mod, loud.Encode());
  auto clipped = [](const std::vector<int16_t>& samples) {
    return std::count_if(samples.begin(), samples.end(),
                         [](int16_t v) { return v == 32767 || v == -32768; });
  };
  auto peak = [](const std::vector<int16_t>& samples) {
    int32_t most = 0;
    for (int16_t v : samples) most = std::max<int32_t>(most, std::abs(int32_t{v}));
    return most;
  };
  uint32_t rate = 0;
  for (const char* rate_ : {"card", "48000"}) {
    ProgramRun run = Mod(mod + " --rate " + rate_ + " --wav " + (dir_ / "d.wav"));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<int16_t> quiet = WavSamples(dir_ / "d.wav", rate);
    ASSERT_GT(quiet.size(), 100000u);
    EXPECT_EQ(clipped(quiet), 0) << rate_;
    // Panned LRRL, each side carries two channels and 30 % of the other two.
    EXPECT_GT(peak(quiet), 18000) << rate_ << ": loud, but not clipped";
  }
  ProgramRun run = Mod(mod + " --gain 0 --wav " + (dir_ / "u.wav"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_GT(clipped(WavSamples(dir_ / "u.wav", rate)), 100000) << "the card's own level clips";
}

// --stereo 0 puts the mid on both sides; the default keeps some of each
// side's difference.
TEST_F(VelmoraMod, StereoSeparationNarrowsTheImage) {
  TestModule song(4, 1);
  auto& s = song.samples[0];
  for (int i = 0; i < 32; ++i) {
    s.bytes.push_back(static_cast<uint8_t>(std::lround(100.0 * std::sin(2 * M_PI * i / 32.0))));
  }
  s.loopLengthWords = 16;
  song.Put(0, 0, 0, {1, 428, 0, 0});
  song.Put(0, 0, 1, {1, 320, 0, 0});
  const std::string mod = dir_ / "two.mod";
  WriteBytes(mod, song.Encode());
  auto sideShare = [&](const std::string& stereo) {
    const ProgramRun run = Mod(mod + " --stereo " + stereo + " --wav " + (dir_ / "s.wav"));
    EXPECT_EQ(run.status, 0) << run.output;
    uint32_t rate = 0;
    const std::vector<int16_t> both = WavSamples(dir_ / "s.wav", rate);
    double mid = 0, side = 0;
    for (size_t i = 0; i + 1 < both.size(); i += 2) {
      mid += std::pow((both[i] + both[i + 1]) / 2.0, 2);
      side += std::pow((both[i] - both[i + 1]) / 2.0, 2);
    }
    return side / mid;
  };
  EXPECT_EQ(sideShare("0"), 0.0);
  const double full = sideShare("100");
  EXPECT_GT(full, 0.0);
  EXPECT_NEAR(sideShare("70") / full, 0.49, 0.02);  // the side at 70 % of its amplitude
}

// --loop N plays the song N times through: twice as long, every row twice.
TEST_F(VelmoraMod, LoopPlaysTheSongTimesThrough) {
  const std::string mod = dir_ / "sine.mod";
  WriteBytes(mod, SineSong().Encode());
  const ProgramRun run =
      Mod(mod + " --loop 2 --wav " + (dir_ / "l.wav") + " --trace " + (dir_ / "l.trace"));
  ASSERT_EQ(run.status, 0) << run.output;
  uint32_t rate = 0;
  // The second time through starts at once, without the 21 ms before the first row.
  EXPECT_NEAR(static_cast<double>(LeftChannel(dir_ / "l.wav", rate).size()) / rate, 15.381 + 15.360,
              0.01);
  const std::vector<std::string> trace = Lines(testing::ReadWholeFile(dir_ / "l.trace"));
  ASSERT_EQ(trace.size(), 256u);
  // Rows of 6 ticks of exactly 20 ms, 120.018 timer interrupts, after the first at 21.
  EXPECT_EQ(trace[128].substr(0, 25), "ms=15383 order=0 row=0 c0");
  EXPECT_EQ(trace[255].substr(0, 24), "ms=30625 order=1 row=63 ");
}

// --info: what the module holds and how long it plays, without playing it.
TEST_F(VelmoraMod, InfoDescribesTheModule) {
  TestModule song = SineSong();
  song.samples[3].bytes.assign(8, 0);
  song.samples[3].volume = 32;
  song.samples[3].finetune = 0x0E;
  std::vector<uint8_t> bytes = song.Encode();
  std::memcpy(bytes.data() + 20 + 3 * 30, "bass drum", 9);  // sample 4's name
  std::memcpy(bytes.data() + 20 + 9 * 30, "by nobody", 9);  // a name without a sound
  const std::string mod = dir_ / "sine.mod";
  WriteBytes(mod, bytes);
  const ProgramRun run = Mod(mod + " --info");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output,
            "title     velmora test\n"
            "format    MOD, signature \"M.K.\"\n"
            "channels  4\n"
            "song      2 positions, restart at 0\n"
            "patterns  2\n"
            "sample  1                            32 bytes, volume 64, finetune  0, loop 0+32\n"
            "sample  4 bass drum                   8 bytes, volume 32, finetune 14\n"
            "sample 10 by nobody\n"
            "duration  0:15.383\n");
}

// Every signature plays with its channel count: the trace has that many.
TEST_F(VelmoraMod, EachSignaturePlaysWithItsChannelCount) {
  struct Case {
    const char* signature;
    uint16_t channels;
  };
  const Case cases[] = {{"M.K.", 4}, {"M!K!", 4},  {"FLT4", 4},  {"FLT8", 8}, {"1CHN", 1},
                        {"9CHN", 9}, {"10CH", 10}, {"32CH", 32}, {"CD81", 8}, {"OKTA", 8},
                        {"OCTA", 8}, {"TDZ1", 1},  {"TDZ3", 3}};
  for (const Case& c : cases) {
    TestModule m(c.channels, 1);
    m.signature = c.signature;
    m.Put(0, 0, c.channels - 1u, {0, 0, 0xC, 0x11});
    const std::vector<uint8_t> bytes =
        std::string(c.signature) == "FLT8" ? musictest::Flt8Bytes(m) : m.Encode();
    WriteBytes(dir_ / "s.mod", bytes);
    ProgramRun run = Mod((dir_ / "s.mod") + " --seconds 0.05 --trace " + (dir_ / "s.trace"));
    ASSERT_EQ(run.status, 0) << c.signature << ": " << run.output;
    const std::string first = Lines(testing::ReadWholeFile(dir_ / "s.trace")).at(0);
    const std::string last = " c" + std::to_string(c.channels - 1) + "=0,0,17,C,11";
    EXPECT_EQ(first.substr(first.size() - last.size()), last) << c.signature << ": " << first;
    run = Mod((dir_ / "s.mod") + " --info");
    EXPECT_NE(run.output.find("\nchannels  " + std::to_string(c.channels) + "\n"),
              std::string::npos)
        << c.signature << ": " << run.output;
  }
}

// A 15-sample Soundtracker module plays as the same song in the 31-sample
// layout does, and so does an FLT8 module as its 8CHN twin.
TEST_F(VelmoraMod, OlderLayoutsPlayAsTheirTwins) {
  TestModule eight(8, 2);
  eight.songLength = 2;
  eight.order[1] = 1;
  eight.samples[0] = SineSong().samples[0];
  eight.Put(0, 0, 6, {1, 428, 0, 0});
  eight.Put(1, 3, 1, {1, 214, 0, 0});
  eight.signature = "8CHN";
  struct Case {
    const char* name;
    std::vector<uint8_t> older;
    std::vector<uint8_t> twin;
  };
  const Case cases[] = {
      {"15 samples", musictest::SoundtrackerBytes(SineSong()), SineSong().Encode()},
      {"FLT8", musictest::Flt8Bytes(eight), eight.Encode()},
  };
  for (const Case& c : cases) {
    WriteBytes(dir_ / "old.mod", c.older);
    WriteBytes(dir_ / "twin.mod", c.twin);
    for (const char* which : {"old", "twin"}) {
      const std::string base = dir_ / which;
      const ProgramRun run = Mod(base + ".mod --wav " + base + ".wav --trace " + base + ".trace");
      ASSERT_EQ(run.status, 0) << c.name << " " << which << ": " << run.output;
    }
    EXPECT_EQ(testing::ReadWholeFile(dir_ / "old.trace"),
              testing::ReadWholeFile(dir_ / "twin.trace"))
        << c.name;
    EXPECT_EQ(testing::ReadWholeFile(dir_ / "old.wav"), testing::ReadWholeFile(dir_ / "twin.wav"))
        << c.name;
    EXPECT_GT(Lines(testing::ReadWholeFile(dir_ / "old.trace")).size(), 100u) << c.name;
  }
  const ProgramRun info = Mod((dir_ / "old.mod") + " --info");  // the FLT8 one
  EXPECT_NE(info.output.find("format    MOD, signature \"FLT8\"\nchannels  8\n"), std::string::npos)
      << info.output;
  WriteBytes(dir_ / "st.mod", musictest::SoundtrackerBytes(SineSong()));
  EXPECT_NE(Mod((dir_ / "st.mod") + " --info")
                .output.find("format    15-sample Soundtracker module\nchannels  4\n"),
            std::string::npos);
}

// Other trackers' modules are named, not mistaken for a MOD without a signature.
TEST_F(VelmoraMod, OtherFormatsAreRefusedByName) {
  struct Case {
    const char* file;
    size_t offset;
    std::string magic;
    std::string what;
  };
  const Case cases[] = {
      {"song.xm", 0, "Extended Module: ", "a FastTracker 2 module (XM)"},
      {"song.s3m", 44, "SCRM", "a Scream Tracker 3 module (S3M)"},
      {"song.it", 0, "IMPM", "an Impulse Tracker module (IT)"},
      {"song.med", 0, "MMD0", "a MED or OctaMED module (MED)"},
      {"song.mtm", 0, std::string("MTM\x10", 4), "a MultiTracker module (MTM)"},
      {"song.669", 0, "if", "a Composer 669 module (669)"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(4000, 0x20);
    std::memcpy(bytes.data() + c.offset, c.magic.data(), c.magic.size());
    const std::string path = dir_ / c.file;
    WriteBytes(path, bytes);
    for (const char* more : {"", " --channels 4"}) {
      const ProgramRun run = Mod(path + more + " --wav " + (dir_ / "x.wav"));
      EXPECT_EQ(run.status, 2) << c.file;
      EXPECT_EQ(run.output,
                "velmora-mod: " + path + ": " + c.what + "; velmora-mod plays MOD-layout modules\n")
          << c.file << more;
    }
  }
}

// FNV-1a, 64 bits: a checksum the test computes without a library.
uint64_t Fnv1a(const std::string& bytes) {
  uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : bytes) hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001B3u;
  return hash;
}

// The demo's replay of the default song, row by row, is what it was before
// the full replay came: the trace's checksum was recorded with that build.
TEST_F(VelmoraMod, TheDemoReplayTracesTheDefaultSongAsBefore) {
  const std::vector<uint8_t>& assets = tools::BuiltAssetFile();
  const auto from = assets.begin() + kModuleOffset;
  WriteBytes(dir_ / "module.mod", std::vector<uint8_t>(from, from + AssetNamed("module").size));
  const ProgramRun run =
      Mod((dir_ / "module.mod") + " --replay demo --trace " + (dir_ / "demo.trace"));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::string trace = testing::ReadWholeFile(dir_ / "demo.trace");
  EXPECT_EQ(trace.size(), 537060u);
  EXPECT_EQ(Fnv1a(trace), 0x50B28B6C24170167u);
}

// The full replay (the default) through velmora-mod: a pattern loop is not the
// song's end, tempo moves in whole BPM, and F00 ends the song where it stands.
TEST_F(VelmoraMod, TheFullReplayEndsTheSongWhereItRepeats) {
  struct Case {
    const char* name;
    uint8_t channel3Effect;
    uint8_t channel3Param;
    uint16_t row;
    size_t rows;      // trace lines
    uint32_t lastMs;  // of the last line
  };
  // Rows 0-5 twice, then 6-63: 70 rows of 6 ticks at tempo 125 (20 ms a
  // tick on the PIT's clock, 20.003 interrupts), the first at 21.
  const Case cases[] = {
      {"E6 loop", 0xE, 0x61, 5, 70, 21 + 69 * 6 * 20},
      // F82 on row 0: 63 rows of 6 ticks at 2.5 / 130 s after the first tick.
      {"F82", 0xF, 0x82, 0, 64, 21 + 7270},
      {"F83", 0xF, 0x83, 0, 64, 21 + 7215},
      {"F00 on row 7", 0xF, 0x00, 7, 7, 21 + 6 * 6 * 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestModule module = SineSong();
    module.songLength = 1;
    module.Put(0, c.row, 3, {0, 0, c.channel3Effect, c.channel3Param});
    const std::string mod = dir_ / "full.mod";
    WriteBytes(mod, module.Encode());
    const ProgramRun run = Mod(mod + " --trace " + (dir_ / "full.trace"));
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> trace = Lines(testing::ReadWholeFile(dir_ / "full.trace"));
    ASSERT_EQ(trace.size(), c.rows);
    const uint32_t ms = static_cast<uint32_t>(std::stoul(trace.back().substr(3)));
    EXPECT_NEAR(ms, c.lastMs, 2.0) << trace.back();
  }
}

TEST_F(VelmoraMod, SecondsCutTheRenderShort) {
  const std::string mod = dir_ / "sine.mod";
  WriteBytes(mod, SineSong().Encode());
  const ProgramRun run = Mod(mod + " --seconds 2 --trace " + (dir_ / "t.trace"));
  ASSERT_EQ(run.status, 0) << run.output;
  const std::vector<std::string> trace = Lines(testing::ReadWholeFile(dir_ / "t.trace"));
  ASSERT_EQ(trace.size(), 17u);  // rows at 21, 141, ... 1941 ms
  EXPECT_EQ(trace.back().substr(0, 22), "ms=1941 order=0 row=16");
}

// Longer than the song, --seconds plays on through the wrap: the song starts
// again where it wrapped the first time (15,381 ms).
TEST_F(VelmoraMod, SecondsPlayOnPastTheWrap) {
  const std::string mod = dir_ / "sine.mod";
  WriteBytes(mod, SineSong().Encode());
  const ProgramRun run = Mod(mod + " --replay demo --seconds 20 --wav " + (dir_ / "t.wav") +
                             " --trace " + (dir_ / "t.trace"));
  ASSERT_EQ(run.status, 0) << run.output;
  uint32_t rate = 0;
  EXPECT_NEAR(static_cast<double>(LeftChannel(dir_ / "t.wav", rate).size()) / kCardRate, 20.0,
              0.01);
  const std::vector<std::string> trace = Lines(testing::ReadWholeFile(dir_ / "t.trace"));
  ASSERT_EQ(trace.size(), 128u + 39u);  // rows up to 19,941 ms
  EXPECT_EQ(trace[128].substr(0, 25), "ms=15381 order=0 row=0 c0");
  EXPECT_EQ(trace.back().substr(0, 25), "ms=19941 order=0 row=38 c");
}

// A module followed by gigabytes (sparse, so that they take no disk) plays
// from the bytes its header promises; the rest is never read.
TEST_F(VelmoraMod, AHugeFileIsNotReadThrough) {
  const std::string mod = dir_ / "huge.mod";
  WriteBytes(mod, SineSong().Encode());
  std::filesystem::resize_file(mod, uint64_t{4} << 30);
  const auto start = std::chrono::steady_clock::now();
  const ProgramRun run = Mod(mod + " --seconds 0.5 --trace " + (dir_ / "t.trace"));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30.0);
  rusage usage{};
  ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
  EXPECT_LT(usage.ru_maxrss, 256 * 1024) << "kB";
  EXPECT_EQ(Lines(testing::ReadWholeFile(dir_ / "t.trace")).size(), 4u);
}

// On a terminal the position is shown as it plays, counted from 1, with the
// time played and the song's length; the last update is where it ended.
TEST_F(VelmoraMod, OnATerminalItShowsThePositionAndTheTimes) {
  const std::string mod = dir_ / "sine.mod";
  WriteBytes(mod, SineSong().Encode());
  struct Case {
    std::string options;
    std::string last;
  };
  const Case cases[] = {
      {"", "velmora-mod: position   2 of 2, row 63, 0:15 of 0:15"},
      {" --seconds 20", "velmora-mod: position   1 of 2, row 38, 0:20 of 0:20"},
  };
  for (const Case& c : cases) {
    // script(1) gives the program a terminal of its own.
    const ProgramRun run = RunProgram("script -qec '" + std::string(VELMORA_MOD_EXE) + " " + mod +
                                      " --wav " + (dir_ / "t.wav") + c.options + "' /dev/null");
    ASSERT_EQ(run.status, 0) << run.output;
    const size_t end = run.output.rfind("\r\n");
    ASSERT_NE(end, std::string::npos) << run.output;
    const size_t from = run.output.rfind('\r', end - 1) + 1;
    EXPECT_EQ(run.output.substr(from, end - from), c.last) << c.options;
    EXPECT_NE(run.output.find("\rvelmora-mod: position   1 of 2, row  1, 0:00 of"),
              std::string::npos)
        << run.output;
  }
}

TEST_F(VelmoraMod, ChannelCountFromTheSignatureOrTheOption) {
  TestModule six(6, 1);
  six.signature = "6CHN";
  six.Put(0, 0, 5, {0, 0, 0xC, 0x11});
  WriteBytes(dir_ / "six.mod", six.Encode());
  ProgramRun run = Mod((dir_ / "six.mod") + " --seconds 0.05 --trace " + (dir_ / "six.trace"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(testing::ReadWholeFile(dir_ / "six.trace").find(" c5=0,0,17,C,11\n"),
            std::string::npos);

  six.signature = "ABCD";
  WriteBytes(dir_ / "odd.mod", six.Encode());
  run = Mod((dir_ / "odd.mod") + " --trace " + (dir_ / "odd.trace"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, "velmora-mod: " + (dir_ / "odd.mod") +
                            ": offset 1080: signature \"ABCD\" gives no channel count; name it "
                            "with --channels N\n");
  run = Mod((dir_ / "odd.mod") + " --channels 6 --seconds 0.05 --trace " + (dir_ / "odd.trace"));
  EXPECT_EQ(run.status, 0) << run.output;
}

TEST_F(VelmoraMod, RefusesWhatItCannotPlayWithOneLine) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string arguments;
    std::string message;  // after "velmora-mod: "
  };
  std::vector<uint8_t> whole = SineSong().Encode();
  std::vector<uint8_t> shortFile = whole;
  shortFile.resize(2000);
  std::vector<uint8_t> longSong = whole;
  longSong[950] = 200;
  std::vector<uint8_t> longSample = whole;
  longSample[20 + 22] = 0x80;  // sample 1: 8000h words
  longSample[20 + 23] = 0x00;
  std::vector<uint8_t> manyChannels = whole;
  std::copy_n("99CH", 4, manyChannels.begin() + 1080);
  const std::string path = dir_ / "x.mod";
  const Case cases[] = {
      {"patterns cut off", shortFile, "--wav " + (dir_ / "x.wav"),
       path + ": offset 2000: the file ends inside the pattern data (2 patterns end at offset "
              "3132)"},
      {"song length", longSong, "--wav " + (dir_ / "x.wav"),
       path + ": offset 950: song length 200 is above 128, the size of the order list"},
      {"sample of 8000h words", longSample, "--wav " + (dir_ / "x.wav"),
       path + ": offset 42: sample 1 is 65536 bytes long; the player holds at most 65534 bytes "
              "per sample"},
      {"more channels than voices", manyChannels, "--wav " + (dir_ / "x.wav"),
       path + ": offset 1080: 99 channels: the card has voices for 1 to 32"},
      {"header cut off", std::vector<uint8_t>(whole.begin(), whole.begin() + 500), "",
       path + ": offset 500: the file ends inside the 1084-byte module header"},
  };
  for (const Case& c : cases) {
    WriteBytes(path, c.bytes);
    const ProgramRun run = Mod(path + " " + c.arguments);
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.output, "velmora-mod: " + c.message + "\n") << c.name;
  }
  const ProgramRun missing = Mod(dir_ / "none.mod");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.output, "velmora-mod: " + (dir_ / "none.mod") + ": cannot be read\n");
  // A folder reads as nothing and a pipe would never end: both are named as what they are.
  const ProgramRun folder = Mod(dir_.path().string());
  EXPECT_EQ(folder.status, 2);
  EXPECT_EQ(folder.output, "velmora-mod: " + dir_.path().string() + ": is a directory\n");
  const std::string pipe = dir_ / "pipe.mod";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const ProgramRun fifo = Mod(pipe);
  EXPECT_EQ(fifo.status, 2);
  EXPECT_EQ(fifo.output, "velmora-mod: " + pipe + ": is not a regular file\n");
}

TEST_F(VelmoraMod, BadOptionsAreRefusedWithOneLine) {
  const std::string mod = dir_ / "sine.mod";
  WriteBytes(mod, SineSong().Encode());
  // What CLI11 itself refuses: the line names the option or the missing FILE.
  struct Case {
    std::string arguments;
    std::string names;  // what the line must name
  };
  const Case cases[] = {
      {mod + " --bogus", "--bogus"},
      {"", "FILE"},
      {mod + " --wav", "--wav"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = Mod(c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.output;
    EXPECT_EQ(run.output.rfind("velmora-mod: ", 0), 0u) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(c.names), std::string::npos) << c.arguments << "\n" << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
  }
}

// A bad value, or an output file that cannot be made: one line saying what is
// wanted or naming the file and why, status 2.
TEST_F(VelmoraMod, BadValuesAndUnwritableOutputsSayWhatIsWrongWithStatusTwo) {
  const std::string mod = dir_ / "sine.mod";
  WriteBytes(mod, SineSong().Encode());
  const std::string seconds = "--seconds must be a number of seconds above 0, up to 86400, not ";
  const std::string channels = "--channels must be a channel count from 1 to 32, not ";
  const struct {
    std::string arguments;
    std::string line;  // after "velmora-mod: "
  } cases[] = {
      {"--seconds 0", seconds + "'0'"},
      {"--seconds -1", seconds + "'-1'"},
      {"--seconds inf", seconds + "'inf'"},
      {"--seconds 1e9", seconds + "'1e9'"},
      {"--seconds 2s", seconds + "'2s'"},
      {"--channels 0", channels + "'0'"},
      {"--channels 33", channels + "'33'"},
      {"--channels six", channels + "'six'"},
      {"--replay fast", "--replay must be demo or full, not 'fast'"},
      {"--replay Demo", "--replay must be demo or full, not 'Demo'"},
      {"--wav /nonexistent/x.wav",
       "/nonexistent/x.wav: cannot create WAV file: No such file or directory"},
      {"--trace /nonexistent/x.trace",
       "/nonexistent/x.trace: cannot create the trace file: No such file or directory"},
      {"--trace /", "/: cannot create the trace file: Is a directory"},
      {"--gain 30", "--gain must be a number of dB from -60 to 24, not '30'"},
      {"--gain loud", "--gain must be a number of dB from -60 to 24, not 'loud'"},
      {"--stereo 101", "--stereo must be a percentage from 0 to 100, not '101'"},
      {"--rate 7999", "--rate must be a rate in Hz from 8000 to 192000, or 'card', not '7999'"},
      {"--rate cd", "--rate must be a rate in Hz from 8000 to 192000, or 'card', not 'cd'"},
      {"--loop -1", "--loop must be a number of times from 0 to 1000, not '-1'"},
      {"--loop 0 --wav " + (dir_ / "x.wav"),
       "--loop 0 plays until stopped, which only a live song is: give --wav and --trace a "
       "count"},
      {"--loop 2 --seconds 3", "--seconds excludes --loop"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = Mod(mod + " " + c.arguments);
    EXPECT_EQ(run.status, 2) << c.arguments;
    EXPECT_EQ(run.output, "velmora-mod: " + c.line + "\n") << c.arguments;
  }
}

// Cells outside the format play with the clamps docs/MUSIC.md lists: a sample
// number above 31 names no sample, a period above 3,628 plays as 3,628, a
// finetune byte above 15 uses its low four bits, a break to a row above 63
// goes to row 63.
TEST_F(VelmoraMod, OutOfFormatCellsPlayWithTheDocumentedClamps) {
  auto song = [](uint8_t finetune) {
    TestModule module(4, 2);
    module.songLength = 2;
    module.order[1] = 1;
    for (size_t s = 0; s < 2; ++s) {
      module.samples[s].bytes.assign(64, 0x20);
      module.samples[s].loopLengthWords = 32;
    }
    module.samples[1].finetune = finetune;
    module.Put(0, 0, 0, {1, 428, 0, 0});
    module.Put(0, 1, 1, {40, 4000, 0, 0});
    module.Put(0, 2, 2, {2, 428, 0, 0});
    module.Put(0, 3, 3, {0, 0, 0xD, 0x99});
    return module.Encode();
  };
  WriteBytes(dir_ / "clamps.mod", song(0x1F));
  WriteBytes(dir_ / "low_nibble.mod", song(0x0F));
  // The demo's clamps (the full replay's break above row 63 goes to row 0).
  ProgramRun run = Mod((dir_ / "clamps.mod") + " --replay demo --trace " + (dir_ / "clamps.trace"));
  ASSERT_EQ(run.status, 0) << run.output;
  run = Mod((dir_ / "low_nibble.mod") + " --replay demo --trace " + (dir_ / "low_nibble.trace"));
  ASSERT_EQ(run.status, 0) << run.output;

  const std::vector<std::string> trace = Lines(testing::ReadWholeFile(dir_ / "clamps.trace"));
  ASSERT_EQ(trace.size(), 5u);
  EXPECT_NE(trace[1].find(" c1=3628,0,0,0,00"), std::string::npos) << trace[1];
  EXPECT_NE(trace[4].find(" order=1 row=63 "), std::string::npos) << trace[4];
  EXPECT_EQ(testing::ReadWholeFile(dir_ / "clamps.trace"),
            testing::ReadWholeFile(dir_ / "low_nibble.trace"));
}

// Live on a terminal, Space pauses and plays on, q quits; the terminal's
// modes are as they were afterwards.
TEST_F(VelmoraMod, OnATerminalSpacePausesAndQQuits) {
  const std::string mod = dir_ / "sine.mod";
  WriteBytes(mod, SineSong().Encode());
  struct Case {
    const char* keys;  // a shell line typing them
    const char* options;
    double least;  // seconds the run takes at least
    double most;
  };
  const Case cases[] = {
      {"sleep 0.4; printf ' '; sleep 1.5; printf ' '", " --seconds 1", 2.3, 10.0},
      {"sleep 0.5; printf q", "", 0.4, 8.0},  // the song lasts 15 s
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    // In braces, so that the input RunProgram gives the line goes to the group.
    const ProgramRun run = RunProgram(
        "{ (" + std::string(c.keys) + ") | SDL_AUDIODRIVER=dummy script -qec 'stty -g; " +
        VELMORA_MOD_EXE + " " + mod + c.options + "; stty -g' /dev/null; }");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.status, 0) << c.keys << ": " << run.output;
    EXPECT_GE(seconds, c.least) << c.keys;
    EXPECT_LT(seconds, c.most) << c.keys;
    const std::vector<std::string> lines = Lines(run.output);
    ASSERT_GE(lines.size(), 3u) << run.output;
    EXPECT_EQ(lines.front(), lines.back()) << "the terminal's modes before and after";
  }
}

TEST_F(VelmoraMod, WithoutFilesItPlaysLiveAndWithoutADeviceSilentlyInRealTime) {
  const std::string mod = dir_ / "sine.mod";
  WriteBytes(mod, SineSong().Encode());
  for (const char* driver : {"dummy", "no-such-driver"}) {
    const auto start = std::chrono::steady_clock::now();
    const ProgramRun run = RunProgram(std::string("SDL_AUDIODRIVER=") + driver + " " +
                                      VELMORA_MOD_EXE + " " + mod + " --seconds 1");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.status, 0) << driver << ": " << run.output;
    EXPECT_GE(seconds, 0.9) << driver << ": a live run keeps to real time";
    const bool silent = run.output.find("no audio device") != std::string::npos;
    EXPECT_EQ(silent, std::string(driver) != "dummy") << driver << ": " << run.output;
  }
}

}  // namespace
}  // namespace velmora
