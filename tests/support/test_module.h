// Small modules made by the tests: written as a file (default_show's module
// layout writer), or laid straight into a player's state and a machine's memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "default_show/module_file.h"
#include "music/pattern_cell.h"
#include "music/player.h"

namespace velmora::musictest {

struct TestSample {
  std::vector<uint8_t> bytes;  // even length
  uint8_t finetune = 0;
  uint8_t volume = 64;
  uint16_t loopStartWords = 0;
  uint16_t loopLengthWords = 1;     // 1 word: no loop
  uint16_t lengthWordOverride = 0;  // when not 0, written instead of bytes.size() / 2
};

struct TestModule {
  uint16_t channels = 4;
  uint8_t songLength = 1;
  uint8_t restart = 0;
  std::vector<uint8_t> order = std::vector<uint8_t>(128, 0);
  std::vector<std::vector<uint8_t>> patterns;
  std::vector<TestSample> samples = std::vector<TestSample>(31);
  std::string signature = "M.K.";

  [[nodiscard]] uint32_t PatternBytes() const { return 64u * channels * 4u; }

  explicit TestModule(uint16_t channelCount = 4, size_t patternCount = 1) : channels(channelCount) {
    patterns.assign(patternCount, std::vector<uint8_t>(PatternBytes(), 0));
  }

  void Put(size_t pattern, uint32_t row, uint32_t channel, Cell c) {
    tools::StoreCell(&patterns[pattern][(row * channels + channel) * 4u],
                     {c.sample, c.period, c.effect, c.param});
  }

  // The patterns up to the highest the order list names, blank where none was made.
  [[nodiscard]] std::vector<uint8_t> Encode() const {
    tools::ModuleFile file;
    file.title = "velmora test";
    for (size_t i = 0; i < file.samples.size(); ++i) {
      const TestSample& s = samples[i];
      const bool empty = s.bytes.empty();
      const uint16_t words = s.lengthWordOverride != 0 ? s.lengthWordOverride
                                                       : static_cast<uint16_t>(s.bytes.size() / 2);
      file.samples[i] = {"",
                         words,
                         s.finetune,
                         empty ? uint8_t{0} : s.volume,
                         s.loopStartWords,
                         empty ? uint16_t{0} : s.loopLengthWords};
      file.sampleData.insert(file.sampleData.end(), s.bytes.begin(), s.bytes.end());
    }
    file.songLength = songLength;
    file.restart = restart;
    std::copy(order.begin(), order.end(), file.order.begin());
    file.signature = signature;
    const size_t used = size_t{*std::max_element(order.begin(), order.end())} + 1;
    for (size_t p = 0; p < used; ++p) {
      if (p < patterns.size()) {
        file.patterns.insert(file.patterns.end(), patterns[p].begin(), patterns[p].end());
      } else {
        file.patterns.resize(file.patterns.size() + PatternBytes(), 0);
      }
    }
    return tools::WriteModuleFile(file);
  }
};

// The module in the two older layouts the player converts from. Soundtracker's
// 15 samples: the first 15 sample headers with their loop starts in bytes, the
// song length, a tempo byte (`tempo`), the order list, no signature; samples
// 16 to 31 must be empty.
inline std::vector<uint8_t> SoundtrackerBytes(const TestModule& m, uint8_t tempo = 0x78) {
  const std::vector<uint8_t> mk = m.Encode();
  std::vector<uint8_t> st(mk.size() - 16 * 30 - 4);
  std::copy(mk.begin(), mk.begin() + 470, st.begin());
  std::copy(mk.begin() + 950, mk.begin() + 1080, st.begin() + 470);
  std::copy(mk.begin() + 1084, mk.end(), st.begin() + 600);
  for (size_t i = 0; i < 15; ++i) {
    uint8_t* loop = &st[20 + 30 * i + 26];
    const uint32_t bytes = 2u * (uint32_t{loop[0]} << 8 | loop[1]);
    loop[0] = static_cast<uint8_t>(bytes >> 8);
    loop[1] = static_cast<uint8_t>(bytes);
  }
  st[471] = tempo;
  return st;
}

// Startrekker's FLT8, from an 8-channel module: the order list doubled, each
// pattern stored as two 4-channel patterns (channels 0-3, then 4-7).
inline std::vector<uint8_t> Flt8Bytes(const TestModule& m) {
  const std::vector<uint8_t> eight = m.Encode();
  std::vector<uint8_t> flt(eight.begin(), eight.begin() + 1084);
  for (size_t i = 0; i < 128; ++i) flt[952 + i] = static_cast<uint8_t>(2u * flt[952 + i]);
  std::copy_n("FLT8", 4, flt.begin() + 1080);
  const size_t patterns = size_t{*std::max_element(m.order.begin(), m.order.end())} + 1;
  for (size_t p = 0; p < patterns; ++p) {
    for (size_t half = 0; half < 2; ++half) {
      for (size_t row = 0; row < 64; ++row) {
        const auto at =
            eight.begin() + static_cast<ptrdiff_t>(1084 + p * 2048 + row * 32 + half * 16);
        flt.insert(flt.end(), at, at + 16);
      }
    }
  }
  flt.insert(flt.end(), eight.begin() + static_cast<ptrdiff_t>(1084 + patterns * 2048),
             eight.end());
  return flt;
}

// Lays the patterns into `memory` at `address` and fills the player's module
// state as the loader would (card addresses packed from 0).
inline void Install(const TestModule& m, PlayerState& player, uint8_t* memory, uint32_t address) {
  ModuleState& mod = player.module;
  mod.SongLength = m.songLength;
  mod.RestartPosition = m.restart;
  std::copy(m.order.begin(), m.order.end(), mod.OrderList.begin());
  mod.PatternData = address;
  mod.patternBytes = 0;
  for (const auto& p : m.patterns) {
    std::copy(p.begin(), p.end(), memory + mod.patternBytes);
    mod.patternBytes += static_cast<uint32_t>(p.size());
  }
  uint32_t card = 0;
  for (size_t i = 0; i < 31; ++i) {
    const TestSample& s = m.samples[i];
    SampleEntry& e = mod.SampleTable[i];
    e = {};
    e.length = static_cast<uint16_t>(s.bytes.size());
    if (e.length == 0) continue;
    e.dramStart = card;
    card += e.length;
    e.volume = s.volume;
    e.finetune = s.finetune;
    e.loopStart = static_cast<uint16_t>(s.loopStartWords * 2u);
    e.loopLength =
        static_cast<uint16_t>(std::min<uint32_t>(s.loopLengthWords * 2u, e.length - e.loopStart));
  }
  player.ChannelCount = m.channels;
}

}  // namespace velmora::musictest
