#include "pc/simd_choice.h"

#include <cstdint>
#include <cstdlib>

#include "pc/simd_detect.h"

#if VELMORA_SIMD
// The targets chosen before Highway's headers.
// clang-format off
#include "pc/simd_highway.h"
#include <hwy/targets.h>
#include "pc/simd_dispatch.h"
// clang-format on
#endif

namespace pc {
namespace {

struct SimdState {
  bool applied = false;  // the environment read, or a cap set
  SimdCap cap = SimdCap::kBest;
  bool wide = false;
#if VELMORA_SIMD
  hwy::ChosenTarget chosen;  // the wide loops' table index (simd_dispatch.h)
#endif
};

SimdState& State() {
  static SimdState state;
  return state;
}

#if VELMORA_SIMD
// Highway's targets above each cap, which the cap turns off.
int64_t TargetsAbove(SimdCap cap) {
#if HWY_ARCH_X86
  switch (cap) {
    case SimdCap::kSse4: return HWY_AVX2 | HWY_AVX3 | HWY_AVX3_DL;
    case SimdCap::kAvx2: return HWY_AVX3 | HWY_AVX3_DL;
    default: return 0;
  }
#else
  (void)cap;
  return 0;
#endif
}

// The targets the dispatch may take under the cap.
int64_t AllowedTargets(SimdCap cap) {
  return DetectSimdTargets() & HWY_TARGETS & ~TargetsAbove(cap);
}

// The best target the dispatch takes: Highway numbers better targets lower.
int64_t BestTarget() {
  const int64_t targets = AllowedTargets(State().cap);
  return targets & -targets;
}

bool WideTarget(int64_t target) { return target != 0 && (target & (HWY_EMU128 | HWY_SCALAR)) == 0; }
#endif

void Apply(SimdCap cap) {
  SimdState& state = State();
  state.applied = true;
  state.cap = cap;
#if VELMORA_SIMD
  state.wide = cap != SimdCap::kScalar && WideTarget(BestTarget());
  // Without a wide target the tables' last entry, the frame-by-frame forms.
  state.chosen.Update(state.wide ? AllowedTargets(cap) : 0);
#else
  state.wide = false;
#endif
}

}  // namespace

std::string_view SimdCapName(SimdCap cap) {
  switch (cap) {
    case SimdCap::kScalar: return "scalar";
    case SimdCap::kSse4: return "sse4";
    case SimdCap::kAvx2: return "avx2";
    case SimdCap::kAvx512: return "avx512";
    case SimdCap::kBest: return "best";
  }
  return "best";
}

std::optional<SimdCap> ParseSimdCap(std::string_view word) {
  for (const SimdCap cap :
       {SimdCap::kScalar, SimdCap::kSse4, SimdCap::kAvx2, SimdCap::kAvx512, SimdCap::kBest}) {
    if (word == SimdCapName(cap)) return cap;
  }
  return std::nullopt;
}

std::string ApplySimdCapFromEnvironment() {
  const char* value = std::getenv("VELMORA_CPU");
  if (value == nullptr || *value == '\0') {
    Apply(SimdCap::kBest);
    return {};
  }
  const std::optional<SimdCap> cap = ParseSimdCap(value);
  Apply(cap.value_or(SimdCap::kBest));
  if (cap) return {};
  return std::string("VELMORA_CPU: unknown value '") + value +
         "' (scalar, sse4, avx2, avx512 or best)";
}

void SetSimdCap(SimdCap cap) { Apply(cap); }

#if VELMORA_SIMD
const hwy::ChosenTarget& SimdChosenTarget() {
  if (!State().applied) ApplySimdCapFromEnvironment();
  return State().chosen;
}
#endif

SimdCap CurrentSimdCap() {
  if (!State().applied) ApplySimdCapFromEnvironment();
  return State().cap;
}

bool SimdWide() {
  const SimdState& state = State();
  if (!state.applied) ApplySimdCapFromEnvironment();
  return state.wide;
}

std::string SimdTargetName() {
  if (!SimdWide()) return "scalar";
#if VELMORA_SIMD
  return hwy::TargetName(BestTarget());
#else
  return "scalar";
#endif
}

std::vector<SimdCap> DistinctSimdCaps() {
  const SimdCap before = CurrentSimdCap();
  std::vector<SimdCap> caps = {SimdCap::kScalar};
  std::string last = "scalar";
  for (const SimdCap cap : {SimdCap::kSse4, SimdCap::kAvx2, SimdCap::kAvx512, SimdCap::kBest}) {
    Apply(cap);
    const std::string name = SimdTargetName();
    if (name != last) {
      // On x86 the best is the AVX-512 cap's; elsewhere the one wide target.
      caps.push_back(cap);
      last = name;
    }
  }
  Apply(before);
  return caps;
}

}  // namespace pc
