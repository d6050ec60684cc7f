// The demo's settings: its asset file, where the music lies in it, and how
// the player plays it. Every reader of these takes them from here.
#pragma once

#include <cstdint>

#include "services/asset_items.h"

namespace velmora {

inline constexpr const char* kAssetFileName = "velmora.exe";
inline constexpr uint32_t kModuleOffset = AssetItemNamed("module").offset;
inline constexpr uint16_t kDemoChannels = 14;      // the module's channels
inline constexpr uint16_t kDemoMasterVolume = 45;  // the player's master volume

}  // namespace velmora
