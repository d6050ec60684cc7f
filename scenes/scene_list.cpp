#include "scenes/scene_list.h"

namespace velmora {

// Scenes not yet written return at once; each gets its own source file when it is.
void WaterRipples(SceneContext& /*context*/) {}
void PulsingObject(SceneContext& /*context*/) {}

}  // namespace velmora
