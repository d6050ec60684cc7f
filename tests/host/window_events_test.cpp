#include "host/window_events.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace host {

// What gtest shows of actions that differ (found by their namespace).
void PrintTo(const WindowActions& a, std::ostream* out) {
  *out << "stop " << a.stop << " fullscreen " << a.toggleFullscreen << " image " << a.saveImage
       << " window " << a.saveWindow << " pause " << a.togglePause << " mute " << a.toggleMute
       << " volume " << a.volumeSteps << " redraw " << a.redraw << " codes";
  for (const uint8_t code : a.keyCodes) *out << ' ' << std::hex << int{code} << std::dec;
}

namespace {

// What a US layout types at the keys the cases use; the rest have keycodes
// made from their place, as SDL gives them.
SDL_Keycode UsKey(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_Y: return SDLK_y;
    case SDL_SCANCODE_N: return SDLK_n;
    case SDL_SCANCODE_P: return SDLK_p;
    case SDL_SCANCODE_M: return SDLK_m;
    case SDL_SCANCODE_1: return SDLK_1;
    case SDL_SCANCODE_6: return SDLK_6;
    case SDL_SCANCODE_8: return SDLK_8;
    case SDL_SCANCODE_SPACE: return SDLK_SPACE;
    case SDL_SCANCODE_EQUALS: return SDLK_EQUALS;
    case SDL_SCANCODE_MINUS: return SDLK_MINUS;
    case SDL_SCANCODE_RETURN: return SDLK_RETURN;
    case SDL_SCANCODE_ESCAPE: return SDLK_ESCAPE;
    default: return SDL_SCANCODE_TO_KEYCODE(code);
  }
}

