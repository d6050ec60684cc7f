// The default module's music and the sync cells that drive the scenes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "default_show/module_encoder.h"

namespace velmora::tools {

inline constexpr int kSongLength = 31;
inline constexpr int kPatternCount = 28;
inline constexpr int kSyncChannel = 13;

// One sync cell (effect 7): where the song raises it and what it does.
struct SyncCue {
  uint8_t order;  // song position
  uint8_t row;
  uint8_t scene;  // 1..5
  std::string happening;
};

// The 65 events of the show in play order: 8 for the relief, 1 for the
// whirl, 49 for the water, 2 for the pulse, 5 for the flows.
std::vector<SyncCue> DefaultSyncSchedule();

// Period of MIDI note `note` for a sample whose root note plays at period 214.
uint16_t NotePeriod(int note, int rootNote);

Song ComposeDefaultSong(std::vector<SynthSample> samples);

}  // namespace velmora::tools
