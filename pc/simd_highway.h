// Highway as the wide loops use it: the targets they are built for. Include
// this instead of hwy/ headers, and only under `#if VELMORA_SIMD` (the build
// defines it where libhwy-dev is found). The loops assume fixed-size vectors
// of whole 128-bit blocks: x86's SSE4, AVX2 and AVX-512 (two kinds), ARM's NEON and
// WebAssembly's SIMD128. SSSE3 has no cap of its own (VELMORA_CPU), and the
// scalable ARM and RISC-V vectors are left out.
#pragma once

// AVX3_DL (AVX-512 with VBMI and the rest of Ice Lake's set) for the mixer's
// byte permute across a whole vector, which Highway's portable lookups lack.
#if !defined(HWY_WANT_AVX3_DL)
#define HWY_WANT_AVX3_DL
#endif
#if !defined(HWY_DISABLED_TARGETS)
#define HWY_DISABLED_TARGETS \
  (HWY_SSSE3 | HWY_SVE | HWY_SVE2 | HWY_SVE_256 | HWY_SVE2_128 | HWY_RVV | HWY_WASM_EMU256)
#endif
