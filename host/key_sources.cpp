#include "host/key_sources.h"

#include <unistd.h>

#include "pc/scan_codes.h"

namespace host {

std::optional<char> ScriptedKeys::FirstUntypeable(const std::string& keys) {
  for (const char c : keys) {
    if (!pc::MakeCodeFor(c)) return c;
  }
  return std::nullopt;
}

std::optional<uint8_t> ScriptedKeys::NextKey() {
  while (next_ < keys_.size()) {
    if (const auto code = pc::MakeCodeFor(keys_[next_++])) return code;
  }
  return std::nullopt;
}

TerminalKeys::TerminalKeys() {
  if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);  // Ctrl+C still interrupts
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  restore_ = tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
}

TerminalKeys::~TerminalKeys() {
  if (restore_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
}

std::optional<uint8_t> TerminalKeys::NextKey() {
  for (;;) {
    char c = 0;
    if (read(STDIN_FILENO, &c, 1) != 1) return std::nullopt;
    if (const auto code = pc::MakeCodeFor(c)) return code;
  }
}

}  // namespace host
