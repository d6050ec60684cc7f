// What the window's events ask for: keys for the PC, and the window's own
// commands (Esc or close: stop; Alt+Enter or F11: fullscreen; F12: the demo's
// image, Shift+F12: the window's picture; P or Space: pause; M: mute; + and -:
// volume).
#pragma once

#include <SDL_events.h>

#include <cstdint>
#include <vector>

namespace host {

struct WindowActions {
  bool stop = false;
  bool toggleFullscreen = false;
  bool saveImage = false;   // the demo's own image at its own size
  bool saveWindow = false;  // what the window shows
  bool togglePause = false;
  bool toggleMute = false;
  int32_t volumeSteps = 0;  // up is positive
  bool redraw = false;
  std::vector<uint8_t> keyCodes{};  // set-1 bytes for port 60h, in order

  bool operator==(const WindowActions&) const = default;
};

void HandleWindowEvent(const SDL_Event& event, WindowActions& actions);

}  // namespace host
