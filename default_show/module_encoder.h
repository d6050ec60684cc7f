// The tracker module in its file layout: 20-byte title, 31 sample headers,
// song length, restart position, order list, "14CH", patterns, samples.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "default_show/sample_synth.h"
#include "demo/demo_settings.h"
#include "music/module_state.h"

namespace velmora::tools {

inline constexpr int kModuleChannels = kDemoChannels;
inline constexpr int kPatternRows = static_cast<int>(velmora::kPatternRows);

struct Cell {
  uint8_t sample = 0;   // 0 none, 1..31
  uint16_t period = 0;  // 0 no note
  uint8_t effect = 0;
  uint8_t param = 0;
  bool operator==(const Cell&) const = default;
};

struct Pattern {
  std::array<Cell, kPatternRows * kModuleChannels> cells{};
  Cell& At(int row, int channel) { return cells[static_cast<size_t>(row * kModuleChannels + channel)]; }
  const Cell& At(int row, int channel) const { return cells[static_cast<size_t>(row * kModuleChannels + channel)]; }
  bool operator==(const Pattern&) const = default;
};

struct Song {
  std::string title;
  std::vector<SynthSample> samples;  // 31
  std::vector<Pattern> patterns;
  std::vector<uint8_t> order;  // the played positions; the rest of the 128 entries are 0
  uint8_t restart = 0;
};

std::vector<uint8_t> EncodeModule(const Song& song);

}  // namespace velmora::tools
