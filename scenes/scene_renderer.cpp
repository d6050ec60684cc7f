#include "scenes/scene_renderer.h"

namespace velmora {

SceneRenderer& ProgramRenderer() {
  // About 80 KB of work arrays: kept out of the stack, made on first use.
  static SceneRenderer renderer;
  return renderer;
}

}  // namespace velmora
