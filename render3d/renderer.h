// The polygon renderer: draws one 3D object per call into a 320x200 frame,
// farthest faces first, flat, Gouraud-shaded or texture-mapped.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "render3d/object_format.h"

namespace velmora {

using Angles = std::array<int16_t, 3>;  // about X, Y, Z; 1024 steps per turn
using Triple16 = std::array<int16_t, 3>;

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr std::size_t kFrameSize = 64000;

// A texture is a 256x256 picture item: 10-byte header, 768-byte palette, then
// the texels row by row.
inline constexpr std::size_t kTexelDataOffset = 778;
inline constexpr std::size_t kTextureAssetSize = kTexelDataOffset + 65536;

// The renderer's inputs, written by the caller before each RenderObject and
// only read by the renderer.
struct RenderParams {
  Angles objectAngles{0, 0, 0};
  Angles lightAngles{0, 0, 0};
  Triple16 pivot{0, 0, 0};   // added to every vertex before the rotation
  Triple16 offset{0, 0, 0};  // added to every rotated vertex
  Triple16 lightVector{0, 0, 4096};
  uint8_t* target = nullptr;            // 64,000-byte frame, one palette index per pixel
  const uint8_t* mapTexture = nullptr;  // texture item for PlanarMap and EnvMapHalf
  const uint8_t* envTexture = nullptr;  // texture item for EnvMap
};

// The work arrays, rebuilt on every call; nothing in them survives a call.
// About 80 KB: callers keep one for the whole run rather than on the stack.
struct RendererState {
  std::array<Vector16, kMaxVertices> ScreenVertex;       // (sx, sy) from the centre, and depth z
  std::array<Vector16, kMaxVertices> RotatedNormals;     // texture modes only
  std::array<int32_t, kMaxGouraudVertices> VertexLight;  // Gouraud only
  std::array<int16_t, kMaxFaces> DepthKeys;
  std::array<uint16_t, kMaxFaces> FaceOrder;  // byte offsets of face records, sorted with the keys
};

// Draws `object` (a loaded block that passed CheckObject) into params.target.
// A block whose counts do not fit it or the work arrays, a missing target, or
// a texture mode whose texture slot is empty draws nothing.
void RenderObject(RendererState& state, const RenderParams& params,
                  std::span<const uint8_t> object);

}  // namespace velmora
