// The default module: its layout, and sync cells that give every scene its
// events at moments that let each scene's timeline play through.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <string>

#include "default_show/song_composer.h"
#include "services/asset_items.h"
#include "support/built_asset_file.h"

namespace velmora::tools {
namespace {

constexpr double kRowSeconds =
    6 * 0.020;  // speed 6 at 50 ticks a second; the song never changes them
constexpr double kRetraceHz = 70.086;

// Returns a copy of the module item's bytes from the built file.
std::vector<uint8_t> ModuleBytes() {
  const AssetItem& item = *FindAssetItem("module");
  const auto& file = BuiltAssetFile();
  return {file.begin() + item.offset, file.begin() + item.offset + item.size};
}
// Reads a big-endian 16-bit word, the byte order used by the module's sample headers.
unsigned Big16(const std::vector<uint8_t>& b, size_t at) {
  return (unsigned{b[at]} << 8) | b[at + 1];
}

TEST(DefaultModule, HeaderPatternsAndSamplesFillTheItem) {
  const std::vector<uint8_t> m = ModuleBytes();
  // Byte 950 holds the number of orders played, and the order table runs from 952 to 1079.
  EXPECT_EQ(m[950], 31);
  EXPECT_EQ(m[951], 0);
  EXPECT_EQ(std::string(m.begin() + 1080, m.begin() + 1084), "14CH");
  unsigned highest = 0;
  for (size_t i = 0; i < 128; ++i) highest = std::max<unsigned>(highest, m[952 + i]);
  // The highest pattern index in the order table, plus one, gives the pattern count: 28.
  EXPECT_EQ(highest + 1, 28u);
  size_t sampleBytes = 0;
  for (size_t i = 0; i < 31; ++i) {
    SCOPED_TRACE(testing::Message() << "sample " << i + 1);
    const size_t at = 20 + 30 * i;
    // Sample headers are 30 bytes each, starting at 20. Length, loop start and loop length are
    // stored in words at +22, +26 and +28, and doubled here to get bytes. The volume is at +25.
    const unsigned length = 2 * Big16(m, at + 22), loopStart = 2 * Big16(m, at + 26),
                   loopLength = 2 * Big16(m, at + 28);
    EXPECT_GT(length, 0u);
    EXPECT_LE(length, 65'534u);
    EXPECT_LE(m[at + 25], 64);
    if (loopLength > 2) {
      EXPECT_LE(loopStart + loopLength, length);
    }
    sampleBytes += length;
  }
  EXPECT_EQ(sampleBytes, 473'560u);
  // The 1084-byte header, 28 patterns of 3584 bytes (64 rows of 14 channels of 4 bytes), and the
  // sample data must fill the item exactly.
  EXPECT_EQ(1084 + 28 * 3584 + sampleBytes, m.size());
}

struct SyncSeen {
  int order, row;
  double seconds;  // from the first row
};

// Walks the patterns in the order they play. A cell whose third byte has 7 in its low nibble is a
// sync cell.
std::vector<SyncSeen> SyncCellsInPlayOrder(const std::vector<uint8_t>& m) {
  std::vector<SyncSeen> seen;
  for (int order = 0; order < m[950]; ++order) {
    const size_t pattern = 1084 + size_t{m[952 + static_cast<size_t>(order)]} * 3584;
    for (int row = 0; row < 64; ++row) {
      for (int channel = 0; channel < 14; ++channel) {
        const size_t at = pattern + static_cast<size_t>(row * 56 + channel * 4);
        // A row's time depends only on its index. For example, order 1, row 0 is 64 rows in, at 64
        // x 0.12 = 7.68 s.
        if ((m[at + 2] & 0x0F) == 7) seen.push_back({order, row, (order * 64 + row) * kRowSeconds});
        // The song never breaks, jumps or changes speed, so rows keep their times.
        const unsigned effect = m[at + 2] & 0x0Fu;
        EXPECT_TRUE(effect != 0xB && effect != 0xD && effect != 0xF)
            << "order " << order << " row " << row;
      }
    }
  }
  return seen;
}

TEST(DefaultModule, SyncCellsFollowTheSchedule) {
  const std::vector<SyncSeen> seen = SyncCellsInPlayOrder(ModuleBytes());
  const std::vector<SyncCue> cues = DefaultSyncSchedule();
  ASSERT_EQ(seen.size(), cues.size());
  // Scene 0 gets no events. The five scenes' counts add up to the 65 events of the schedule.
  int perScene[6] = {};
  for (size_t i = 0; i < cues.size(); ++i) {
    EXPECT_EQ(seen[i].order, cues[i].order) << "event " << i + 1;
    EXPECT_EQ(seen[i].row, cues[i].row) << "event " << i + 1;
    ++perScene[cues[i].scene];
  }
  EXPECT_EQ(perScene[1], 8);
  EXPECT_EQ(perScene[2], 1);
  EXPECT_EQ(perScene[3], 49);
  EXPECT_EQ(perScene[4], 2);
  EXPECT_EQ(perScene[5], 5);
}

// The relief takes eight events only if each rise is cut by the next event
// before it completes at one step per frame (80, 40 and 20 frames), and the
// whirl should hold for 10 to 20 seconds after the relief's 250-step fade.
TEST(DefaultModule, SyncSpacingLetsEveryTimelinePlayThrough) {
  const std::vector<SyncSeen> e = SyncCellsInPlayOrder(ModuleBytes());
  ASSERT_EQ(e.size(), 65u);
  // Returns the frames between events a and b, both numbered from 1, at kRetraceHz frames per
  // second.
  auto frames = [&](size_t a, size_t b) {
    return (e[b - 1].seconds - e[a - 1].seconds) * kRetraceHz;
  };
  EXPECT_LT(frames(1, 2), 80.0 - 3.0);
  EXPECT_LT(frames(3, 4), 40.0 - 3.0);
  EXPECT_LT(frames(5, 6), 20.0 - 2.0);
  EXPECT_GT(frames(1, 2), 8.0);  // far enough apart not to merge
  EXPECT_GT(frames(5, 6), 8.0);
  // The hold is the time between the 8th and 9th events, minus the 250 frames that the relief's
  // fade uses at one step per frame.
  const double whirl = e[8].seconds - e[7].seconds - 250.0 / kRetraceHz;
  EXPECT_GE(whirl, 10.0);
  EXPECT_LE(whirl, 20.0);
  // Events 11 to 58 must be at least 0.4 s apart, and each of the last seven at least 5 s after
  // the one before it.
  for (size_t i = 10; i < 58; ++i)
    EXPECT_GE(e[i].seconds - e[i - 1].seconds, 0.4) << "drop " << i - 8;
  for (size_t i = 58; i < 65; ++i)
    EXPECT_GE(e[i].seconds - e[i - 1].seconds, 5.0) << "event " << i + 1;
  EXPECT_GE(e.back().seconds, 180.0);
  EXPECT_LE(e.back().seconds, 240.0);
}

// A rough mix of the module (notes, samples, loops, volumes and pans; no
// other effects) so that the music can be heard and measured without the
// player. Written to the build folder as module_sketch.wav.
TEST(DefaultModule, RoughMixIsMusicNotSilence) {
  const std::vector<uint8_t> m = ModuleBytes();
  constexpr int kRate = 22050;
  struct Sample {
    size_t start, length, loopStart, loopLength;
    int volume;
  };
  std::vector<Sample> samples;
  // Sample data starts after the 28 patterns, with the samples stored back to back in header
  // order.
  size_t at = 1084 + 28 * 3584;
  for (size_t i = 0; i < 31; ++i) {
    const size_t h = 20 + 30 * i;
    samples.push_back({at, 2 * Big16(m, h + 22), 2 * Big16(m, h + 26), 2 * Big16(m, h + 28),
                       std::min<int>(m[h + 25], 63)});
    at += samples.back().length;
  }
  struct Channel {
    int sample = 0, volume = 0, pan = 8;
    double position = -1.0, step = 0.0;
  } ch[14];
  std::vector<float> out;
  const int rowFrames = static_cast<int>(kRate * kRowSeconds);
  for (int order = 0; order < m[950]; ++order) {
    const size_t pattern = 1084 + size_t{m[952 + static_cast<size_t>(order)]} * 3584;
    for (int row = 0; row < 64; ++row) {
      for (int c = 0; c < 14; ++c) {
        const size_t cell = pattern + static_cast<size_t>(row * 56 + c * 4);
        // The sample number takes its high nibble from byte 0 and its low nibble from byte 2. The
        // period is the 12 bits made up of byte 0's low nibble and byte 1.
        const int s = (m[cell] & 0xF0) | (m[cell + 2] >> 4);
        const int period = ((m[cell] & 0x0F) << 8) | m[cell + 1];
        const int effect = m[cell + 2] & 0x0F, param = m[cell + 3];
        // Choosing a sample also resets the channel volume to that sample's own volume.
        if (s != 0) ch[c].sample = s, ch[c].volume = samples[static_cast<size_t>(s - 1)].volume;
        // A period restarts the sample unless effect 3 or 5 is present: those slide towards the
        // note instead of retriggering it.
        if (period != 0 && effect != 3 && effect != 5)
          ch[c].position = 0.0, ch[c].step = 3'578'900.0 / period / kRate;
        if (effect == 0xC) ch[c].volume = std::min(param, 63);
        if (effect == 8) ch[c].pan = param & 15;
      }
      for (int f = 0; f < rowFrames; ++f) {
        double left = 0.0, right = 0.0;
        for (Channel& k : ch) {
          if (k.sample == 0 || k.position < 0.0) continue;
          const Sample& s = samples[static_cast<size_t>(k.sample - 1)];
          // A looped sample that runs past its loop end jumps back by the loop length.
          if (s.loopLength > 2 && k.position >= static_cast<double>(s.loopStart + s.loopLength))
            k.position -= static_cast<double>(s.loopLength);
          // An unlooped sample that reaches its end stops the channel until the next note.
          if (k.position >= static_cast<double>(s.length)) {
            k.position = -1.0;
            continue;
          }
          const double v = static_cast<int8_t>(m[s.start + static_cast<size_t>(k.position)]) /
                           128.0 * k.volume / 64.0;
          // Linear panning: pan 0 goes fully left and pan 15 fully right.
          left += v * (15 - k.pan) / 15.0;
          right += v * k.pan / 15.0;
          k.position += k.step;
        }
        // The 0.3 gain keeps 14 summed channels within the float range that the check below
        // expects.
        out.push_back(static_cast<float>(left * 0.3));
        out.push_back(static_cast<float>(right * 0.3));
      }
    }
  }
  double sum = 0.0, peak = 0.0;
  for (float v : out) {
    const double d = static_cast<double>(v);
    sum += d * d;
    peak = std::max(peak, std::abs(d));
  }
  const double rms = std::sqrt(sum / static_cast<double>(out.size()));
  // The RMS must show real sound, and a peak below 1.0 means the mix never clips.
  EXPECT_GT(rms, 0.03);
  EXPECT_LT(peak, 1.0);
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  // The file is written to the build folder so that the mix can be listened to.
  const std::string path = std::string(VELMORA_BINARY_DIR) + "/module_sketch.wav";
  SNDFILE* wav = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(wav, nullptr) << sf_strerror(nullptr);
  sf_writef_float(wav, out.data(), static_cast<sf_count_t>(out.size() / 2));
  sf_close(wav);
}

}  // namespace
}  // namespace velmora::tools
