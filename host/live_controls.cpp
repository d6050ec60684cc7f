#include "host/live_controls.h"

#include <algorithm>

namespace host {

bool ApplyControls(const WindowActions& actions, LiveControls& controls) {
  const LiveControls before = controls;
  if (actions.togglePause) controls.paused = !controls.paused;
  if (actions.toggleMute) controls.muted = !controls.muted;
  const int64_t volume = int64_t{controls.volume} + int64_t{actions.volumeSteps} * kVolumeStep;
  controls.volume = static_cast<uint32_t>(std::clamp<int64_t>(volume, 0, kFullVolume));
  return controls.paused != before.paused || controls.muted != before.muted ||
         controls.volume != before.volume;
}

uint32_t HeardLevel(const LiveControls& controls) { return controls.muted ? 0 : controls.volume; }

std::string WindowTitle(const LiveControls& controls) {
  std::string states;
  const auto add = [&states](const std::string& state) {
    states += (states.empty() ? "" : ", ") + state;
  };
  if (controls.paused) add("paused");
  if (controls.muted) add("muted");
  if (controls.volume != kFullVolume) add("volume " + std::to_string(controls.volume) + " %");
  return states.empty() ? "Velmora" : "Velmora - " + states;
}

}  // namespace host
