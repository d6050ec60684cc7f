// Which instruction sets the wide loops may use. The wide loops (mixer, mode
// 13h screen writes) are written once with Google Highway and dispatched at
// run time to the best target this CPU offers; VELMORA_CPU in the environment
// caps that choice, read once, on the first wide call or at a program's start.
// Without Highway (a build with VELMORA_SIMD off, the WebAssembly build) every
// loop runs frame by frame.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// The caps, lowest first. kBest lets the dispatch take anything the CPU has;
// on ARM the x86 names leave NEON in place, and only kScalar turns it off.
enum class SimdCap { kScalar, kSse4, kAvx2, kAvx512, kBest };

// "scalar", "sse4", "avx2", "avx512" (and "best" for kBest).
std::string_view SimdCapName(SimdCap cap);

// The value of VELMORA_CPU as a cap; nothing for an unknown word.
std::optional<SimdCap> ParseSimdCap(std::string_view word);

// Reads VELMORA_CPU (unset or empty is kBest) and applies it. Returns an
// error line for an unknown value, the cap staying kBest. Programs call this
// at start-up; the first wide call does it otherwise.
std::string ApplySimdCapFromEnvironment();

// Caps the dispatch from now on (tests and benchmarks try each in turn).
void SetSimdCap(SimdCap cap);
SimdCap CurrentSimdCap();

// Whether the wide forms run at all under the current cap on this CPU.
bool SimdWide();

// The target the dispatch takes under the current cap: "scalar" (frame by
// frame), or Highway's name for it ("SSE4", "AVX2", "AVX3", "NEON", ...).
std::string SimdTargetName();

// The caps that give this CPU a target of its own, lowest first: kScalar
// always, then each x86 cap whose instructions the CPU has (on ARM or
// WebAssembly with Highway, kBest for the one wide target).
std::vector<SimdCap> DistinctSimdCaps();

}  // namespace pc
