// The vibrato's wave: half a sine period in 32 steps, scaled to 255.
#pragma once

#include <array>
#include <cstdint>

namespace velmora {

// Entry i = round(255 * sin(pi * i / 32)).
inline constexpr std::array<uint8_t, 32> VibratoTable = {
    0,   25,  50,  74,  98,  120, 142, 162, 180, 197, 212, 225, 236, 244, 250, 254,
    255, 254, 250, 244, 236, 225, 212, 197, 180, 162, 142, 120, 98,  74,  50,  25,
};

}  // namespace velmora
