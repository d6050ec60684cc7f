// The wide mode 13h screen writes (vga_chain4.h), compiled for each target
// through hwy/foreach_target.h.
#include "pc/vga_chain4.h"

#include "pc/simd_choice.h"

#if VELMORA_SIMD
#include "pc/simd_highway.h"
// The targets chosen before Highway's headers; foreach_target.h before highway.h.
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "pc/vga_chain4.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>
// clang-format on

HWY_BEFORE_NAMESPACE();
namespace pc {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_EMU128 || HWY_TARGET == HWY_SCALAR
uint32_t Chain4BlocksWide(uint8_t* const[4], uint32_t, const uint8_t*, uint32_t) { return 0; }
#else
// Plane p's byte at address a + j (j a multiple of 4) is source byte j + p, so
// each plane takes the source itself, moved on by p bytes, through a mask of
// every fourth byte. The blend is done in registers and stored whole: where a
// target has no byte-masked store (AVX2, SSE4, NEON), Highway's BlendedStore
// stores byte by byte, slower than the four-at-a-time loop. Nothing else
// writes the planes meanwhile, so reading and rewriting the other bytes is safe.
uint32_t Chain4BlocksWide(uint8_t* const planes[4], uint32_t offset, const uint8_t* source,
                          uint32_t count) {
  const hn::ScalableTag<uint8_t> d8;
  const uint32_t block = static_cast<uint32_t>(hn::Lanes(d8));
  const auto everyFourth = hn::Eq(hn::And(hn::Iota(d8, 0), hn::Set(d8, 3)), hn::Zero(d8));
  uint32_t i = 0;
  // The last plane's load reaches three bytes past its block.
  while (i + block + 3 <= count) {
    const uint32_t a = (offset + i) & 0xFFFFu;
    if (a + block > 0x10000u) break;  // the window wraps inside the block
    for (uint32_t p = 0; p < 4; ++p) {
      uint8_t* const at = planes[p] + a;
      hn::StoreU(hn::IfThenElse(everyFourth, hn::LoadU(d8, source + i + p), hn::LoadU(d8, at)), d8,
                 at);
    }
    i += block;
  }
  return i;
}
#endif

}  // namespace HWY_NAMESPACE
}  // namespace pc
HWY_AFTER_NAMESPACE();
#endif  // VELMORA_SIMD

#if !VELMORA_SIMD || HWY_ONCE
#if VELMORA_SIMD
#include "pc/simd_dispatch.h"
#endif

namespace pc {

#if VELMORA_SIMD
VELMORA_EXPORT(Chain4BlocksWide);
#endif

uint32_t VgaChain4Blocks(uint8_t* const planes[4], uint32_t offset, const uint8_t* source,
                         uint32_t count) {
#if VELMORA_SIMD
  return VELMORA_DISPATCH(Chain4BlocksWide)(planes, offset, source, count);
#else
  (void)planes, (void)offset, (void)source, (void)count;
#endif
  return 0;
}

}  // namespace pc
#endif
