// LoadModule (declared in music/player.h) reads the module from the asset
// file through DOS, keeps its song and patterns and sends its samples to the
// card. This header adds what a caller needs to report a refusal.
#pragma once

#include <string>

#include "music/module_check.h"
#include "music/player.h"

namespace velmora {

// The one-line message for a module LoadModule refused or could not read:
// "FILE: offset N: problem". Empty when the last load succeeded.
std::string LoadProblemLine(const PlayerState& player, const std::string& file,
                            uint32_t moduleOffset);

}  // namespace velmora
