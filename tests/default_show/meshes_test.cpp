// The two objects: their counts, closed surfaces wound outwards, normals,
// references and header as the object layout wants them.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <span>
#include <utility>

#include "default_show/meshes.h"
#include "services/asset_items.h"
#include "support/built_asset_file.h"

namespace velmora::tools {
namespace {

// Reads the little-endian signed 16-bit word that starts at byte at.
int16_t Word(std::span<const uint8_t> b, size_t at) {
  return static_cast<int16_t>(b[at] | (b[at + 1] << 8));
}

struct ObjectCase {
  const char* item;
  Mesh (*build)();
};
// Pairs each object's item name with the function that builds its mesh, so the tests can compare
// the mesh with the stored item.
const ObjectCase kObjects[] = {{"object_mapped", MappedObjectMesh},
                               {"object_pulse", PulseObjectMesh}};

// Counts each directed edge of each face. If every edge occurs once and its reverse also occurs
// once, then each edge lies on exactly two faces with opposite winding, so the surface is closed
// and consistently wound.
TEST(Meshes, ClosedSurfacesWithEveryEdgeSharedOnceEachWay) {
  for (const ObjectCase& c : kObjects) {
    SCOPED_TRACE(c.item);
    const Mesh mesh = c.build();
    const AssetItem& item = *FindAssetItem(c.item);
    EXPECT_EQ(mesh.faces.size(), item.faceCount);
    EXPECT_EQ(mesh.vertices.size(), item.vertexCount);
    std::map<std::pair<int, int>, int> directed;
    for (const auto& f : mesh.faces) {
      for (int k = 0; k < 3; ++k)
        ++directed[{f[static_cast<size_t>(k)], f[static_cast<size_t>((k + 1) % 3)]}];
    }
    for (const auto& [edge, count] : directed) {
      EXPECT_EQ(count, 1);
      const auto reverse = directed.find({edge.second, edge.first});
      EXPECT_TRUE(reverse != directed.end() && reverse->second == 1)
          << edge.first << "-" << edge.second;
    }
  }
}

// Seen from a camera on the z axis, exactly the faces whose stored normal
// points towards the camera pass the winding test W > 0 (y down on screen).
TEST(Meshes, FrontFacesPassTheWindingTestAfterProjection) {
  const std::vector<uint8_t>& file = BuiltAssetFile();
  for (const ObjectCase& c : kObjects) {
    SCOPED_TRACE(c.item);
    const AssetItem& item = *FindAssetItem(c.item);
    const std::span<const uint8_t> b =
        std::span<const uint8_t>(file).subspan(item.offset, item.size);
    const size_t faces = item.faceCount, vertices = item.vertexCount;
    // Object layout: a 64-byte header, 18 bytes per face, 6 bytes per vertex, and then the
    // normals.
    const size_t vertexStart = 64 + 18 * faces, normalStart = vertexStart + 6 * vertices;
    constexpr double kDistance = 6000.0;
    int front = 0, mismatched = 0;
    for (size_t f = 0; f < faces; ++f) {
      double X[3], Y[3], P[3][3];
      for (size_t k = 0; k < 3; ++k) {
        // A face's first three words are byte offsets into the vertex table, not vertex indices.
        const size_t at = vertexStart + static_cast<size_t>(Word(b, 64 + 18 * f + 2 * k));
        P[k][0] = Word(b, at);
        P[k][1] = Word(b, at + 2);
        // Pushes the object kDistance along z, so that it lies in front of a camera at the origin.
        P[k][2] = Word(b, at + 4) + kDistance;
        // Perspective projection with a scale of 256.
        X[k] = 256.0 * P[k][0] / P[k][2];
        Y[k] = 256.0 * P[k][1] / P[k][2];
      }
      // w is the 2D cross product of two projected edges. Its sign gives the face's screen
      // winding.
      const double w = (X[2] - X[0]) * (Y[1] - Y[0]) - (X[1] - X[0]) * (Y[2] - Y[0]);
      // The word at +6 is the face's byte offset into the normal table.
      const size_t n = normalStart + static_cast<size_t>(Word(b, 64 + 18 * f + 6));
      // Towards the camera at the origin: the normal against the vector to the face.
      const double facing =
          -(Word(b, n) * P[0][0] + Word(b, n + 2) * P[0][1] + Word(b, n + 4) * P[0][2]);
      // Normals are about 4096 long and the object lies near kDistance, so anything below a
      // thousandth of their product counts as edge-on and is skipped.
      if (std::abs(facing) < 1e-3 * 4096.0 * kDistance) continue;  // edge-on: either answer is fine
      front += facing > 0;
      mismatched += (facing > 0) != (w > 0);
    }
    EXPECT_EQ(mismatched, 0);
    // More than a quarter of the faces must face the camera, so the test cannot pass with almost
    // no front faces.
    EXPECT_GT(front, static_cast<int>(faces) / 4);
  }
}

// The header words are the face count, the vertex count, the largest absolute z, and a zero. The
// remaining bytes up to 64 are all zero.
TEST(Meshes, HeaderReferencesAndNormalsAsLaidOut) {
  const std::vector<uint8_t>& file = BuiltAssetFile();
  for (const ObjectCase& c : kObjects) {
    SCOPED_TRACE(c.item);
    const AssetItem& item = *FindAssetItem(c.item);
    const std::span<const uint8_t> b =
        std::span<const uint8_t>(file).subspan(item.offset, item.size);
    const size_t faces = item.faceCount, vertices = item.vertexCount;
    const size_t vertexStart = 64 + 18 * faces;
    EXPECT_EQ(Word(b, 0), static_cast<int16_t>(faces));
    EXPECT_EQ(Word(b, 2), static_cast<int16_t>(vertices));
    int largestZ = 0;
    for (size_t v = 0; v < vertices; ++v)
      largestZ = std::max(largestZ, std::abs(static_cast<int>(Word(b, vertexStart + 6 * v + 4))));
    EXPECT_EQ(Word(b, 4), largestZ);
    EXPECT_EQ(Word(b, 6), 0);
    for (size_t i = 8; i < 64; ++i) EXPECT_EQ(b[i], 0);
    for (size_t f = 0; f < faces; ++f) {
      const size_t at = 64 + 18 * f;
      // Face f points at the f-th normal, 6 * f bytes into the normal table.
      EXPECT_EQ(Word(b, at + 6), static_cast<int16_t>(6 * f));
      // Words 8, 10 and 12 repeat the three vertex offsets, and bytes 14 to 17 are zero.
      for (size_t k = 0; k < 3; ++k) EXPECT_EQ(Word(b, at + 8 + 2 * k), Word(b, at + 2 * k));
      for (size_t k = 14; k < 18; ++k) EXPECT_EQ(b[at + k], 0);
    }
    // There is one normal for each face and one for each vertex. Each must have length 4096, give
    // or take 2.
    for (size_t i = 0; i < faces + vertices; ++i) {
      const size_t at = vertexStart + 6 * vertices + 6 * i;
      const double length = std::hypot(Word(b, at), Word(b, at + 2), Word(b, at + 4));
      EXPECT_NEAR(length, 4096.0, 2.0);
    }
  }
}

// The tube of the knot must not pass through itself: away from its
// neighbours, every ring's centre keeps two tube radii from every other.
TEST(Meshes, KnotTubeKeepsClearOfItself) {
  const Mesh knot = MappedObjectMesh();
  constexpr int kAlong = 64, kAround = 8;
  std::vector<Vec3> centres;
  // The vertices come ring by ring, 64 rings of 8. Each ring's centre is the mean of its 8
  // vertices.
  for (int i = 0; i < kAlong; ++i) {
    Vec3 c{0, 0, 0};
    for (int j = 0; j < kAround; ++j) {
      const Vec3& v = knot.vertices[static_cast<size_t>(i * kAround + j)];
      c = {c.x + v.x / kAround, c.y + v.y / kAround, c.z + v.z / kAround};
    }
    centres.push_back(c);
  }
  double nearest = 1e9;
  for (int i = 0; i < kAlong; ++i) {
    for (int j = i + 8; j < kAlong; ++j) {
      // The knot is a closed loop, so rings within 8 steps of each other in either direction
      // around it count as neighbours and are skipped. For example, ring 0 and ring 60 are only 4
      // apart.
      if (kAlong - (j - i) < 8) continue;
      const Vec3 &a = centres[static_cast<size_t>(i)], &b = centres[static_cast<size_t>(j)];
      nearest = std::min(nearest, std::hypot(a.x - b.x, a.y - b.y, a.z - b.z));
    }
  }
  // The nearest two centres must be more than two tube radii apart, taken as 2 x 240.
  EXPECT_GT(nearest, 2.0 * 240.0);
}

}  // namespace
}  // namespace velmora::tools
