// How a scene reads its assets: one open of the asset file, a seek to the
// item's absolute offset, one or more reads in a row, a close. Results are
// not tested: a failed read leaves the buffer as it was.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "scenes/scene_context.h"
#include "services/asset_items.h"

namespace velmora {

struct AssetRead {
  uint8_t* destination;
  uint32_t count;
};

// Opens, seeks to `offset`, makes the reads in order, closes.
void LoadAsset(SceneContext& context, uint32_t offset, std::initializer_list<AssetRead> reads);

// The arena memory at a linear address, as a pointer.
inline uint8_t* ArenaBytes(SceneContext& context, uint32_t address) {
  return context.machine.Linear(address);
}

// ArenaAlloc whose result is used as it comes, as the scenes do: on failure
// the address stays 0.
uint32_t SceneAlloc(SceneContext& context, uint32_t size);

}  // namespace velmora
