/*
 * While alive, takes line editing and echo off standard input and makes reads return at once; the
 * saved modes are restored only if the switch took. Key polls up to waitMs, then reads one byte.
 */
#include "app/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

namespace app {

TerminalKeys::TerminalKeys() {
  if (isatty(STDIN_FILENO) == 0 || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  raw_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

TerminalKeys::~TerminalKeys() {
  if (raw_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

std::optional<char> TerminalKeys::Key(int waitMs) {
  if (!raw_) return std::nullopt;
  pollfd in{STDIN_FILENO, POLLIN, 0};
  // A timeout and a poll error, such as a poll broken off by a signal, both give no key.
  if (poll(&in, 1, waitMs) <= 0) return std::nullopt;
  char key = 0;
  if (read(STDIN_FILENO, &key, 1) != 1) return std::nullopt;
  return key;
}

}  // namespace app