SDL_Event Key(Uint32 type, SDL_Scancode code, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.type = type;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = UsKey(code);
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

// A key at `code` that types `sym` on another layout.
SDL_Event Typed(SDL_Scancode code, SDL_Keycode sym, Uint32 type = SDL_KEYDOWN) {
  SDL_Event e = Key(type, code);
  e.key.keysym.sym = sym;
  return e;
}

SDL_Event Window(SDL_WindowEventID what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

SDL_Event Quit() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  return e;
}

WindowActions Codes(std::vector<uint8_t> codes) {
  return WindowActions{.keyCodes = std::move(codes)};
}

struct EventCase {
  const char* name;
  SDL_Event event;
  WindowActions expected;
};

class WindowEventTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(WindowEventTest, TurnsIntoPortCodesOrTheWindowsOwnCommands) {
  const EventCase& c = GetParam();
  WindowActions actions;
  HandleWindowEvent(c.event, actions);
  EXPECT_EQ(actions, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowEventTest,
    ::testing::Values(
        // Keys of the questions: make on press, make | 80h on release.
        EventCase{"YDown", Key(SDL_KEYDOWN, SDL_SCANCODE_Y), Codes({0x15})},
        EventCase{"YUp", Key(SDL_KEYUP, SDL_SCANCODE_Y), Codes({0x95})},
        EventCase{"NDown", Key(SDL_KEYDOWN, SDL_SCANCODE_N), Codes({0x31})},
        EventCase{"Digit8Down", Key(SDL_KEYDOWN, SDL_SCANCODE_8), Codes({0x09})},
        EventCase{"ShiftHeldY", Key(SDL_KEYDOWN, SDL_SCANCODE_Y, KMOD_LSHIFT), Codes({0x15})},
        // The answers go by place whatever the layout types there: German Z, AZERTY '-' on 6.
        EventCase{"QwertzY", Typed(SDL_SCANCODE_Y, SDLK_z), Codes({0x15})},
        EventCase{"AzertyMinusOn6", Typed(SDL_SCANCODE_6, SDLK_MINUS), Codes({0x07})},
        // Held down: the typematic repeats the make code.
        EventCase{"Repeat", Key(SDL_KEYDOWN, SDL_SCANCODE_1, KMOD_NONE, 1), Codes({0x02})},
        EventCase{"EnterDown", Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN), Codes({0x1C})},
        // Keys of the extended block come after an E0h prefix.
        EventCase{"UpDown", Key(SDL_KEYDOWN, SDL_SCANCODE_UP), Codes({0xE0, 0x48})},
        EventCase{"UpUp", Key(SDL_KEYUP, SDL_SCANCODE_UP), Codes({0xE0, 0xC8})},
        EventCase{"NoSuchKey", Key(SDL_KEYDOWN, SDL_SCANCODE_AUDIOPLAY), Codes({})},
        // The window's own keys do not reach the PC.
        EventCase{"Escape", Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), {.stop = true}},
        EventCase{"EscapeUp", Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE), {}},
        EventCase{"F11", Key(SDL_KEYDOWN, SDL_SCANCODE_F11), {.toggleFullscreen = true}},
        EventCase{"F11Repeat", Key(SDL_KEYDOWN, SDL_SCANCODE_F11, KMOD_NONE, 1), {}},
        EventCase{"AltEnter",
                  Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT),
                  {.toggleFullscreen = true}},
        EventCase{"F12", Key(SDL_KEYDOWN, SDL_SCANCODE_F12), {.saveImage = true}},
        EventCase{
            "ShiftF12", Key(SDL_KEYDOWN, SDL_SCANCODE_F12, KMOD_RSHIFT), {.saveWindow = true}},
        EventCase{"F12Repeat", Key(SDL_KEYDOWN, SDL_SCANCODE_F12, KMOD_NONE, 1), {}},
        // Pause, mute and volume: on press; the volume keys also while held.
        EventCase{"P", Key(SDL_KEYDOWN, SDL_SCANCODE_P), {.togglePause = true}},
        EventCase{"PUp", Key(SDL_KEYUP, SDL_SCANCODE_P), {}},
        EventCase{"PRepeat", Key(SDL_KEYDOWN, SDL_SCANCODE_P, KMOD_NONE, 1), {}},
        EventCase{"Space", Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE), {.togglePause = true}},
        EventCase{"M", Key(SDL_KEYDOWN, SDL_SCANCODE_M), {.toggleMute = true}},
        EventCase{"AzertyM", Typed(SDL_SCANCODE_SEMICOLON, SDLK_m), {.toggleMute = true}},
        EventCase{"Equals", Key(SDL_KEYDOWN, SDL_SCANCODE_EQUALS), {.volumeSteps = 1}},
        EventCase{
            "ShiftEquals", Key(SDL_KEYDOWN, SDL_SCANCODE_EQUALS, KMOD_LSHIFT), {.volumeSteps = 1}},
        EventCase{"GermanPlus", Typed(SDL_SCANCODE_RIGHTBRACKET, SDLK_PLUS), {.volumeSteps = 1}},
        EventCase{"KeypadPlus", Key(SDL_KEYDOWN, SDL_SCANCODE_KP_PLUS), {.volumeSteps = 1}},
        EventCase{
            "PlusHeld", Key(SDL_KEYDOWN, SDL_SCANCODE_KP_PLUS, KMOD_NONE, 1), {.volumeSteps = 1}},
        EventCase{"Minus", Key(SDL_KEYDOWN, SDL_SCANCODE_MINUS), {.volumeSteps = -1}},
        EventCase{"KeypadMinus", Key(SDL_KEYDOWN, SDL_SCANCODE_KP_MINUS), {.volumeSteps = -1}},
        EventCase{"MinusUp", Key(SDL_KEYUP, SDL_SCANCODE_MINUS), {}},
        // Closing the window.
        EventCase{"Close", Window(SDL_WINDOWEVENT_CLOSE), {.stop = true}},
        EventCase{"Quit", Quit(), {.stop = true}},
        EventCase{"Resized", Window(SDL_WINDOWEVENT_SIZE_CHANGED), {.redraw = true}},
        EventCase{"Exposed", Window(SDL_WINDOWEVENT_EXPOSED), {.redraw = true}}),
    [](const ::testing::TestParamInfo<EventCase>& param) { return std::string(param.param.name); });

TEST(WindowEvents, CodesOfSeveralEventsQueueInOrder) {
  WindowActions actions;
  HandleWindowEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_Y), actions);
  HandleWindowEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), actions);
  HandleWindowEvent(Key(SDL_KEYUP, SDL_SCANCODE_Y), actions);
  EXPECT_EQ(actions.keyCodes, (std::vector<uint8_t>{0x15, 0x95}));
  EXPECT_TRUE(actions.stop);
}

TEST(WindowEvents, TwoPressesInOneBatchCancelAndVolumeStepsAddUp) {
  WindowActions actions;
  for (const SDL_Scancode key :
       {SDL_SCANCODE_P, SDL_SCANCODE_SPACE, SDL_SCANCODE_M, SDL_SCANCODE_EQUALS,
        SDL_SCANCODE_KP_PLUS, SDL_SCANCODE_KP_PLUS, SDL_SCANCODE_MINUS}) {
    HandleWindowEvent(Key(SDL_KEYDOWN, key), actions);
  }
  EXPECT_EQ(actions, (WindowActions{.toggleMute = true, .volumeSteps = 2}));
}

}  // namespace
}  // namespace host
