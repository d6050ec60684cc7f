// The swing of scene four's object in depth: a sine of 700 units whose
// period is 255 entries, read every fourth entry.
#pragma once

#include <array>
#include <cstdint>

namespace velmora {

// floor(700 sin(2 pi i / 255)) for i = 0 to 255.
extern const std::array<int16_t, 256> PulseWave;

inline constexpr int16_t kSwingCentre = 2'100;

// The swing distance for a swing phase: 2,100 + PulseWave[w], with
// w = ((phase >> 4) AND 504) / 2, a multiple of 4.
int16_t SwingDistance(int32_t swingPhase);

}  // namespace velmora
