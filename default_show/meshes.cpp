/*
 * Builds triangle meshes for the show's objects and packs them into 16-bit little-endian words.
 * The shape builders push vertices, add faces by index, then call OrientOutward, which flips any
 * face whose winding normal points towards a chosen inside point. Mesh::Append merges meshes by
 * offsetting indices, which PulseObjectMesh uses to set twelve cones into a sphere. EncodeObject
 * rounds coordinates to 16 bits first and derives every normal from those rounded values.
 */
#include "default_show/meshes.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace velmora::tools {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
Vec3 Normalised(Vec3 a) { return a * (1.0 / Length(a)); }

// The cross product follows the winding by the right-hand rule, and its length is twice the
// triangle's area, which EncodeObject uses to weight vertex normals.
Vec3 FaceCross(const std::vector<Vec3>& v, const std::array<int, 3>& f) {
  const Vec3 a = v[static_cast<size_t>(f[0])];
  return Cross(v[static_cast<size_t>(f[1])] - a, v[static_cast<size_t>(f[2])] - a);
}

Vec3 FaceCentre(const std::vector<Vec3>& v, const std::array<int, 3>& f) {
  return (v[static_cast<size_t>(f[0])] + v[static_cast<size_t>(f[1])] +
          v[static_cast<size_t>(f[2])]) *
         (1.0 / 3.0);
}

// Turn each face so that it faces away from the point inside(face index).
template <typename Inside>
void OrientOutward(Mesh& mesh, Inside inside) {
  for (size_t i = 0; i < mesh.faces.size(); ++i) {
    auto& f = mesh.faces[i];
    // A negative dot means the normal points from the face towards the inside point. Swapping the
    // last two vertices reverses the winding and so the normal, and f[0] stays put, which
    // TorusKnot's inside lambda reads.
    if (Dot(FaceCross(mesh.vertices, f), FaceCentre(mesh.vertices, f) - inside(i)) < 0.0)
      std::swap(f[1], f[2]);
  }
}

// Two triangles per quad of a grid that wraps in both directions.
void AddWrappedGrid(Mesh& mesh, int rows, int columns, int first) {
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < columns; ++j) {
      // Vertex (i, j) has index first + i·columns + j. The modulo joins the last row to the first
      // and the last column to the first, so the grid gives 2·rows·columns faces with no seam; 64
      // by 8 gives 1024.
      const int a = first + i * columns + j;
      const int b = first + ((i + 1) % rows) * columns + j;
      const int c = first + ((i + 1) % rows) * columns + (j + 1) % columns;
      const int d = first + i * columns + (j + 1) % columns;
      mesh.faces.push_back({a, b, c});
      mesh.faces.push_back({a, c, d});
    }
  }
}

// The point circles the axis twice (2t) while looping three times around the core (3t), so the
// curve closes at t = 2π.
Vec3 KnotPoint(double t, double major, double minor) {
  const double r = major + minor * std::cos(3.0 * t);
  return {r * std::cos(2.0 * t), r * std::sin(2.0 * t), minor * std::sin(3.0 * t)};
}

// Rounds to nearest and throws, rather than wrapping, when the result leaves −32768..32767.
int16_t ToWord(double value) {
  const long v = std::lround(value);
  if (v < -32768 || v > 32767) throw std::out_of_range("object coordinate beyond 16 bits");
  return static_cast<int16_t>(v);
}

void PutWord(std::vector<uint8_t>& out, int value) {
  // Negative values become their two's complement through the unsigned cast; the low byte goes
  // first.
  const auto u = static_cast<uint16_t>(value);
  out.push_back(static_cast<uint8_t>(u & 0xFFu));
  out.push_back(static_cast<uint8_t>(u >> 8));
}

void PutUnit4096(std::vector<uint8_t>& out, Vec3 n) {
  // The vector is scaled to length 4096, so each component lies in −4096..4096 and fits a word.
  const Vec3 u = Normalised(n) * 4096.0;
  PutWord(out, ToWord(u.x));
  PutWord(out, ToWord(u.y));
  PutWord(out, ToWord(u.z));
}

}  // namespace

void Mesh::Append(const Mesh& other) {
  // Indices from `other` are shifted by this mesh's vertex count before its vertices are added, so
  // they still name the same points.
  const int first = static_cast<int>(vertices.size());
  vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
  for (const auto& f : other.faces) faces.push_back({f[0] + first, f[1] + first, f[2] + first});
}

