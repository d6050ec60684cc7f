#include "render3d/renderer.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/test_objects.h"
#include "test_frame.h"

namespace velmora {
namespace {

using testing::GuardedFrame;

class RenderObjectTest : public ::testing::Test {
 protected:
  RenderObjectTest() : state_(std::make_unique<RendererState>()) {
    params_.target = frame_.target();
    params_.envTexture = params_.mapTexture = texture_.data();
  }

  void Draw(std::span<const uint8_t> block, uint8_t background = 255) {
    frame_.Clear(background);
    RenderObject(*state_, params_, block);
    ASSERT_TRUE(frame_.GuardsIntact());
  }
  [[nodiscard]] int Changed(uint8_t background = 255) const {
    int n = 0;
    for (std::size_t i = 0; i < kFrameSize; ++i) n += frame_.target()[i] != background;
    return n;
  }
  [[nodiscard]] std::vector<uint8_t> Pixels() const {
    return {frame_.target(), frame_.target() + kFrameSize};
  }

  std::vector<uint8_t> texture_ =
      testing::MakeTexture([](int u, int v) { return (u / 16 + v / 16) % 2 ? 40 : 200; });
  std::unique_ptr<RendererState> state_;
  GuardedFrame frame_;
  RenderParams params_;
};

TEST(ObjectHeader, SizeFollowsFromTheCounts) {
  std::vector<uint8_t> header(64, 0);
  WriteU16(header.data(), 1024);
  WriteU16(header.data() + 2, 512);
  EXPECT_EQ(ObjectHeader(header.data()).blockSize(), 30784u);
  WriteU16(header.data(), 860);
  WriteU16(header.data() + 2, 456);
  EXPECT_EQ(ObjectHeader(header.data()).blockSize(), 26176u);
  EXPECT_EQ(ObjectHeader(header.data()).vertexArray(), 64u + 18 * 860);
  EXPECT_EQ(ObjectHeader(header.data()).faceNormalArray(), 64u + 18 * 860 + 6 * 456);
  EXPECT_EQ(ObjectHeader(header.data()).vertexNormalArray(), 64u + 24 * 860 + 6 * 456);
}

// References are byte offsets: 0, 102 and 6 name vertices 0, 17 and 1.
TEST_F(RenderObjectTest, ReferencesAreByteOffsets) {
  testing::ObjectBuilder builder;
  for (int i = 0; i < 18; ++i) builder.AddVertex({0, 0, 0});
  builder.AddFace(0, 1, 2, {0, 0, -1});
  auto block = builder.Build(1000);
  const auto put = [&](int index, int16_t x, int16_t y) {
    WriteU16(block.data() + 64 + 18 + 6 * index, static_cast<uint16_t>(x));
    WriteU16(block.data() + 64 + 18 + 6 * index + 2, static_cast<uint16_t>(y));
  };
  put(0, -100, -100);
  put(17, -100, 100);
  put(1, 100, -100);
  const uint16_t refs[3] = {0, 102, 6};
  for (int k = 0; k < 3; ++k) WriteU16(block.data() + 64 + 2 * k, refs[k]);
  WriteU16(block.data() + 64 + 6, 0);
  ASSERT_FALSE(CheckObject(block));
  Draw(block);
  // Corners (135, 75), (135, 125), (185, 75) on the screen.
  EXPECT_EQ(frame_.Span(75, 255), std::make_pair(135, 185));
  EXPECT_EQ(frame_.Span(124, 255)->first, 135);
  EXPECT_FALSE(frame_.Span(74, 255));
}

TEST_F(RenderObjectTest, ShadingOutsideTheFiveModesDrawsNothing) {
  auto block = testing::MakeTorus(16, 8, 1000, 400);
  SetObjectDistance(block, 4000);
  for (int16_t shading = 0; shading <= 4; ++shading) {
    SetObjectShading(block, shading);
    Draw(block);
    EXPECT_GT(Changed(), 3000) << shading;
  }
  for (int16_t shading : std::initializer_list<int16_t>{5, 6, -1, -32768, 32767}) {
    SetObjectShading(block, shading);
    Draw(block);
    EXPECT_EQ(Changed(), 0) << shading;
  }
}

TEST_F(RenderObjectTest, DistanceWrittenBetweenCallsMovesTheObject) {
  auto block = testing::MakeTorus(16, 8, 1000, 400);
  SetObjectDistance(block, 3000);
  Draw(block);
  const int near = Changed();
  SetObjectDistance(block, 6000);
  Draw(block);
  const int far = Changed();
  EXPECT_NEAR(static_cast<double>(near) / far, 4.0, 0.4);  // area goes with 1 / distance^2
}

TEST_F(RenderObjectTest, ReservedBytesHaveNoEffect) {
  auto block = testing::MakeTorus(16, 8, 1000, 400);
  SetObjectDistance(block, 3500);
  params_.objectAngles = {100, 200, 300};
  for (int16_t shading = 0; shading <= 4; ++shading) {
    SetObjectShading(block, shading);
    Draw(block);
    const auto clean = Pixels();
    auto junk = block;
    for (std::size_t i = 8; i < 64; ++i) junk[i] = static_cast<uint8_t>(0x5A + i);
    for (std::size_t f = 0; f < ObjectHeader(block.data()).faceCount(); ++f) {
      for (std::size_t i = 15; i < 18; ++i) junk[64 + 18 * f + i] = 0xFF;
    }
    Draw(junk);
    EXPECT_EQ(Pixels(), clean) << shading;
  }
}

// No depth buffer: the nearer of two overlapping faces wins whatever their
// order in the block.
TEST_F(RenderObjectTest, FarthestFacesAreDrawnFirst) {
  for (bool nearFirst : {false, true}) {
    testing::ObjectBuilder builder;
    const double zNear = -300, zFar = 300;
    for (double z : nearFirst ? std::array{zNear, zFar} : std::array{zFar, zNear}) {
      const int a = builder.AddVertex({-400, -400, z});
      const int b = builder.AddVertex({400, -400, z});
      const int c = builder.AddVertex({-400, 400, z});
      builder.AddFace(a, b, c, {0, 0, -1}, z < 0 ? 10 : 20);
    }
    const auto block = builder.Build(2000);
    Draw(block);
    EXPECT_EQ(frame_.at(140, 80), 10 + 64) << nearFirst;  // the near face, lit head-on
  }
}

TEST_F(RenderObjectTest, NothingWithoutATargetOrTexture) {
  auto block = testing::MakeTorus(16, 8, 1000, 400);
  SetObjectDistance(block, 4000);
  SetObjectShading(block, 4);
  params_.envTexture = nullptr;
  Draw(block);
  EXPECT_EQ(Changed(), 0);
  SetObjectShading(block, 3);  // reads mapTexture, which is set
  Draw(block);
  EXPECT_GT(Changed(), 0);
  params_.target = nullptr;
  RenderObject(*state_, params_, block);
}

// The Gouraud light array is the smallest: an object that fits the others
// but not it draws nothing in that mode (a scene may switch modes after the
// load-time check).
TEST_F(RenderObjectTest, GouraudNeedsItsSmallerLightArray) {
  auto block = testing::MakeTorus(16, 8, 1000, 400, kMaxGouraudVertices + 1);
  SetObjectDistance(block, 4000);
  ASSERT_FALSE(CheckObject(block));
  Draw(block);
  EXPECT_GT(Changed(), 0);
  SetObjectShading(block, 1);
  Draw(block);
  EXPECT_EQ(Changed(), 0);
  EXPECT_TRUE(CheckObject(block));
}

TEST_F(RenderObjectTest, SameInputsSamePicture) {
  auto block = testing::MakeWaterSceneLikeObject();
  SetObjectDistance(block, 5800);
  SetObjectShading(block, 4);
  params_.objectAngles = {256, 40, 900};
  Draw(block, 3);
  const auto first = Pixels();
  Draw(block, 3);
  EXPECT_EQ(Pixels(), first);
}

}  // namespace
}  // namespace velmora
