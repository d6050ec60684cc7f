#include "host/window_events.h"

#include "host/sdl_key_codes.h"

namespace host {
namespace {

constexpr uint8_t kExtendedPrefix = 0xE0;
constexpr uint8_t kBreakBit = 0x80;

// The keys the demo's questions take (Y, N, 1 to 8) reach the PC by their
// place, whatever the layout prints on them: on AZERTY the 6 key types '-'.
bool AnswersAQuestion(SDL_Scancode key) {
  return key == SDL_SCANCODE_Y || key == SDL_SCANCODE_N ||
         (key >= SDL_SCANCODE_1 && key <= SDL_SCANCODE_8);
}

// Pause, mute and volume go by what the key types, so that M is M on any
// layout; the demo never asks for these.
bool TakenForSound(const SDL_KeyboardEvent& key, WindowActions& actions) {
  if (AnswersAQuestion(key.keysym.scancode)) return false;
  const bool press = key.type == SDL_KEYDOWN && key.repeat == 0;
  const bool pressOrHeld = key.type == SDL_KEYDOWN;
  switch (key.keysym.sym) {
    case SDLK_p:
    case SDLK_SPACE:
      if (press) actions.togglePause = !actions.togglePause;
      return true;
    case SDLK_m:
      if (press) actions.toggleMute = !actions.toggleMute;
      return true;
    case SDLK_PLUS:
    case SDLK_EQUALS:  // + without Shift on a US keyboard
    case SDLK_KP_PLUS:
      if (pressOrHeld) ++actions.volumeSteps;
      return true;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      if (pressOrHeld) --actions.volumeSteps;
      return true;
    default: return false;
  }
}

// The window's own keys never reach the PC.
bool TakenByWindow(const SDL_KeyboardEvent& key, WindowActions& actions) {
  const bool down = key.type == SDL_KEYDOWN;
  const bool press = down && key.repeat == 0;
  switch (key.keysym.scancode) {
    case SDL_SCANCODE_ESCAPE: actions.stop = actions.stop || down; return true;
    case SDL_SCANCODE_F11:
      actions.toggleFullscreen = actions.toggleFullscreen || press;
      return true;
    case SDL_SCANCODE_F12:
      if ((key.keysym.mod & KMOD_SHIFT) != 0) {
        actions.saveWindow = actions.saveWindow || press;
      } else {
        actions.saveImage = actions.saveImage || press;
      }
      return true;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if ((key.keysym.mod & KMOD_ALT) == 0) return false;
      actions.toggleFullscreen = actions.toggleFullscreen || press;
      return true;
    default: return TakenForSound(key, actions);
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
