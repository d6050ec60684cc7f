#include "render3d/renderer.h"

#include "render3d/face_order.h"
#include "render3d/transform.h"

namespace velmora {

void RenderObject(RendererState& state, const RenderParams& params,
                  std::span<const uint8_t> object) {
  // The block was checked when it was loaded; a scene may since have changed
  // its shading, so the counts are measured against the work arrays again.
  if (params.target == nullptr || !ObjectFits(object)) return;
  const ObjectView view = ObjectView::Of(object.data());
  const Matrix8 matrix = BuildMatrix(params.objectAngles);
  Vector16 light{};
  if (view.shading <= static_cast<int16_t>(ShadingMode::Gouraud)) {
    light = RotateLight(params.lightVector, params.lightAngles);
  }
  TransformVertices(view, matrix, params, state.ScreenVertex);
  if (view.shading >= static_cast<int16_t>(ShadingMode::PlanarMap)) {
    RotateNormals(view, matrix, state.RotatedNormals);
  }
  if (view.shading == static_cast<int16_t>(ShadingMode::Gouraud)) {
    ComputeVertexLight(view, light, state.VertexLight);
  }
  SortFaces(view, state);
  DrawFaces(view, state, params, light);
}

}  // namespace velmora
