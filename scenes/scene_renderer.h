// The renderer's inputs and work arrays as the object scenes share them: both
// live as long as the program, as the renderer's own variables do.
#pragma once

#include "render3d/renderer.h"

namespace velmora {

struct SceneRenderer {
  RenderParams params;
  RendererState state;
};

// The program's one renderer; scenes take it as a parameter so that tests can
// hand them their own.
SceneRenderer& ProgramRenderer();

}  // namespace velmora
