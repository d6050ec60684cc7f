// Where the start-up answers come from without a window: a string given on
// the command line, or the terminal.
#pragma once

#include <termios.h>
#include <optional>
#include <string>
#include <string_view>

#include "pc/keyboard.h"

namespace host {

class ScriptedKeys : public pc::KeySource {
 public:
  explicit ScriptedKeys(std::string keys) : keys_(std::move(keys)) {}
  // The first character that has no key on a US keyboard, if any.
  static std::optional<char> FirstUntypeable(const std::string& keys);
  std::optional<uint8_t> NextKey() override;
  // The keys handed out so far, in order.
  [[nodiscard]] std::string_view Typed() const { return std::string_view(keys_).substr(0, next_); }

 private:
  std::string keys_;
  size_t next_ = 0;
};

// Single key presses from a terminal, without echo or line editing.
class TerminalKeys : public pc::KeySource {
 public:
  TerminalKeys();
  ~TerminalKeys() override;
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;
  std::optional<uint8_t> NextKey() override;

 private:
  termios saved_{};
  bool restore_ = false;
};

}  // namespace host
