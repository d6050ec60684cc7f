// velmora-mod --info: what a module holds, in lines a user reads and a
// script can pick apart ("name  value"): title, format, channels, song
// length, patterns, the samples with their names, and how long it plays.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "music/module_signature.h"

namespace app {

// `module` is in the player's layout and has passed the module check;
// `songMs` is how long it plays once through (0: it does not wrap within an hour).
void PrintModuleInfo(std::FILE* out, const velmora::ModuleFormat& format,
                     std::span<const uint8_t> module, uint32_t songMs);

}  // namespace app
