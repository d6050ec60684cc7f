// The demo's settings: where the music lies in the asset file and how the
// player plays it. Every reader of these takes them from here; the asset
// file's name and items are services/asset_items.h's, since the scenes read
// them too.
#pragma once

#include <cstdint>

#include "services/asset_items.h"

namespace velmora {

inline constexpr uint32_t kModuleOffset = AssetNamed("module").offset;
inline constexpr uint16_t kDemoChannels = 14;      // the module's channels
inline constexpr uint16_t kDemoMasterVolume = 45;  // the player's master volume

}  // namespace velmora
