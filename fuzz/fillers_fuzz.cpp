// The three fillers on random triangles: corners anywhere in the 16-bit plane,
// any intensities and texture coordinates. A filler may be handed any face
// that passes FaceVisible; with the first byte's low bit set the triangle is
// filled only when it does, else whatever it is, so that the edge walk's and
// the spans' clipping are tried beyond what the face loop lets through.
// Nothing may be written outside the 64,000-byte frame or read outside the
// texture.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render3d/face_order.h"
#include "render3d/flat_filler.h"
#include "render3d/gouraud_filler.h"
#include "render3d/renderer.h"
#include "render3d/texture_filler.h"

namespace {

std::vector<uint8_t> Texture() {
  std::vector<uint8_t> texture(velmora::kTextureAssetSize);
  for (size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
  return texture;
}

// Screen coordinates as the face loop hands them on: the projection's (x, y)
// plus the frame's centre, which the fuzzer reaches through the whole range.
velmora::ScreenPoint Point(FuzzedDataProvider& in) {
  return {in.ConsumeIntegral<int16_t>(), in.ConsumeIntegral<int16_t>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> texture = Texture();
  FuzzedDataProvider in(data, size);
  const auto how = in.ConsumeIntegral<uint8_t>();
  const std::array<velmora::ScreenPoint, 3> corners{Point(in), Point(in), Point(in)};
  if ((how & 1u) != 0) {
    // Depths beyond the near limit, so that only the corners decide.
    if (!velmora::FaceVisible(corners, {1000, 1000, 1000})) return 0;
  }
  std::vector<uint8_t> frame(velmora::kFrameSize, 0);
  switch ((how >> 1) % 3) {
    case 0: velmora::FillFlat(frame.data(), corners, in.ConsumeIntegral<uint8_t>()); break;
    case 1: {
      const std::array<uint8_t, 3> intensities{in.ConsumeIntegral<uint8_t>(),
                                               in.ConsumeIntegral<uint8_t>(),
                                               in.ConsumeIntegral<uint8_t>()};
      velmora::FillGouraud(frame.data(), corners, intensities);
      break;
    }
    default: {
      std::array<velmora::TexCoord, 3> coords{};
      for (auto& c : coords) c = {in.ConsumeIntegral<int16_t>(), in.ConsumeIntegral<int16_t>()};
      velmora::FillTexture(frame.data(), corners, coords, texture.data());
      break;
    }
  }
  return 0;
}
