// Small objects in the renderer's block layout, built in code for tests,
// previews and benchmarks: a torus and a cube with outward-wound faces and
// unit normals of length 4096.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "render3d/object_format.h"

namespace velmora::testing {

struct Point3 {
  double x, y, z;
};

inline Point3 Sub(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point3 Cross(Point3 a, Point3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

class ObjectBuilder {
 public:
  int AddVertex(Point3 p) {
    vertices_.push_back(p);
    normalSums_.push_back({0, 0, 0});
    return static_cast<int>(vertices_.size()) - 1;
  }

  // Adds a triangle wound so that its normal (p1 - p0) x (p2 - p0) points
  // along `outward`: seen from that side it passes the winding test.
  void AddFace(int a, int b, int c, Point3 outward, uint8_t baseColour = 0) {
    Point3 n =
        Cross(Sub(vertices_[static_cast<std::size_t>(b)], vertices_[static_cast<std::size_t>(a)]),
              Sub(vertices_[static_cast<std::size_t>(c)], vertices_[static_cast<std::size_t>(a)]));
    if (Dot(n, outward) < 0) {
      std::swap(b, c);
      n = {-n.x, -n.y, -n.z};
    }
    faces_.push_back({a, b, c, baseColour});
    faceNormals_.push_back(n);
    for (int v : {a, b, c}) {
      Point3& s = normalSums_[static_cast<std::size_t>(v)];
      const double length = std::sqrt(Dot(n, n));
      if (length > 0) s = {s.x + n.x / length, s.y + n.y / length, s.z + n.z / length};
    }
  }

  // Vertices that no face uses, to reach a given count.
  void PadVertices(std::size_t count) {
    while (vertices_.size() < count) AddVertex({0, 0, 0});
  }

  [[nodiscard]] std::vector<uint8_t> Build(int16_t distance = 0) const {
    const std::size_t faceCount = faces_.size(), vertexCount = vertices_.size();
    std::vector<uint8_t> block(64 + 24 * faceCount + 12 * vertexCount, 0);
    if (block.size() < 64) return block;  // never; tells the compiler the writes below have room
    std::size_t at = 0;
    const auto put = [&](int value) {
      block[at++] = static_cast<uint8_t>(value);
      block[at++] = static_cast<uint8_t>(value >> 8);
    };
    put(static_cast<int>(faceCount));
    put(static_cast<int>(vertexCount));
    put(distance);
    at = 64;
    for (std::size_t i = 0; i < faceCount; ++i) {
      const Face& f = faces_[i];
      for (int ref : {f.a, f.b, f.c, static_cast<int>(i), f.a, f.b, f.c}) put(6 * ref);
      block[at] = f.baseColour;
      at += 4;
    }
    const auto putVector = [&](Point3 v, double scale) {
      for (double c : {v.x, v.y, v.z}) put(static_cast<int>(std::lround(c * scale)));
    };
    for (const Point3& v : vertices_) putVector(v, 1.0);
    for (const auto* normals : {&faceNormals_, &normalSums_}) {
      for (const Point3& n : *normals) {
        const double length = std::sqrt(Dot(n, n));
        putVector(n, length > 0 ? 4096.0 / length : 0.0);  // degenerate faces get 0
      }
    }
    return block;
  }

  [[nodiscard]] const std::vector<Point3>& vertices() const { return vertices_; }

 private:
  struct Face {
    int a, b, c;
    uint8_t baseColour;
  };
  std::vector<Point3> vertices_;
  std::vector<Point3> normalSums_;
  std::vector<Face> faces_;
  std::vector<Point3> faceNormals_;
};

// A torus about the z axis: `ring` segments round, `tube` segments across,
// 2 x ring x tube faces and ring x tube vertices.
inline std::vector<uint8_t> MakeTorus(int ring, int tube, double major, double minor,
                                      std::size_t padVerticesTo = 0) {
  ObjectBuilder b;
  const double turn = 2 * std::numbers::pi;
  const auto at = [&](int i, int j) {
    return ((i % ring + ring) % ring) * tube + ((j % tube + tube) % tube);
  };
  for (int i = 0; i < ring; ++i) {
    for (int j = 0; j < tube; ++j) {
      const double u = turn * i / ring, v = turn * j / tube;
      b.AddVertex({(major + minor * std::cos(v)) * std::cos(u),
                   (major + minor * std::cos(v)) * std::sin(u), minor * std::sin(v)});
    }
  }
  for (int i = 0; i < ring; ++i) {
    for (int j = 0; j < tube; ++j) {
      const double u = turn * (i + 0.5) / ring, v = turn * (j + 0.5) / tube;
      const Point3 outward{std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v)};
      // Colour bands make the painter's order visible in flat previews.
      const auto colour = static_cast<uint8_t>((i / 4) % 2 == 0 ? 0 : 96);
      b.AddFace(at(i, j), at(i + 1, j), at(i + 1, j + 1), outward, colour);
      b.AddFace(at(i, j), at(i + 1, j + 1), at(i, j + 1), outward, colour);
    }
  }
  b.PadVertices(padVerticesTo);
  return b.Build(static_cast<int16_t>(minor));
}

// An axis-aligned cube of half-size `half`, two triangles per side, eight
// vertices shared by all sides.
inline std::vector<uint8_t> MakeCube(double half) {
  ObjectBuilder b;
  for (int i = 0; i < 8; ++i) {
    b.AddVertex({(i & 1) ? half : -half, (i & 2) ? half : -half, (i & 4) ? half : -half});
  }
  const std::array<std::array<int, 4>, 6> sides{
      {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}}};
  const std::array<Point3, 6> out{
      {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}}};
  for (std::size_t s = 0; s < 6; ++s) {
    const auto& q = sides[s];
    const auto colour = static_cast<uint8_t>(s * 32);
    b.AddFace(q[0], q[1], q[2], out[s], colour);
    b.AddFace(q[0], q[2], q[3], out[s], colour);
  }
  return b.Build(static_cast<int16_t>(half));
}

// The two objects the scenes draw have these counts.
inline std::vector<uint8_t> MakeWaterSceneLikeObject() { return MakeTorus(32, 16, 1000, 420); }
inline std::vector<uint8_t> MakePulseSceneLikeObject() { return MakeTorus(43, 10, 700, 260, 456); }

// A texture item (header, palette, texels) whose texels come from `texel`.
template <typename F>
std::vector<uint8_t> MakeTexture(F texel) {
  std::vector<uint8_t> item(778 + 65536, 0);
  const char magic[4] = {'R', 'I', 'X', '3'};
  for (int i = 0; i < 4; ++i) item[static_cast<std::size_t>(i)] = static_cast<uint8_t>(magic[i]);
  WriteU16(item.data() + 4, 256);
  WriteU16(item.data() + 6, 256);
  item[8] = 0xAF;
  for (int v = 0; v < 256; ++v) {
    for (int u = 0; u < 256; ++u) {
      item[778 + static_cast<std::size_t>(v * 256 + u)] = static_cast<uint8_t>(texel(u, v));
    }
  }
  return item;
}

}  // namespace velmora::testing
