// Whatever corners reach the fillers (far off the frame, huge, degenerate,
// wound either way), nothing is written outside the 64,000-byte frame. Run
// in the sanitizer build as well, where a stray read shows too.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "render3d/face_order.h"
#include "render3d/flat_filler.h"
#include "render3d/gouraud_filler.h"
#include "render3d/texture_filler.h"
#include "support/test_objects.h"
#include "test_frame.h"

namespace velmora {
namespace {

using testing::GuardedFrame;

// Draws random screen corners, coordinates and bytes from one seeded Mersenne Twister, so each
// test repeats the same sequence on every run.
class RandomCorners {
 public:
  explicit RandomCorners(uint32_t seed) : random_(seed) {}

  int16_t Coordinate(int kind) {
    switch (kind) {
      // Kind 0 stays within 40 pixels of the 320 x 200 frame, kind 1 within 2000, and kind 2 spans
      // the whole int16 range.
      case 0: return Uniform(-40, 360);        // on and around the frame
      case 1: return Uniform(-2000, 2000);     // far off
      default: return Uniform(-32768, 32767);  // anything
    }
  }
  std::array<ScreenPoint, 3> Corners() {
    // All three corners of one triangle share a kind, so a far-off corner is never mixed with a
    // near one.
    const int kind = static_cast<int>(random_() % 3);
    std::array<ScreenPoint, 3> corners{};
    for (auto& c : corners) c = {Coordinate(kind), Coordinate(kind)};
    // One triangle in eight copies corner 0's or 1's row into corner 2, giving a flat top or
    // bottom.
    if (random_() % 8 == 0) corners[2].y = corners[random_() % 2].y;  // flat top or bottom
    return corners;
  }
  int16_t Uniform(int lo, int hi) {
    // Both bounds are inclusive.
    return static_cast<int16_t>(std::uniform_int_distribution<int>(lo, hi)(random_));
  }
  // Keeps the low eight bits of the next draw.
  uint8_t Byte() { return static_cast<uint8_t>(random_()); }

 private:
  std::mt19937 random_;
};

TEST(RandomTriangles, NeverWriteOutsideTheFrame) {
  const auto texture = testing::MakeTexture([](int u, int v) { return u ^ v; });
  GuardedFrame frame;
  RandomCorners random(2024);
  // Each round draws a flat, a Gouraud and a textured triangle, each from its own corners, into a
  // frame never cleared, so only the guards are checked.
  for (int i = 0; i < 2000; ++i) {
    const auto corners = random.Corners();
    FillFlat(frame.target(), corners, random.Byte());
    FillGouraud(frame.target(), random.Corners(), {random.Byte(), random.Byte(), random.Byte()});
    std::array<TexCoord, 3> coords{};
    // Texture coordinates span the whole int16 range, far outside any texture.
    for (auto& c : coords) c = {random.Coordinate(2), random.Coordinate(2)};
    FillTexture(frame.target(), random.Corners(), coords, texture.data());
    ASSERT_TRUE(frame.GuardsIntact()) << "triangle " << i;
  }
}

// Whole objects with random vertices, normals and colours, drawn in every
// mode from random angles, offsets and distances.
TEST(RandomTriangles, RandomObjectsNeverWriteOutsideTheFrame) {
  const auto texture = testing::MakeTexture([](int u, int v) { return u + v; });
  auto state = std::make_unique<RendererState>();
  GuardedFrame frame;
  RandomCorners random(77);
  for (int round = 0; round < 60; ++round) {
    const int kind = round % 3;
    testing::ObjectBuilder builder;
    // 3 to 42 vertices, with twice as many faces whose vertex indices may repeat, giving
    // degenerate faces.
    const int vertices = 3 + round % 40;
    for (int i = 0; i < vertices; ++i) {
      builder.AddVertex({double(random.Coordinate(kind)), double(random.Coordinate(kind)),
                         double(random.Coordinate(kind))});
    }
    for (int f = 0; f < 2 * vertices; ++f) {
      builder.AddFace(random.Uniform(0, vertices - 1), random.Uniform(0, vertices - 1),
                      random.Uniform(0, vertices - 1), {0, 0, -1}, random.Byte());
    }
    auto block = builder.Build(random.Uniform(-32768, 32767));
    // The block must pass the object check before it is drawn.
    ASSERT_FALSE(CheckObject(block));
    RenderParams params;
    params.target = frame.target();
    params.mapTexture = params.envTexture = texture.data();
    for (int draw = 0; draw < 10; ++draw) {
      params.objectAngles = {random.Uniform(0, 1023), random.Uniform(0, 1023),
                             random.Uniform(0, 1023)};
      params.lightAngles = {random.Uniform(0, 1023), random.Uniform(0, 1023),
                            random.Uniform(0, 1023)};
      params.offset = {random.Coordinate(kind), random.Coordinate(kind), random.Coordinate(kind)};
      // Distances run from -2000 to 8000, negatives included.
      SetObjectDistance(block, random.Uniform(-2000, 8000));
      // draw % 6 sets shading values 0 to 5.
      SetObjectShading(block, static_cast<int16_t>(draw % 6));
      RenderObject(*state, params, block);
      ASSERT_TRUE(frame.GuardsIntact()) << "round " << round << " draw " << draw;
    }
  }
}

}  // namespace
}  // namespace velmora
