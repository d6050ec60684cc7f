// The renderer's output pinned down: a cube (integer corners, normals exact
// in any floating-point library) drawn in every mode from a few viewpoints,
// some of them clipped by the frame's edges or the near limit. A change to
// any fixed-point step shows here as a changed hash.
#include <gtest/gtest.h>

#include <memory>

#include "render3d/renderer.h"
#include "support/test_objects.h"
#include "test_frame.h"

namespace velmora {
namespace {

uint32_t Fnv1a(const uint8_t* bytes, std::size_t size) {
  uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

struct View {
  Angles angles;
  Triple16 offset;
  int16_t distance;
};

TEST(PinnedPictures, CubeInEveryModeAndView) {
  const View views[] = {
      {{100, 200, 300}, {0, 0, 0}, 1500},      // whole, in the middle
      {{256, 40, 900}, {-700, 300, 0}, 1200},  // over the left and bottom edges
      {{17, 513, 1000}, {0, 0, 0}, 700},       // nearer than the cube's corners: faces dropped
      {{800, 10, 64}, {0, -1100, 0}, 2500},    // cut by the top edge
  };
  const uint32_t expected[4][5] = {
      {0x168FFCA7, 0xEB80E3C9, 0xF1DEA95E, 0x8145E087, 0x25DDAB25},
      {0xD59F394D, 0x46DF942B, 0xE47773B3, 0xF5FD685C, 0xFB197ADC},
      {0xBC6365C5, 0x9245FFC5, 0x1EE64AE5, 0x055D5426, 0x7FC03016},
      {0xB2F6731F, 0x3F14B3EE, 0x5702A96D, 0xCDDDA6D8, 0xD2DE3400},
  };
  auto block = testing::MakeCube(400);
  const auto texture = testing::MakeTexture([](int u, int v) { return (u * 7 + v * 13) & 255; });
  auto state = std::make_unique<RendererState>();
  testing::GuardedFrame frame;
  RenderParams params;
  params.target = frame.target();
  params.mapTexture = params.envTexture = texture.data();
  params.lightAngles = {30, 60, 90};
  for (std::size_t v = 0; v < std::size(views); ++v) {
    for (int16_t shading = 0; shading <= 4; ++shading) {
      params.objectAngles = views[v].angles;
      params.offset = views[v].offset;
      SetObjectDistance(block, views[v].distance);
      SetObjectShading(block, shading);
      frame.Clear(250);
      RenderObject(*state, params, block);
      ASSERT_TRUE(frame.GuardsIntact());
      const uint32_t hash = Fnv1a(frame.target(), kFrameSize);
      int drawn = 0;
      for (std::size_t i = 0; i < kFrameSize; ++i) drawn += frame.target()[i] != 250;
      EXPECT_GT(drawn, 1000) << "view " << v << " shading " << shading;
      EXPECT_EQ(hash, expected[v][shading])
          << "view " << v << " shading " << shading << " drawn " << drawn;
    }
  }
}

}  // namespace
}  // namespace velmora
