// What the window's keys set around the demo, never inside it: pause, mute
// and the volume of what the audio device plays (recordings are untouched).
#pragma once

#include <cstdint>
#include <string>

#include "host/window_events.h"

namespace host {

inline constexpr uint32_t kVolumeStep = 10;  // percent
inline constexpr uint32_t kFullVolume = 100;

struct LiveControls {
  bool paused = false;
  bool muted = false;
  uint32_t volume = kFullVolume;  // percent, 0 to 100 in steps
};

// Takes the actions' pause, mute and volume steps; says whether any changed.
bool ApplyControls(const WindowActions& actions, LiveControls& controls);

// The level the device plays at, in percent: 0 when muted.
uint32_t HeardLevel(const LiveControls& controls);

// "Velmora", or with what is not as it started: "Velmora - paused, volume 70 %".
std::string WindowTitle(const LiveControls& controls);

}  // namespace host
