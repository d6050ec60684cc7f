// What the window's events ask for: keys for the PC, and the window's own
// commands (Esc or close: stop; Alt+Enter or F11: fullscreen; F12: screenshot).
#pragma once

#include <SDL_events.h>

#include <cstdint>
#include <vector>

namespace host {

struct WindowActions {
  bool stop = false;
  bool toggleFullscreen = false;
  bool screenshot = false;
  bool redraw = false;
  std::vector<uint8_t> keyCodes;  // set-1 bytes for port 60h, in order
};

void HandleWindowEvent(const SDL_Event& event, WindowActions& actions);

}  // namespace host
