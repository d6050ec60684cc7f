// Mode 13h screen writes a vector at a time, the same bytes as VgaScreenWrite's
// four-at-a-time loop: written once with Google Highway (vga_chain4.cpp),
// chosen at run time (pc/simd_choice.h).
#pragma once

#include <cstdint>

namespace pc {

// Chain-4 with every plane enabled, from a doubleword boundary: stores whole
// vectors' worth of bytes that neither wrap the window nor read past the
// source's end, and returns how many bytes it wrote (0 where the wide forms
// do not run).
uint32_t VgaChain4Blocks(uint8_t* const planes[4], uint32_t offset, const uint8_t* source,
                         uint32_t count);

}  // namespace pc