Mesh TorusKnot(int along, int around, double major, double minor, double tube) {
  Mesh mesh;
  std::vector<Vec3> centres;
  for (int i = 0; i < along; ++i) {
    const double t = kTwoPi * i / along;
    // Central differences with step h give the first and second derivatives. The normal is the
    // part of the second derivative perpendicular to the tangent, and the binormal completes a
    // right-handed frame in which each ring of `around` vertices lies at radius `tube`.
    constexpr double h = 1e-4;
    const Vec3 p = KnotPoint(t, major, minor);
    const Vec3 d1 = (KnotPoint(t + h, major, minor) - KnotPoint(t - h, major, minor)) * (0.5 / h);
    const Vec3 d2 = (KnotPoint(t + h, major, minor) - p * 2.0 + KnotPoint(t - h, major, minor)) *
                    (1.0 / (h * h));
    const Vec3 tangent = Normalised(d1);
    const Vec3 normal = Normalised(d2 - tangent * Dot(d2, tangent));
    const Vec3 binormal = Cross(tangent, normal);
    centres.push_back(p);
    for (int j = 0; j < around; ++j) {
      const double a = kTwoPi * j / around;
      mesh.vertices.push_back(p + (normal * std::cos(a) + binormal * std::sin(a)) * tube);
    }
  }
  AddWrappedGrid(mesh, along, around, 0);
  OrientOutward(mesh, [&](size_t face) {
    // Each face's first vertex lies on ring (vertex / around); the tube's axis runs there.
    const int ring = mesh.faces[face][0] / around;
    const Vec3 a = centres[static_cast<size_t>(ring)];
    // (ring + 1) % along wraps the last ring's faces onto the first centre, matching the grid's
    // wrap; the midpoint lies between the two rings the face spans.
    const Vec3 b = centres[static_cast<size_t>((ring + 1) % along)];
    return (a + b) * 0.5;
  });
  return mesh;
}

Mesh UvSphere(int rings, int segments, double radius) {
  Mesh mesh;
  mesh.vertices.push_back({0.0, -radius, 0.0});
  for (int i = 1; i <= rings; ++i) {
    // Polar angles π·i/(rings+1) for i = 1..rings leave out both poles, which get single vertices,
    // so the sphere has rings·segments + 2 vertices.
    const double polar = std::numbers::pi * i / (rings + 1);
    for (int j = 0; j < segments; ++j) {
      const double a = kTwoPi * j / segments;
      mesh.vertices.push_back({radius * std::sin(polar) * std::cos(a), -radius * std::cos(polar),
                               radius * std::sin(polar) * std::sin(a)});
    }
  }
  mesh.vertices.push_back({0.0, radius, 0.0});
  const int south = static_cast<int>(mesh.vertices.size()) - 1;
  // j % segments lets j + 1 at the last segment wrap to 0, closing each band.
  auto ringVertex = [&](int ring, int j) { return 1 + (ring - 1) * segments + (j % segments); };
  for (int j = 0; j < segments; ++j)
    mesh.faces.push_back({0, ringVertex(1, j), ringVertex(1, j + 1)});
  for (int i = 1; i < rings; ++i) {
    for (int j = 0; j < segments; ++j) {
      mesh.faces.push_back({ringVertex(i, j), ringVertex(i + 1, j), ringVertex(i + 1, j + 1)});
      mesh.faces.push_back({ringVertex(i, j), ringVertex(i + 1, j + 1), ringVertex(i, j + 1)});
    }
  }
  for (int j = 0; j < segments; ++j)
    mesh.faces.push_back({south, ringVertex(rings, j + 1), ringVertex(rings, j)});
  // The sphere is centred on the origin, so the origin lies inside it and every face can be turned
  // away from it.
  OrientOutward(mesh, [](size_t) { return Vec3{0.0, 0.0, 0.0}; });
  return mesh;
}

Mesh Cone(Vec3 base, Vec3 axis, double radius, double height, int sides) {
  Mesh mesh;
  const Vec3 w = Normalised(axis);
  // The helper axis is chosen away from w, so the cross product is never near zero; u, v and w
  // then form an orthonormal frame.
  const Vec3 helper = std::abs(w.x) < 0.9 ? Vec3{1.0, 0.0, 0.0} : Vec3{0.0, 1.0, 0.0};
  const Vec3 u = Normalised(Cross(w, helper));
  const Vec3 v = Cross(w, u);
  for (int j = 0; j < sides; ++j) {
    const double a = kTwoPi * j / sides;
    mesh.vertices.push_back(base + (u * std::cos(a) + v * std::sin(a)) * radius);
  }
  // Vertices 0..sides−1 form the base rim, followed by the base centre and the apex. Each side
  // adds one slanted face and one base face, 2·sides faces in all.
  const int centre = sides;
  const int apex = sides + 1;
  mesh.vertices.push_back(base);
  mesh.vertices.push_back(base + w * height);
  for (int j = 0; j < sides; ++j) {
    mesh.faces.push_back({j, (j + 1) % sides, apex});
    mesh.faces.push_back({j, centre, (j + 1) % sides});
  }
  // A quarter of the way up the axis lies inside the cone for any positive radius and height, so
  // both the sides and the base turn away from it.
  const Vec3 inside = base + w * (height / 4.0);
  OrientOutward(mesh, [&](size_t) { return inside; });
  return mesh;
}

