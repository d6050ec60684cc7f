// The two 3D objects of the default show, built as triangle meshes and laid
// out in the object block layout.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace velmora::tools {

struct Vec3 {
  double x, y, z;
};

// Faces list vertex indices so that cross(v1 - v0, v2 - v0) points outwards:
// seen from outside, with y growing downwards on the screen, the three
// vertices run counter-clockwise and pass the renderer's winding test.
struct Mesh {
  std::vector<Vec3> vertices;
  std::vector<std::array<int, 3>> faces;
  void Append(const Mesh& other);
};

// A (2,3) torus knot tube, `along` rings of `around` vertices.
Mesh TorusKnot(int along, int around, double major, double minor, double tube);
// A sphere of `rings` latitude rings of `segments` vertices, and two poles.
Mesh UvSphere(int rings, int segments, double radius);
// A cone: base polygon of `sides` vertices centred at `base`, a base centre
// vertex, and an apex at base + axis * height.
Mesh Cone(Vec3 base, Vec3 axis, double radius, double height, int sides);

// 1,024 faces, 512 vertices: smooth enough to shine when mapped.
Mesh MappedObjectMesh();
// 860 faces, 456 vertices: a ball with twelve spikes.
Mesh PulseObjectMesh();

// The object block: 64-byte header, faces, vertices, face normals, vertex
// normals; references as byte offsets, normals of length 4096, distance the
// largest absolute z, shading 0.
std::vector<uint8_t> EncodeObject(const Mesh& mesh);

}  // namespace velmora::tools
