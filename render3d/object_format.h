// The layout of a 3D object block: a 64-byte header, the face records, the
// vertices, the face normals and the vertex normals, all little-endian.
// The renderer reads the block in place; a scene writes `distance` and
// `shading` into its loaded copy between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmora {

enum class ShadingMode : int16_t {
  Flat = 0,
  Gouraud = 1,
  PlanarMap = 2,
  EnvMapHalf = 3,
  EnvMap = 4
};

inline constexpr std::size_t kObjectHeaderSize = 64;
inline constexpr std::size_t kFaceRecordSize = 18;
inline constexpr std::size_t kVectorRecordSize = 6;  // a vertex or a normal: x, y, z

// Capacities of the renderer's work arrays. Faces are sorted as 16-bit byte
// offsets of their records (18 x index), which caps the face count.
inline constexpr std::size_t kMaxFaces = 3641;
inline constexpr std::size_t kMaxVertices = 5000;
inline constexpr std::size_t kMaxGouraudVertices = 1667;

inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t ReadI16(const uint8_t* p) { return static_cast<int16_t>(ReadU16(p)); }
inline void WriteU16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

// A view of the header at the start of a loaded object block.
class ObjectHeader {
 public:
  explicit ObjectHeader(const uint8_t* block) : block_(block) {}

  [[nodiscard]] uint16_t faceCount() const { return ReadU16(block_ + 0); }
  [[nodiscard]] uint16_t vertexCount() const { return ReadU16(block_ + 2); }
  [[nodiscard]] int16_t distance() const { return ReadI16(block_ + 4); }
  [[nodiscard]] int16_t shading() const { return ReadI16(block_ + 6); }

  // Where the four arrays start, from the two counts alone.
  [[nodiscard]] std::size_t faceArray() const { return kObjectHeaderSize; }
  [[nodiscard]] std::size_t vertexArray() const {
    return faceArray() + kFaceRecordSize * faceCount();
  }
  [[nodiscard]] std::size_t faceNormalArray() const {
    return vertexArray() + kVectorRecordSize * vertexCount();
  }
  [[nodiscard]] std::size_t vertexNormalArray() const {
    return faceNormalArray() + kVectorRecordSize * faceCount();
  }
  [[nodiscard]] std::size_t blockSize() const {
    return vertexNormalArray() + kVectorRecordSize * vertexCount();
  }

 private:
  const uint8_t* block_;
};

// What a scene writes into its loaded copy before drawing. A block too short
// for a header is left alone.
inline void SetObjectDistance(std::span<uint8_t> block, int16_t distance) {
  if (block.size() >= kObjectHeaderSize)
    WriteU16(block.data() + 4, static_cast<uint16_t>(distance));
}
inline void SetObjectShading(std::span<uint8_t> block, int16_t shading) {
  if (block.size() >= kObjectHeaderSize) WriteU16(block.data() + 6, static_cast<uint16_t>(shading));
}

// One triangle. Every reference is a byte offset into its array (index x 6).
struct FaceRecord {
  uint16_t vertex[3];
  uint16_t faceNormal;
  uint16_t vertexNormal[3];
  uint8_t baseColour;

  static FaceRecord Read(const uint8_t* record) {
    return FaceRecord{{ReadU16(record + 0), ReadU16(record + 2), ReadU16(record + 4)},
                      ReadU16(record + 6),
                      {ReadU16(record + 8), ReadU16(record + 10), ReadU16(record + 12)},
                      record[14]};
  }
};

// A signed 16-bit (x, y, z) record of the vertex or normal arrays.
struct Vector16 {
  int16_t x;
  int16_t y;
  int16_t z;

  static Vector16 Read(const uint8_t* record) {
    return Vector16{ReadI16(record), ReadI16(record + 2), ReadI16(record + 4)};
  }
  friend bool operator==(const Vector16&, const Vector16&) = default;
};

// The set-up step of a draw: the header's values and where the four arrays
// start. References are byte offsets, so a record is found by adding the
// reference to its array's start.
struct ObjectView {
  uint16_t faceCount;
  uint16_t vertexCount;
  int16_t distance;
  int16_t shading;
  const uint8_t* faces;
  const uint8_t* vertices;
  const uint8_t* faceNormals;
  const uint8_t* vertexNormals;

  static ObjectView Of(const uint8_t* block) {
    const ObjectHeader header(block);
    return ObjectView{header.faceCount(),
                      header.vertexCount(),
                      header.distance(),
                      header.shading(),
                      block + header.faceArray(),
                      block + header.vertexArray(),
                      block + header.faceNormalArray(),
                      block + header.vertexNormalArray()};
  }
  [[nodiscard]] Vector16 Vertex(std::size_t index) const {
    return Vector16::Read(vertices + kVectorRecordSize * index);
  }
  [[nodiscard]] Vector16 VertexNormal(std::size_t index) const {
    return Vector16::Read(vertexNormals + kVectorRecordSize * index);
  }
};

// A problem of an object block: where it lies (bytes from the block's first
// byte) and what is wrong there.
struct ObjectProblem {
  std::size_t offset = 0;
  std::string what;
};

// The load-time check of an object block: the size against the counts, the
// counts against the work arrays, and every face reference. A size or count
// problem comes alone (the arrays cannot be located then); else the first bad
// reference of each face, in face order. Reads nothing outside `block`.
[[nodiscard]] std::vector<ObjectProblem> ObjectProblems(std::span<const uint8_t> block);

// The first of ObjectProblems as one line "offset N: problem", or nothing when
// the block is sound; `blockOffset` is added to the offset (the block's
// position in its file).
[[nodiscard]] std::optional<std::string> CheckObject(std::span<const uint8_t> block,
                                                     std::size_t blockOffset = 0);

// True when the header's counts fit the block and the work arrays for its
// current shading; the renderer tests this on every call, since a scene may
// change `shading` after loading.
[[nodiscard]] bool ObjectFits(std::span<const uint8_t> block);

}  // namespace velmora
