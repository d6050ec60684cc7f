// RenderObject with random objects and parameters. The first byte's low bit
// chooses how the object is made: the remaining bytes taken as the block just
// as they are (so that mostly the load-time check is exercised), or an object
// built from the input with references that are mostly whole records.
// Whatever passes CheckObject is then drawn with every shading, angle, offset
// and texture slot the input asks for: that must stay inside the frame, the
// textures and the work arrays.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render3d/object_format.h"
#include "render3d/renderer.h"

namespace {

using velmora::kFaceRecordSize;
using velmora::kObjectHeaderSize;
using velmora::kVectorRecordSize;

constexpr uint16_t kMaxBuiltFaces = velmora::kMaxFaces + 2;
constexpr uint16_t kMaxBuiltVertices = velmora::kMaxVertices + 2;

uint16_t Reference(FuzzedDataProvider& in, uint16_t count) {
  const auto raw = in.ConsumeIntegral<uint16_t>();
  // One reference in sixteen as it came, the rest a whole record in range.
  if ((raw & 0xF) == 0) return raw;
  return static_cast<uint16_t>((raw >> 4) % count * kVectorRecordSize);
}

std::vector<uint8_t> BuildObject(FuzzedDataProvider& in) {
  const auto faces = in.ConsumeIntegralInRange<uint16_t>(1, kMaxBuiltFaces);
  const auto vertices = in.ConsumeIntegralInRange<uint16_t>(1, kMaxBuiltVertices);
  std::vector<uint8_t> block(kObjectHeaderSize + 24u * faces + 12u * vertices, 0);
  velmora::WriteU16(block.data(), faces);
  velmora::WriteU16(block.data() + 2, vertices);
  velmora::WriteU16(block.data() + 6, in.ConsumeIntegralInRange<uint16_t>(0, 5));
  for (size_t f = 0; f < faces; ++f) {
    uint8_t* record = block.data() + kObjectHeaderSize + kFaceRecordSize * f;
    for (int k = 0; k < 3; ++k) velmora::WriteU16(record + 2 * k, Reference(in, vertices));
    velmora::WriteU16(record + 6, Reference(in, faces));
    for (int k = 0; k < 3; ++k) velmora::WriteU16(record + 8 + 2 * k, Reference(in, vertices));
    record[14] = in.ConsumeIntegral<uint8_t>();
  }
  // Vertices and normals: whatever the input still holds, zeros after it.
  const size_t arrays = kObjectHeaderSize + kFaceRecordSize * faces;
  const std::vector<uint8_t> rest = in.ConsumeBytes<uint8_t>(block.size() - arrays);
  std::copy(rest.begin(), rest.end(), block.begin() + static_cast<std::ptrdiff_t>(arrays));
  return block;
}

velmora::Triple16 Triple(FuzzedDataProvider& in) {
  return {in.ConsumeIntegral<int16_t>(), in.ConsumeIntegral<int16_t>(),
          in.ConsumeIntegral<int16_t>()};
}

std::vector<uint8_t> Texture() {
  std::vector<uint8_t> texture(velmora::kTextureAssetSize);
  for (size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  return texture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static velmora::RendererState state;
  static const std::vector<uint8_t> texture = Texture();
  FuzzedDataProvider in(data, size);
  const auto how = in.ConsumeIntegral<uint8_t>();

  velmora::RenderParams params;
  params.objectAngles = Triple(in);
  params.lightAngles = Triple(in);
  params.pivot = Triple(in);
  params.offset = Triple(in);
  params.lightVector = Triple(in);
  const auto distance = in.ConsumeIntegral<int16_t>();
  const auto shading = in.ConsumeIntegral<int16_t>();
  const auto slots = in.ConsumeIntegral<uint8_t>();

  std::vector<uint8_t> object =
      (how & 1u) != 0 ? in.ConsumeRemainingBytes<uint8_t>() : BuildObject(in);
  if (const auto problem = velmora::CheckObject(object)) {
    if (problem->empty()) std::abort();
    return 0;
  }
  // What a scene writes between calls, unchecked: RenderObject must cope.
  if ((slots & 1u) != 0) velmora::SetObjectDistance(object, distance);
  if ((slots & 2u) != 0) velmora::SetObjectShading(object, shading);
  std::vector<uint8_t> frame(velmora::kFrameSize, 0);
  params.target = frame.data();
  if ((slots & 4u) != 0) params.mapTexture = texture.data();
  if ((slots & 8u) != 0) params.envTexture = texture.data();
  velmora::RenderObject(state, params, object);
  return 0;
}
