#include "render3d/face_order.h"

#include <utility>

#include "render3d/flat_filler.h"
#include "render3d/gouraud_filler.h"
#include "render3d/texture_filler.h"
#include "render3d/transform.h"

namespace velmora {
namespace {

void Sort(std::span<int16_t> keys, std::span<uint16_t> order, int lo, int hi) {
  int i = lo;
  int j = hi;
  const int16_t pivot = keys[static_cast<std::size_t>(lo)];
  const auto key = [&](int k) { return keys[static_cast<std::size_t>(k)]; };
  do {
    while (key(i) < pivot) ++i;
    while (pivot < key(j)) --j;
    if (i <= j) {
      std::swap(keys[static_cast<std::size_t>(i)], keys[static_cast<std::size_t>(j)]);
      std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) Sort(keys, order, lo, j);
  if (i < hi) Sort(keys, order, i, hi);
}

int16_t Add16(int16_t a, int16_t b) {
  return static_cast<int16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b));
}

std::size_t Index(uint16_t reference) { return reference / kVectorRecordSize; }

bool AllBelow(int16_t a, int16_t b, int16_t c, int limit) {
  return a < limit && b < limit && c < limit;
}
bool AllAtLeast(int16_t a, int16_t b, int16_t c, int limit) {
  return a >= limit && b >= limit && c >= limit;
}

struct FaceContext {
  const ObjectView& object;
  const RendererState& state;
  uint8_t* target;
  const uint8_t* texture;
  Vector16 light;
};

void FillFace(const FaceContext& c, const FaceRecord& face,
              const std::array<ScreenPoint, 3>& corners) {
  switch (static_cast<ShadingMode>(c.object.shading)) {
    case ShadingMode::Flat: {
      const Vector16 normal = Vector16::Read(c.object.faceNormals + face.faceNormal);
      FillFlat(c.target, corners, FlatColour(normal, c.light, face.baseColour));
      return;
    }
    case ShadingMode::Gouraud: {
      std::array<uint8_t, 3> intensities{};
      for (std::size_t k = 0; k < 3; ++k) {
        intensities[k] =
            GouraudIntensity(c.state.VertexLight[Index(face.vertexNormal[k])], face.baseColour);
      }
      FillGouraud(c.target, corners, intensities);
      return;
    }
    case ShadingMode::PlanarMap: {
      std::array<TexCoord, 3> coords{};
      for (std::size_t k = 0; k < 3; ++k) {
        coords[k] = PlanarMapCoord(c.object.Vertex(Index(face.vertex[k])));
      }
      FillTexture(c.target, corners, coords, c.texture);
      return;
    }
    case ShadingMode::EnvMapHalf:
    case ShadingMode::EnvMap: {
      const auto mode = static_cast<ShadingMode>(c.object.shading);
      std::array<TexCoord, 3> coords{};
      for (std::size_t k = 0; k < 3; ++k) {
        coords[k] = EnvMapCoord(c.state.RotatedNormals[Index(face.vertexNormal[k])], mode);
      }
      FillTexture(c.target, corners, coords, c.texture);
      return;
    }
  }
}

const uint8_t* TextureOf(const RenderParams& params, int16_t shading) {
  switch (static_cast<ShadingMode>(shading)) {
    case ShadingMode::PlanarMap:
    case ShadingMode::EnvMapHalf: return params.mapTexture;
    case ShadingMode::EnvMap: return params.envTexture;
    default: return nullptr;
  }
}

}  // namespace

TexCoord EnvMapCoord(const Vector16& rotatedNormal, ShadingMode mode) {
  const int shift = mode == ShadingMode::EnvMap ? 5 : 6;
  return TexCoord{Add16(static_cast<int16_t>(rotatedNormal.x >> shift), 128),
                  Add16(static_cast<int16_t>(rotatedNormal.y >> shift), 128)};
}

TexCoord PlanarMapCoord(const Vector16& vertex) {
  return TexCoord{Add16(static_cast<int16_t>(vertex.x >> 2), 128),
                  static_cast<int16_t>(128u - static_cast<uint16_t>(vertex.y >> 2))};
}

void SortKeys(std::span<int16_t> keys, std::span<uint16_t> order) {
  if (keys.size() > 1) Sort(keys, order, 0, static_cast<int>(keys.size()) - 1);
}

void SortFaces(const ObjectView& object, RendererState& state) {
  for (std::size_t i = 0; i < object.faceCount; ++i) {
    const FaceRecord face = FaceRecord::Read(object.faces + kFaceRecordSize * i);
    int16_t sum = 0;
    for (uint16_t reference : face.vertex) {
      sum = Add16(sum, state.ScreenVertex[Index(reference)].z);
    }
    state.DepthKeys[i] = static_cast<int16_t>(0u - static_cast<uint16_t>(sum));
    state.FaceOrder[i] = static_cast<uint16_t>(kFaceRecordSize * i);
  }
  SortKeys(std::span(state.DepthKeys).first(object.faceCount),
           std::span(state.FaceOrder).first(object.faceCount));
}

bool FaceVisible(const std::array<ScreenPoint, 3>& p, const std::array<int16_t, 3>& z) {
  if (AllBelow(p[0].x, p[1].x, p[2].x, 0) || AllAtLeast(p[0].x, p[1].x, p[2].x, kScreenWidth)) {
    return false;
  }
  if (AllBelow(p[0].y, p[1].y, p[2].y, 0) || AllAtLeast(p[0].y, p[1].y, p[2].y, kScreenHeight)) {
    return false;
  }
  if (z[0] <= 30 || z[1] <= 30 || z[2] <= 30) return false;
  // 32-bit winding; products of far-off corners wrap, as the register did.
  const auto d = [](int16_t a, int16_t b) { return static_cast<uint32_t>(a - b); };
  const uint32_t w = d(p[2].x, p[0].x) * d(p[1].y, p[0].y) - d(p[1].x, p[0].x) * d(p[2].y, p[0].y);
  return static_cast<int32_t>(w) > 0;
}

void DrawFaces(const ObjectView& object, const RendererState& state, const RenderParams& params,
               const Vector16& light) {
  if (object.shading < 0 || object.shading > static_cast<int16_t>(ShadingMode::EnvMap)) return;
  const uint8_t* texture = TextureOf(params, object.shading);
  if (object.shading >= static_cast<int16_t>(ShadingMode::PlanarMap) && texture == nullptr) return;
  const FaceContext context{object, state, params.target, texture, light};
  for (std::size_t k = 0; k < object.faceCount; ++k) {
    const FaceRecord face = FaceRecord::Read(object.faces + state.FaceOrder[k]);
    std::array<ScreenPoint, 3> corners{};
    std::array<int16_t, 3> depths{};
    for (std::size_t j = 0; j < 3; ++j) {
      const Vector16& v = state.ScreenVertex[Index(face.vertex[j])];
      corners[j] = ScreenPoint{Add16(v.x, 160), Add16(v.y, 100)};
      depths[j] = v.z;
    }
    if (FaceVisible(corners, depths)) FillFace(context, face, corners);
  }
}

}  // namespace velmora
