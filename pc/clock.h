// Emulated time, counted in input ticks of the PC's interval timer.
#pragma once

#include <cstdint>

namespace pc {

using Ticks = uint64_t;

inline constexpr uint64_t kPitHz = 1193182;

inline constexpr uint64_t TicksToMicros(Ticks t) { return t * 1000000u / kPitHz; }
inline constexpr Ticks MicrosToTicks(uint64_t us) { return us * kPitHz / 1000000u; }

}  // namespace pc
