// The AVX-512 form of mode 13h screen writes (vga_chain4_avx512.h). The whole
// body is x86-64 code; on other targets the file compiles to nothing.
#include "pc/vga_chain4_avx512.h"

#if defined(__x86_64__)

#include <immintrin.h>

namespace pc {

bool VgaChain4Avx512Available() {
  static const bool available =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  return available;
}

// Plane p's byte at address a + j (j a multiple of 4) is source byte j + p, so
// each plane takes the source itself, moved on by p bytes, through a mask of
// every fourth byte.
__attribute__((target("avx512f,avx512bw"))) uint32_t VgaChain4BlocksAvx512(uint8_t* const planes[4],
                                                                           uint32_t offset,
                                                                           const uint8_t* source,
                                                                           uint32_t count) {
  constexpr uint32_t kBlock = 64;
  constexpr __mmask64 kEveryFourth = 0x1111111111111111ull;
  uint32_t i = 0;
  // The last plane's load reaches three bytes past its block.
  while (i + kBlock + 3 <= count) {
    const uint32_t a = (offset + i) & 0xFFFFu;
    if (a + kBlock > 0x10000u) break;  // the window wraps inside the block
    for (uint32_t p = 0; p < 4; ++p) {
      _mm512_mask_storeu_epi8(planes[p] + a, kEveryFourth, _mm512_loadu_si512(source + i + p));
    }
    i += kBlock;
  }
  return i;
}

}  // namespace pc

#endif  // defined(__x86_64__)
