#include "host/window_events.h"

#include "host/sdl_key_codes.h"

namespace host {
namespace {

constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kBreakBit = 0x80;

// The window's own keys never reach the PC.
bool TakenByWindow(const SDL_KeyboardEvent& key, WindowActions& actions) {
  const bool down = key.type == SDL_KEYDOWN;
  switch (key.keysym.scancode) {
    case SDL_SCANCODE_ESCAPE: actions.stop = actions.stop || down; return true;
    case SDL_SCANCODE_F11:
      actions.toggleFullscreen = actions.toggleFullscreen || (down && key.repeat == 0);
      return true;
    case SDL_SCANCODE_F12:
      actions.screenshot = actions.screenshot || (down && key.repeat == 0);
      return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if ((key.keysym.mod & KMOD_ALT) == 0) return false;
      actions.toggleFullscreen = actions.toggleFullscreen || (down && key.repeat == 0);
      return true;
    default: return false;
  }
}

void KeyToPort(const SDL_KeyboardEvent& key, WindowActions& actions) {
  const std::optional<Set1Key> code = Set1KeyFor(key.keysym.scancode);
  if (!code) return;
  if (code->extended) actions.keyCodes.push_back(kExtendedPrefix);
  // A held key repeats its make code, as the keyboard's typematic does.
  actions.keyCodes.push_back(
      key.type == SDL_KEYDOWN ? code->make : static_cast<uint8_t>(code->make | kBreakBit));
}

}  // namespace

void HandleWindowEvent(const SDL_Event& event, WindowActions& actions) {
  switch (event.type) {
    case SDL_QUIT: actions.stop = true; return;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) actions.stop = true;
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
          event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        actions.redraw = true;
      }
      return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (!TakenByWindow(event.key, actions)) KeyToPort(event.key, actions);
      return;
    default: return;
  }
}

}  // namespace host
