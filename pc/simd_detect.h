// The Highway targets this CPU can run, found once. The wide loops' dispatch
// (simd_choice.cpp) chooses among them.
#pragma once

#include <cstdint>

namespace pc {

// Highway's target bits (HWY_AVX2, HWY_NEON, ...) for the targets whose whole
// instruction set this CPU and its operating system offer; always including
// the frame-by-frame fallbacks (HWY_EMU128, HWY_SCALAR).
int64_t DetectSimdTargets();

}  // namespace pc
