// Runs a test body once under each VELMORA_CPU cap that gives this CPU a
// target of its own (scalar first), naming the cap in any failure.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pc/simd_choice.h"

namespace pc {

template <class Body>
void ForEachSimdCap(Body body) {
  const SimdCap before = CurrentSimdCap();
  for (const SimdCap cap : DistinctSimdCaps()) {
    SetSimdCap(cap);
    SCOPED_TRACE("VELMORA_CPU=" + std::string(SimdCapName(cap)) + " (" + SimdTargetName() + ")");
    body();
    if (::testing::Test::HasFatalFailure()) break;
  }
  SetSimdCap(before);
}

}  // namespace pc
