// Painter's order: depth keys, the quicksort, and the walk over the sorted
// faces that culls each one and hands it to the filler of the shading mode.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "render3d/edge_walk.h"
#include "render3d/renderer.h"
#include "render3d/texture_filler.h"

namespace velmora {

// The exact quicksort the painter's order depends on: ascending signed keys,
// the pivot read once from the range's first key, both arrays exchanged
// together. Equal keys end up wherever these steps put them.
void SortKeys(std::span<int16_t> keys, std::span<uint16_t> order);

// DepthKeys[i] = -(z0 + z1 + z2), FaceOrder[i] = 18 i, then sorted: the face
// with the largest depth sum comes first.
void SortFaces(const ObjectView& object, RendererState& state);

// Off one side of the frame, any corner at depth 30 or less, or seen from
// behind or edge-on: not drawn.
bool FaceVisible(const std::array<ScreenPoint, 3>& corners, const std::array<int16_t, 3>& depths);

// Texture coordinates of a corner: from its rotated vertex normal (EnvMap,
// EnvMapHalf), the texture's centre facing the viewer; or from the stored
// vertex seen straight down the z axis (PlanarMap).
TexCoord EnvMapCoord(const Vector16& rotatedNormal, ShadingMode mode);
TexCoord PlanarMapCoord(const Vector16& vertex);

// Walks the faces in sorted order and fills the visible ones.
void DrawFaces(const ObjectView& object, const RendererState& state, const RenderParams& params,
               const Vector16& light);

}  // namespace velmora
