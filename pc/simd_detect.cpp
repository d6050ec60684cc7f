// The CPU check behind the wide loops' dispatch, made as Highway's runtime
// check makes it: a target counts when CPUID shows every instruction set its
// code is compiled for and the operating system saves the registers it uses.
// Done here rather than through libhwy's shared library, which calibrates a
// timer while it loads: some 4 ms of every run, a tenth of rendering a song.
#include "pc/simd_detect.h"

#if VELMORA_SIMD
// clang-format off
#include "pc/simd_highway.h"
#include <hwy/targets.h>
// clang-format on

#if HWY_ARCH_X86
#include <cpuid.h>
#elif HWY_ARCH_ARM_A64 && defined(__linux__)
#include <sys/auxv.h>
#endif

namespace pc {
namespace {

#if HWY_ARCH_X86
// One bit per instruction set the targets need, gathered from CPUID.
enum Feature : uint32_t {
  kSse2 = 1u << 0,
  kSse3 = 1u << 1,
  kSsse3 = 1u << 2,
  kSse41 = 1u << 3,
  kSse42 = 1u << 4,
  kClmul = 1u << 5,
  kAes = 1u << 6,
  kAvx = 1u << 7,
  kAvx2 = 1u << 8,
  kBmi = 1u << 9,
  kBmi2 = 1u << 10,
  kFma = 1u << 11,
  kF16c = 1u << 12,
  kLzcnt = 1u << 13,
  kAvx512F = 1u << 14,
  kAvx512Vl = 1u << 15,
  kAvx512Dq = 1u << 16,
  kAvx512Bw = 1u << 17,
  kAvx512Cd = 1u << 18,
  kVnni = 1u << 19,
  kVpclmulqdq = 1u << 20,
  kVbmi = 1u << 21,
  kVbmi2 = 1u << 22,
  kVaes = 1u << 23,
  kPopcntdq = 1u << 24,
  kBitalg = 1u << 25,
  kGfni = 1u << 26,
};

constexpr uint32_t kSse4Set = kSse2 | kSse3 | kSsse3 | kSse41 | kSse42 | kClmul | kAes;
constexpr uint32_t kAvx2Set = kSse4Set | kAvx | kAvx2 | kBmi | kBmi2 | kFma | kF16c | kLzcnt;
constexpr uint32_t kAvx3Set = kAvx2Set | kAvx512F | kAvx512Vl | kAvx512Dq | kAvx512Bw | kAvx512Cd;
constexpr uint32_t kAvx3DlSet =
    kAvx3Set | kVnni | kVpclmulqdq | kVbmi | kVbmi2 | kVaes | kPopcntdq | kBitalg | kGfni;

struct Registers {
  uint32_t a = 0, b = 0, c = 0, d = 0;
};

// The leaves the check reads, each asked for once: under a hypervisor every
// CPUID instruction exits to it, several microseconds each.
struct Leaves {
  Registers one;       // leaf 1
  Registers seven;     // leaf 7, subleaf 0
  Registers extended;  // leaf 80000001h
};

Leaves ReadLeaves() {
  Leaves l;
  // GCC's cpuid.h returns this unsigned, clang's as int.
  const auto basic = static_cast<uint32_t>(__get_cpuid_max(0, nullptr));
  if (basic >= 1) __cpuid_count(1, 0, l.one.a, l.one.b, l.one.c, l.one.d);
  if (basic >= 7) __cpuid_count(7, 0, l.seven.a, l.seven.b, l.seven.c, l.seven.d);
  if (static_cast<uint32_t>(__get_cpuid_max(0x80000000u, nullptr)) >= 0x80000001u) {
    __cpuid_count(0x80000001u, 0, l.extended.a, l.extended.b, l.extended.c, l.extended.d);
  }
  return l;
}

uint32_t If(uint32_t word, int bit, uint32_t feature) {
  return ((word >> bit) & 1u) != 0 ? feature : 0;
}

uint32_t CpuFeatures(const Leaves& leaves) {
  const Registers& one = leaves.one;
  const Registers& seven = leaves.seven;
  const Registers& extended = leaves.extended;
  return If(one.d, 26, kSse2) | If(one.c, 0, kSse3) | If(one.c, 9, kSsse3) | If(one.c, 19, kSse41) |
         If(one.c, 20, kSse42) | If(one.c, 1, kClmul) | If(one.c, 25, kAes) | If(one.c, 28, kAvx) |
         If(one.c, 12, kFma) | If(one.c, 29, kF16c) | If(extended.c, 5, kLzcnt) |
         If(seven.b, 3, kBmi) | If(seven.b, 5, kAvx2) | If(seven.b, 8, kBmi2) |
         If(seven.b, 16, kAvx512F) | If(seven.b, 17, kAvx512Dq) | If(seven.b, 28, kAvx512Cd) |
         If(seven.b, 30, kAvx512Bw) | If(seven.b, 31, kAvx512Vl) | If(seven.c, 1, kVbmi) |
         If(seven.c, 6, kVbmi2) | If(seven.c, 8, kGfni) | If(seven.c, 9, kVaes) |
         If(seven.c, 10, kVpclmulqdq) | If(seven.c, 11, kVnni) | If(seven.c, 12, kBitalg) |
         If(seven.c, 14, kPopcntdq);
}

// The register state the operating system saves across task switches (XCR0),
// or 0 where it does not say (no OSXSAVE): then no AVX target counts.
uint64_t SavedRegisterState(const Leaves& leaves) {
  if (((leaves.one.c >> 27) & 1u) == 0) return 0;
  uint32_t low = 0;
  uint32_t high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return (uint64_t{high} << 32) | low;
}

int64_t CpuTargets() {
  const Leaves leaves = ReadLeaves();
  const uint32_t features = CpuFeatures(leaves);
  const uint64_t saved = SavedRegisterState(leaves);
  constexpr uint64_t kVectorState = 0x6;   // XMM and YMM
  constexpr uint64_t kAvx512State = 0xE0;  // opmask and the ZMM halves
  const bool avxSaved = (saved & kVectorState) == kVectorState;
  const bool avx512Saved = avxSaved && (saved & kAvx512State) == kAvx512State;
  const auto has = [features](uint32_t set) { return (features & set) == set; };
  int64_t targets = 0;
  if (has(kSse4Set)) targets |= HWY_SSE4;
  if (avxSaved && has(kAvx2Set)) targets |= HWY_AVX2;
  if (avx512Saved && has(kAvx3Set)) targets |= HWY_AVX3;
  if (avx512Saved && has(kAvx3DlSet)) targets |= HWY_AVX3_DL;
  return targets;
}
#elif HWY_ARCH_ARM_A64 && defined(__linux__)
// Highway's NEON target on 64-bit ARM is compiled with the AES instructions.
int64_t CpuTargets() { return (getauxval(AT_HWCAP) & HWCAP_AES) != 0 ? HWY_NEON : 0; }
#else
// Elsewhere only what the compiler was told the CPU has.
int64_t CpuTargets() { return HWY_STATIC_TARGET; }
#endif

}  // namespace

int64_t DetectSimdTargets() {
  static const int64_t targets = CpuTargets() | HWY_EMU128 | HWY_SCALAR;
  return targets;
}

}  // namespace pc

#else
namespace pc {
int64_t DetectSimdTargets() { return 0; }
}  // namespace pc
#endif
