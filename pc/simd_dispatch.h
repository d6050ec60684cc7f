// The wide loops' run-time dispatch: Highway's table of a function's forms,
// one per compiled target, indexed by the target simd_choice.cpp chose for
// this CPU under VELMORA_CPU; with no wide target (the scalar cap, or a CPU
// without one) the last entry, whose forms run frame by frame, so that a call
// site needs no check of its own. Include after hwy/highway.h, under
// `#if VELMORA_SIMD`, where HWY_ONCE holds.
//
// HWY_EXPORT's table would also work, but its first entry and
// HWY_DYNAMIC_DISPATCH ask libhwy's shared library for the CPU's targets,
// and loading that library costs every run a timer calibration (see
// simd_detect.cpp); this table is built from Highway's own per-target
// lists and needs no library.
#pragma once

#if VELMORA_SIMD
#include <hwy/targets.h>

namespace pc {

// The dispatch's choice, kept up to date with the cap (simd_choice.cpp).
const hwy::ChosenTarget& SimdChosenTarget();

}  // namespace pc

// The table: first the static target (what an unchosen index would take),
// then Highway's list of the dynamic targets, then the frame-by-frame fallback.
#define VELMORA_EXPORT(FUNC)                                   \
  HWY_MAYBE_UNUSED static decltype(&HWY_STATIC_DISPATCH(FUNC)) \
      const FUNC##Forms[HWY_MAX_DYNAMIC_TARGETS + 2] = {       \
          &HWY_STATIC_DISPATCH(FUNC), HWY_CHOOSE_TARGET_LIST(FUNC), HWY_CHOOSE_FALLBACK(FUNC)}

#define VELMORA_DISPATCH(FUNC) (*(FUNC##Forms[::pc::SimdChosenTarget().GetIndex()]))

#endif  // VELMORA_SIMD