// 64 rings of 8 give 512 vertices and 1024 faces. The farthest point lies 820 + 380 + 240 = 1440
// from the axis, inside a word.
Mesh MappedObjectMesh() { return TorusKnot(64, 8, 820.0, 380.0, 240.0); }

Mesh PulseObjectMesh() {
  Mesh mesh = UvSphere(13, 22, 520.0);
  // Spikes along the twelve vertex directions of an icosahedron.
  const double phi = (1.0 + std::sqrt(5.0)) / 2.0;
  const Vec3 directions[12] = {{-1, phi, 0}, {1, phi, 0}, {-1, -phi, 0}, {1, -phi, 0},
                               {0, -1, phi}, {0, 1, phi}, {0, -1, -phi}, {0, 1, -phi},
                               {phi, 0, -1}, {phi, 0, 1}, {-phi, 0, -1}, {-phi, 0, 1}};
  // Each cone's base sits 470 along its direction, so its rim (radius 120, about 485 from the
  // centre) is buried in the 520 sphere, and the apex stands out at 970.
  for (const Vec3& d : directions) {
    const Vec3 w = Normalised(d);
    mesh.Append(Cone(w * 470.0, w, 120.0, 500.0, 12));
  }
  return mesh;
}

std::vector<uint8_t> EncodeObject(const Mesh& mesh) {
  const size_t faces = mesh.faces.size();
  const size_t vertices = mesh.vertices.size();
  std::vector<Vec3> stored;
  double distance = 0.0;
  // Every coordinate is rounded through ToWord first, so an out-of-range mesh throws before any
  // byte is written; `distance` ends as the largest stored |z|.
  for (const Vec3& v : mesh.vertices) {
    stored.push_back({static_cast<double>(ToWord(v.x)), static_cast<double>(ToWord(v.y)),
                      static_cast<double>(ToWord(v.z))});
    distance = std::max(distance, std::abs(stored.back().z));
  }
  std::vector<uint8_t> out;
  out.reserve(64 + 24 * faces + 12 * vertices);
  PutWord(out, static_cast<int>(faces));
  PutWord(out, static_cast<int>(vertices));
  PutWord(out, static_cast<int>(distance));
  PutWord(out, 0);  // shading: the scenes choose their own
  // The four header words take 8 bytes, and the rest of the 64-byte header is zeros.
  out.resize(64, 0);
  for (size_t i = 0; i < faces; ++i) {
    const auto& f = mesh.faces[i];
    // Each index is written times 6, the size of one three-word record. Face i's normal is record
    // i of the face-normal table, and each vertex normal shares its vertex's index, so a face
    // record is 18 bytes.
    for (int k : f) PutWord(out, k * 6);
    PutWord(out, static_cast<int>(i * 6));
    for (int k : f) PutWord(out, k * 6);  // each vertex has its own normal
    out.insert(out.end(), 4, 0);          // baseColour 0 and padding
  }
  // The vertex table follows the faces; after it come the face normals in face order, then one
  // normal per vertex.
  for (const Vec3& v : stored) {
    PutWord(out, static_cast<int>(v.x));
    PutWord(out, static_cast<int>(v.y));
    PutWord(out, static_cast<int>(v.z));
  }
  // Normals from the stored (rounded) coordinates, so they agree with what is drawn.
  std::vector<Vec3> vertexSum(vertices, Vec3{0.0, 0.0, 0.0});
  for (const auto& f : mesh.faces) {
    const Vec3 n = FaceCross(stored, f);
    PutUnit4096(out, n);
    for (int k : f)
      vertexSum[static_cast<size_t>(k)] = vertexSum[static_cast<size_t>(k)] + n;  // area-weighted
  }
  // The summed cross products weight each face by its area, and normalising happens only here,
  // once per vertex.
  for (const Vec3& n : vertexSum) PutUnit4096(out, n);
  return out;
}

}  // namespace velmora::tools
