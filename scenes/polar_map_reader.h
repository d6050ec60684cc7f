// The PolarMap that scenes two and five share: for each of the 64,000 screen
// pixels, in screen order, an angle byte u and a radius byte v about the
// screen centre (160, 100).
#pragma once

#include <cstdint>

#include "scenes/scene_context.h"

namespace velmora {

inline constexpr uint32_t kPolarMapBytes = 128'000;

// Reads the map's 128,000 bytes from the asset file into `map`.
void ReadPolarMap(SceneContext& context, uint8_t* map);

inline uint8_t PolarAngle(const uint8_t* map, uint32_t pixel) { return map[2 * pixel]; }
inline uint8_t PolarRadius(const uint8_t* map, uint32_t pixel) { return map[2 * pixel + 1]; }

}  // namespace velmora
