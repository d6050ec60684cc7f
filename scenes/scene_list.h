// The five scenes in the order the demo shows them.
#pragma once

#include <array>

#include "scenes/scene_context.h"

namespace velmora {

void EmbossedRelief(SceneContext& context);
void PolarWhirl(SceneContext& context);
void WaterRipples(SceneContext& context);
void PulsingObject(SceneContext& context);
void PolarFlows(SceneContext& context);

inline constexpr std::array<SceneRoutine, 5> kSceneList = {
    EmbossedRelief, PolarWhirl, WaterRipples, PulsingObject, PolarFlows};

}  // namespace velmora
