#include "render3d/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "render3d/trig_tables.h"

namespace velmora {

void PrintTo(const Vector16& v, std::ostream* os) {
  *os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

namespace {

TEST(BuildMatrix, ZeroAnglesGiveIdentity) {
  const Matrix8 m = BuildMatrix({0, 0, 0});
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(m.m[i][j], i == j ? 256 : 0) << i << "," << j;
  }
  const Vector16 v{1234, -32768, 32767};
  EXPECT_EQ(Rotate(m, v), v);
}

TEST(BuildMatrix, QuarterTurnAboutX) {
  EXPECT_EQ(Rotate(BuildMatrix({256, 0, 0}), Vector16{0, 1000, 0}), (Vector16{0, 0, 1000}));
}

// The matrix is 256 Rz(c) Ry(b) Rx(a) up to the truncations of its integer
// form: a wrong sign or order in any element shows as an error of ~256.
TEST(BuildMatrix, FollowsTheRotationProduct) {
  const double k = 2 * std::numbers::pi / 1024;
  for (int a = 0; a < 1024; a += 37) {
    for (int b = 0; b < 1024; b += 41) {
      for (int c = 0; c < 1024; c += 43) {
        const double sa = std::sin(a * k), ca = std::cos(a * k), sb = std::sin(b * k),
                     cb = std::cos(b * k), sc = std::sin(c * k), cc = std::cos(c * k);
        const double expect[3][3] = {{cc * cb, -sc * ca - cc * sb * sa, sc * sa - cc * sb * ca},
                                     {sc * cb, cc * ca - sc * sb * sa, -cc * sa - sc * sb * ca},
                                     {sb, cb * sa, cb * ca}};
        const Matrix8 m = BuildMatrix(
            {static_cast<int16_t>(a), static_cast<int16_t>(b), static_cast<int16_t>(c)});
        for (int i = 0; i < 3; ++i) {
          for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(m.m[i][j], 256 * expect[i][j], 4.0) << a << " " << b << " " << c;
          }
        }
      }
    }
  }
}

// Exact integer arithmetic, including the negation before the multiply and
// the truncations, checked against the formulas at one angle triple.
TEST(BuildMatrix, ExactElements) {
  const int32_t sa = SinTab8[100], ca = CosTab8[100], sb = SinTab8[700], cb = CosTab8[700],
                sc = SinTab8[916], cc = CosTab8[916];
  const Matrix8 m = BuildMatrix({100, 700, 916});
  EXPECT_EQ(m.m[0][0], (cc * cb) >> 8);
  EXPECT_EQ(m.m[0][1], ((-sc * ca) >> 8) - ((((sa * sb) >> 8) * cc) >> 8));
  EXPECT_EQ(m.m[0][2], ((sa * sc) >> 8) - ((((sb * cc) >> 8) * ca) >> 8));
  EXPECT_EQ(m.m[1][2], ((-sa * cc) >> 8) - ((((sb * sc) >> 8) * ca) >> 8));
  EXPECT_EQ(m.m[2][0], sb);
}

std::vector<uint8_t> OneVertexObject(Vector16 vertex, int16_t distance) {
  std::vector<uint8_t> block(64 + 24 + 12, 0);
  WriteU16(block.data(), 1);
  WriteU16(block.data() + 2, 1);
  WriteU16(block.data() + 4, static_cast<uint16_t>(distance));
  uint8_t* v = block.data() + 64 + 18;
  WriteU16(v, static_cast<uint16_t>(vertex.x));
  WriteU16(v + 2, static_cast<uint16_t>(vertex.y));
  WriteU16(v + 4, static_cast<uint16_t>(vertex.z));
  return block;
}

Vector16 Transform(Vector16 vertex, int16_t distance, const RenderParams& params) {
  const auto block = OneVertexObject(vertex, distance);
  std::vector<Vector16> out(1);
  TransformVertices(ObjectView::Of(block.data()), BuildMatrix(params.objectAngles), params, out);
  return out[0];
}

TEST(TransformVertices, ProjectionRoundsTowardsZero) {
  EXPECT_EQ(Transform({100, -50, 0}, 1000, RenderParams{}), (Vector16{25, -12, 1000}));
}

TEST(TransformVertices, PivotBeforeAndOffsetAfterTheRotation) {
  RenderParams params;
  params.objectAngles = {256, 0, 0};  // (x, y, z) -> (x, -z, y)
  params.pivot = {0, 100, 0};
  params.offset = {10, 20, 30};
  // (0, 0, 0) + pivot = (0, 100, 0) -> (0, 0, 100) -> (10, 20, 130) + 1000.
  EXPECT_EQ(Transform({0, 0, 0}, 1000, params), (Vector16{10 * 256 / 1130, 20 * 256 / 1130, 1130}));
}

TEST(TransformVertices, DepthWrapsAndIsNeverDividedByWhenNotPositive) {
  RenderParams params;
  params.offset = {0, 0, 32767};
  // 32767 + 1 wraps to -32768: a depth of 0 or less projects to nothing.
  EXPECT_EQ(Transform({500, 500, 0}, 1, params).z, -32768);
  EXPECT_EQ(Transform({500, 500, 0}, 0, RenderParams{}), (Vector16{0, 0, 0}));
  // A near but positive depth is divided, and the quotient wraps to 16 bits.
  EXPECT_EQ(Transform({32767, 0, 0}, 31, RenderParams{}).x, static_cast<int16_t>(32767 * 256 / 31));
}

TEST(RotateLight, ZeroAnglesKeepTheVector) {
  EXPECT_EQ(RotateLight({0, 0, 4096}, {0, 0, 0}), (Vector16{0, 0, 4096}));
  EXPECT_EQ(RotateLight({-700, 1234, 99}, {0, 0, 0}), (Vector16{-700, 1234, 99}));
}

TEST(RotateLight, EachAngleTurnsItsPlane) {
  // Quarter turns: d in YZ, e in XZ, f in XY.
  EXPECT_EQ(RotateLight({0, 0, 4096}, {256, 0, 0}), (Vector16{0, -4096, 0}));
  EXPECT_EQ(RotateLight({0, 0, 4096}, {0, 256, 0}), (Vector16{-4096, 0, 0}));
  EXPECT_EQ(RotateLight({4096, 0, 0}, {0, 0, 256}), (Vector16{0, 4096, 0}));
  // XY first, then XZ: x goes to y by f, and y is untouched by e.
  EXPECT_EQ(RotateLight({4096, 0, 0}, {0, 256, 256}), (Vector16{0, 4096, 0}));
}

struct IntensityCase {
  Vector16 normal;
  int flat;
  int gouraud;
};

TEST(Intensity, FlatAndGouraudRules) {
  const Vector16 light = RotateLight({0, 0, 4096}, {0, 0, 0});
  const IntensityCase cases[] = {
      {{0, 0, -4096}, 64, 64},  // lit head-on
      {{0, 0, 4096}, 0, 1},     // facing away
      {{4096, 0, 0}, 0, 1},     // at right angles
      {{0, -2896, -2896}, 45, 45},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FlatColour(c.normal, light, 0), c.flat) << ::testing::PrintToString(c.normal);
    EXPECT_EQ(GouraudIntensity(LightDot(c.normal, light), 0), c.gouraud)
        << ::testing::PrintToString(c.normal);
  }
  // The base colour is added modulo 256.
  EXPECT_EQ(FlatColour({0, 0, -4096}, light, 200), 8);
  EXPECT_EQ(GouraudIntensity(LightDot({0, 0, -4096}, light), 200), 8);
  EXPECT_EQ(FlatColour({0, 0, 4096}, light, 200), 200);
  EXPECT_EQ(GouraudIntensity(LightDot({0, 0, 4096}, light), 255), 0);
}

TEST(Intensity, OutsizedDotProductsWrapInsteadOfOverflowing) {
  // Three products of -2^30 sum past 32 bits.
  const Vector16 n{-32768, -32768, -32768};
  const Vector16 l{32767, 32767, 32767};
  const uint32_t sum = 3u * static_cast<uint32_t>(-32768 * 32767);
  EXPECT_EQ(LightDot(n, l), static_cast<int32_t>(sum));
  EXPECT_EQ(LightDot({-32768, 0, 0}, {-32768, 0, 0}), 1 << 30);
  FlatColour(n, l, 0);  // defined, whatever it gives
}

}  // namespace
}  // namespace velmora
