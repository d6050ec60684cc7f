#include "render3d/object_format.h"

#include <sstream>

namespace velmora {
namespace {

std::string Describe(std::size_t offset, const std::string& problem) {
  std::ostringstream line;
  line << "offset " << offset << ": " << problem;
  return line.str();
}

// A reference must be a whole record offset inside an array of `count` records.
std::optional<std::string> CheckReference(uint16_t reference, std::size_t count, const char* what,
                                          const char* array) {
  if (reference % kVectorRecordSize != 0) {
    return std::string(what) + " reference " + std::to_string(reference) +
           " is not a multiple of 6";
  }
  if (reference / kVectorRecordSize >= count) {
    return std::string(what) + " reference " + std::to_string(reference) + " points past the " +
           array + " (" + std::to_string(count) + " records)";
  }
  return std::nullopt;
}

std::optional<std::string> CheckFace(const FaceRecord& face, const ObjectHeader& header) {
  static const char* const kVertexNames[3] = {"vertex 0", "vertex 1", "vertex 2"};
  static const char* const kNormalNames[3] = {"vertex normal 0", "vertex normal 1",
                                              "vertex normal 2"};
  for (int k = 0; k < 3; ++k) {
    if (auto problem =
            CheckReference(face.vertex[k], header.vertexCount(), kVertexNames[k], "vertex array")) {
      return problem;
    }
  }
  if (auto problem =
          CheckReference(face.faceNormal, header.faceCount(), "face normal", "face normal array")) {
    return problem;
  }
  for (int k = 0; k < 3; ++k) {
    if (auto problem = CheckReference(face.vertexNormal[k], header.vertexCount(), kNormalNames[k],
                                      "vertex normal array")) {
      return problem;
    }
  }
  return std::nullopt;
}

std::optional<std::string> CheckCounts(std::span<const uint8_t> block, const ObjectHeader& header) {
  const std::size_t faces = header.faceCount();
  const std::size_t vertices = header.vertexCount();
  if (faces == 0) return "faceCount is 0";
  if (vertices == 0) return "vertexCount is 0";
  if (faces > kMaxFaces) {
    return "faceCount " + std::to_string(faces) + " exceeds the renderer's " +
           std::to_string(kMaxFaces) + " faces";
  }
  if (vertices > kMaxVertices) {
    return "vertexCount " + std::to_string(vertices) + " exceeds the renderer's " +
           std::to_string(kMaxVertices) + " vertices";
  }
  if (header.shading() == static_cast<int16_t>(ShadingMode::Gouraud) &&
      vertices > kMaxGouraudVertices) {
    return "vertexCount " + std::to_string(vertices) + " exceeds the " +
           std::to_string(kMaxGouraudVertices) + " vertices that Gouraud shading can light";
  }
  if (block.size() < header.blockSize()) {
    return "block is " + std::to_string(block.size()) + " bytes but its counts (" +
           std::to_string(faces) + " faces, " + std::to_string(vertices) + " vertices) need " +
           std::to_string(header.blockSize());
  }
  return std::nullopt;
}

}  // namespace

std::vector<ObjectProblem> ObjectProblems(std::span<const uint8_t> block) {
  if (block.size() < kObjectHeaderSize) {
    return {{0, "object block is " + std::to_string(block.size()) +
                    " bytes, shorter than its 64-byte header"}};
  }
  const ObjectHeader header(block.data());
  if (auto problem = CheckCounts(block, header)) return {{0, std::move(*problem)}};
  std::vector<ObjectProblem> problems;
  for (std::size_t i = 0; i < header.faceCount(); ++i) {
    const std::size_t at = header.faceArray() + kFaceRecordSize * i;
    if (auto problem = CheckFace(FaceRecord::Read(block.data() + at), header)) {
      problems.push_back({at, "face " + std::to_string(i) + ": " + *problem});
    }
  }
  return problems;
}

std::optional<std::string> CheckObject(std::span<const uint8_t> block, std::size_t blockOffset) {
  const std::vector<ObjectProblem> problems = ObjectProblems(block);
  if (problems.empty()) return std::nullopt;
  return Describe(blockOffset + problems.front().offset, problems.front().what);
}

bool ObjectFits(std::span<const uint8_t> block) {
  if (block.size() < kObjectHeaderSize) return false;
  const ObjectHeader header(block.data());
  return !CheckCounts(block, header).has_value();
}

}  // namespace velmora
