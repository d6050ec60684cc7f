// The five scenes in the order the demo shows them.
#pragma once

#include <array>

#include "scenes/embossed_relief.h"
#include "scenes/polar_flows.h"
#include "scenes/polar_whirl.h"
#include "scenes/pulsing_object.h"
#include "scenes/scene_context.h"
#include "scenes/water_ripples.h"

namespace velmora {

inline constexpr std::array<SceneRoutine, 5> kSceneList = {EmbossedRelief, PolarWhirl, WaterRipples,
                                                           PulsingObject, PolarFlows};

}  // namespace velmora
