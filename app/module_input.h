// velmora-mod's module file at the edge: read (no more than its header
// promises), recognised, refused in one line when it is not a module the
// player can play, and laid out for the player.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "music/module_signature.h"

namespace app {

struct ModuleInput {
  velmora::ModuleFormat format;
  std::vector<uint8_t> bytes;  // in the player's layout (31 samples, a signature)
};

// The module, or the line saying why it cannot be played ("FILE: ...").
// `channels` is --channels: the count for a signature that gives none.
std::variant<ModuleInput, std::string> ReadModule(const std::string& path,
                                                  std::optional<uint16_t> channels);

}  // namespace app
