// Mode 13h screen writes 64 bytes at a time with AVX-512, the same bytes as
// VgaScreenWrite's four-at-a-time loop. x86-64 code: the build compiles
// vga_chain4_avx512.cpp for that target only, and callers reach these under
// `#if defined(__x86_64__)`.
#pragma once

#include <cstdint>

namespace pc {

// Whether this CPU has the instructions.
bool VgaChain4Avx512Available();

// Chain-4 with every plane enabled, from a doubleword boundary: stores whole
// 64-byte blocks that neither wrap the window nor read past the source's end,
// and returns how many bytes it wrote. Only where VgaChain4Avx512Available().
uint32_t VgaChain4BlocksAvx512(uint8_t* const planes[4], uint32_t offset, const uint8_t* source,
                               uint32_t count);

}  // namespace pc
