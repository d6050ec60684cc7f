// Single key presses from the terminal while a song plays live (Space
// pauses, q quits): the terminal loses its line editing and echo while the
// guard lives and gets its modes back when it ends, on every way out of the
// run: the song's end, q, and Ctrl+C or SIGTERM, whose handlers only note the
// signal so that the run ends through the same path. Signals stay on.
#pragma once

#include <termios.h>

#include <optional>

namespace app {

class TerminalKeys {
 public:
  // Does nothing when standard input is not a terminal.
  TerminalKeys();
  ~TerminalKeys();
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;

  // A key pressed since the last call, waiting for one up to `waitMs`.
  std::optional<char> Key(int waitMs = 0);

 private:
  termios saved_{};
  bool raw_ = false;
};

}  // namespace app
