#include "host/window_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

SDL_Event Key(Uint32 type, SDL_Scancode code, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.type = type;
  e.key.keysym.scancode = code;
  e.key.keysym.mod = mod;
  e.key.repeat = repeat;
  return e;
}

SDL_Event Window(SDL_WindowEventID what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

struct EventCase {
  const char* name;
  SDL_Event event;
  std::vector<uint8_t> codes;
  bool stop, fullscreen, screenshot, redraw;
};

class WindowEventTest : public ::testing::TestWithParam<EventCase> {};

TEST_P(WindowEventTest, TurnsIntoPortCodesOrTheWindowsOwnCommands) {
  const EventCase& c = GetParam();
  WindowActions actions;
  HandleWindowEvent(c.event, actions);
  EXPECT_EQ(actions.keyCodes, c.codes);
  EXPECT_EQ(actions.stop, c.stop);
  EXPECT_EQ(actions.toggleFullscreen, c.fullscreen);
  EXPECT_EQ(actions.screenshot, c.screenshot);
  EXPECT_EQ(actions.redraw, c.redraw);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowEventTest,
    ::testing::Values(
        // Keys of the questions: make on press, make | 80h on release.
        EventCase{"YDown", Key(SDL_KEYDOWN, SDL_SCANCODE_Y), {0x15}, false, false, false, false},
        EventCase{"YUp", Key(SDL_KEYUP, SDL_SCANCODE_Y), {0x95}, false, false, false, false},
        EventCase{"NDown", Key(SDL_KEYDOWN, SDL_SCANCODE_N), {0x31}, false, false, false, false},
        EventCase{
            "Digit8Down", Key(SDL_KEYDOWN, SDL_SCANCODE_8), {0x09}, false, false, false, false},
        EventCase{"ShiftHeldY",
                  Key(SDL_KEYDOWN, SDL_SCANCODE_Y, KMOD_LSHIFT),
                  {0x15},
                  false,
                  false,
                  false,
                  false},
        // Held down: the typematic repeats the make code.
        EventCase{"Repeat",
                  Key(SDL_KEYDOWN, SDL_SCANCODE_1, KMOD_NONE, 1),
                  {0x02},
                  false,
                  false,
                  false,
                  false},
        EventCase{
            "EnterDown", Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN), {0x1C}, false, false, false, false},
        // Keys of the extended block come after an E0h prefix.
        EventCase{
            "UpDown", Key(SDL_KEYDOWN, SDL_SCANCODE_UP), {0xE0, 0x48}, false, false, false, false},
        EventCase{
            "UpUp", Key(SDL_KEYUP, SDL_SCANCODE_UP), {0xE0, 0xC8}, false, false, false, false},
        EventCase{
            "NoSuchKey", Key(SDL_KEYDOWN, SDL_SCANCODE_AUDIOPLAY), {}, false, false, false, false},
        // The window's own keys do not reach the PC.
        EventCase{"Escape", Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), {}, true, false, false, false},
        EventCase{"EscapeUp", Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE), {}, false, false, false, false},
        EventCase{"F11", Key(SDL_KEYDOWN, SDL_SCANCODE_F11), {}, false, true, false, false},
        EventCase{"F11Repeat",
                  Key(SDL_KEYDOWN, SDL_SCANCODE_F11, KMOD_NONE, 1),
                  {},
                  false,
                  false,
                  false,
                  false},
        EventCase{"AltEnter",
                  Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT),
                  {},
                  false,
                  true,
                  false,
                  false},
        EventCase{"F12", Key(SDL_KEYDOWN, SDL_SCANCODE_F12), {}, false, false, true, false},
        // Closing the window.
        EventCase{"Close", Window(SDL_WINDOWEVENT_CLOSE), {}, true, false, false, false},
        EventCase{"Quit",
                  [] {
                    SDL_Event e{};
                    e.type = SDL_QUIT;
                    return e;
                  }(),
                  {},
                  true,
                  false,
                  false,
                  false},
        EventCase{"Resized", Window(SDL_WINDOWEVENT_SIZE_CHANGED), {}, false, false, false, true},
        EventCase{"Exposed", Window(SDL_WINDOWEVENT_EXPOSED), {}, false, false, false, true}),
    [](const ::testing::TestParamInfo<EventCase>& param) { return std::string(param.param.name); });

TEST(WindowEvents, CodesOfSeveralEventsQueueInOrder) {
  WindowActions actions;
  HandleWindowEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_Y), actions);
  HandleWindowEvent(Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), actions);
  HandleWindowEvent(Key(SDL_KEYUP, SDL_SCANCODE_Y), actions);
  EXPECT_EQ(actions.keyCodes, (std::vector<uint8_t>{0x15, 0x95}));
  EXPECT_TRUE(actions.stop);
}

}  // namespace
}  // namespace host
