// The default show's song as a 14-channel module ("14CH"), checked against
// what the layout can hold.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "default_show/module_file.h"
#include "default_show/sample_synth.h"
#include "demo/demo_settings.h"
#include "music/module_state.h"

namespace velmora::tools {

inline constexpr int kModuleChannels = kDemoChannels;
inline constexpr int kPatternRows = static_cast<int>(velmora::kPatternRows);

struct Pattern {
  std::array<Cell, kPatternRows * kModuleChannels> cells{};
  Cell& At(int row, int channel) {
    return cells[static_cast<size_t>(row * kModuleChannels + channel)];
  }
  [[nodiscard]] const Cell& At(int row, int channel) const {
    return cells[static_cast<size_t>(row * kModuleChannels + channel)];
  }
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
