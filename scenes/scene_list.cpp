#include "scenes/scene_list.h"

namespace velmora {

// Scenes not yet written return at once; each gets its own source file when it is.
void EmbossedRelief(SceneContext& /*context*/) {}
void PolarWhirl(SceneContext& /*context*/) {}
void WaterRipples(SceneContext& /*context*/) {}
void PulsingObject(SceneContext& /*context*/) {}
void PolarFlows(SceneContext& /*context*/) {}

}  // namespace velmora
