// The keyboard controller's data port (60h): it holds the last scan code, make
// or break, that a key press or release left there.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "pc/clock.h"

namespace pc {

// Where key presses come from: a script (--answers), a terminal, a window.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // The next key to press, as a make code. May block (a terminal waits for
  // the user). Nothing when the source has no more keys.
  virtual std::optional<uint8_t> NextKey() = 0;
};

struct KeyEvent {
  Ticks at;
  uint8_t code;
};

struct Keyboard {
  uint8_t data = 0;
  std::deque<KeyEvent> scheduled;  // press and release of the key being typed
  KeySource* source = nullptr;     // pulled when the program polls and nothing is scheduled
  bool sourceEmpty = false;
  bool firstKeyTaken = false;
  // Codes of keys the source typed ahead: each reaches the port at the next
  // poll, with no time passing, so a script's answers take the same emulated
  // time however many keys they hold.
  std::deque<uint8_t> typedAhead;
  bool unread = false;            // a code came that the program has not read yet
  std::optional<Ticks> lastRead;  // when the program last read the port
};

// How long the question is on screen before the first key of a source comes.
inline constexpr Ticks kKeyHoldTicks = kPitHz / 10;
// Live key events (a window) that come closer together than this are spread
// out to it, so that a quick tap still leaves its make code in the port long
// enough for a polling loop to see it.
inline constexpr Ticks kLiveKeyGapTicks = kPitHz / 50;

// A loop polling 60h waits at time now. Returns true when a typed-ahead code
// reached the port (no time needs to pass). Otherwise time must run to the
// next scheduled event: the first key of a source comes kKeyHoldTicks after
// the program first waits for it, so the question is on screen for a while.
bool KeyboardWait(Keyboard& kb, Ticks now);
// True when nothing more can ever reach the port from the source.
bool KeyboardExhausted(const Keyboard& kb);
// Time of the next scheduled key event, if any. Inline: asked at every event.
inline std::optional<Ticks> KeyboardNextEvent(const Keyboard& kb) {
  if (kb.scheduled.empty()) return std::nullopt;
  return kb.scheduled.front().at;
}
// Applies every key event due at or before now.
void KeyboardAdvance(Keyboard& kb, Ticks now);
// The program read port 60h at time now.
void KeyboardRead(Keyboard& kb, Ticks now);
// How far emulated time may run towards `target` in one go on the real clock,
// where the program can fall behind by more than a key is held: while the
// program polls the port, a code it has not read yet holds back the next
// one, and each key event ends the run, so that every code is read once.
Ticks KeyboardStopPoint(const Keyboard& kb, Ticks now, Ticks target);
// A live make or break code that happened at `now`: it lands at `now`, or
// kLiveKeyGapTicks after the last event on its way, whichever is later.
void KeyboardPress(Keyboard& kb, Ticks now, uint8_t code);

}  // namespace pc
