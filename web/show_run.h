// The demo on a wired PC, to its end or a halt, for both web entries (node
// and the page): the same steps as the native program's run, without its
// recordings' options.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "pc/keyboard.h"
#include "pc/pc.h"

namespace web {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitTimeLimit = 3;

// The card's rate with the demo's voices (34,300 Hz).
uint32_t CardRateHz();

// Start-up answers typed from a string: each character's key, in order.
class ScriptedKeys final : public pc::KeySource {
 public:
  explicit ScriptedKeys(std::string keys) : keys_(std::move(keys)) {}
  std::optional<uint8_t> NextKey() override;

 private:
  std::string keys_;
  size_t next_ = 0;
};

// Runs the demo; returns the exit status with the machine restored and its
// sound rendered to the end. `say` gets each one-line message for stderr.
int RunShow(pc::Pc& machine, const std::function<void(const std::string&)>& say);

}  // namespace web
