/*
 * Parses Wavefront OBJ text line by line into a Mesh. Only "v" lines become vertices and only "f"
 * lines become triangles; every other keyword is passed over. Each line gets a LineError holding
 * "NAME:LINE: ", so any refusal throws with its position. Faces are resolved against the vertices
 * read so far, so a face must come after the vertices it uses. Polygons are split into fans from
 * their first corner.
 */
#include "assets/obj_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora::tools {
namespace {

class LineError {
 public:
  // The prefix is built once for each line, even when that line never fails.
  LineError(const std::string& name, int line) : where_(name + ":" + std::to_string(line) + ": ") {}
  [[noreturn]] void Fail(const std::string& problem) const {
    throw std::runtime_error(where_ + problem);
  }

 private:
  std::string where_;
};

// Appending avoids a false -Wrestrict of GCC 12 on literal + string.
std::string Quoted(std::string_view word, const char* problem) {
  std::string text = "'";
  text.append(word);
  text += "' ";
  text += problem;
  return text;
}

// Splits on spaces, tabs and carriage returns, so CRLF files parse, and runs of blanks never give
// empty words.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

double Number(std::string_view word, const LineError& error) {
  // std::from_chars for double is not in every standard library we build
  // with; strtod on a bounded copy does the same here.
  const std::string copy(word);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // The whole word must be used up, so "1.5x" is refused rather than read as 1.5.
  if (end != copy.c_str() + copy.size()) error.Fail(Quoted(copy, "is not a number"));
  return value;
}

// "7", "7/2", "7//3", "7/2/3", or negative (counted back from the last vertex).
int VertexIndex(std::string_view word, std::size_t vertexCount, const LineError& error) {
  // Only the part before the first slash is read; texture and normal indices are ignored. Index 0
  // is refused.
  const std::string_view first = word.substr(0, word.find('/'));
  long index = 0;
  const auto [end, failure] = std::from_chars(first.data(), first.data() + first.size(), index);
  if (failure != std::errc{} || end != first.data() + first.size() || index == 0) {
    error.Fail(Quoted(word, "is not a vertex reference"));
  }
  const long count = static_cast<long>(vertexCount);
  // Positive references count from 1, negative ones back from the last vertex. With 10 vertices, 3
  // resolves to 2 and -1 resolves to 9.
  const long resolved = index > 0 ? index - 1 : count + index;
  if (resolved < 0 || resolved >= count) {
    error.Fail("vertex " + std::to_string(index) + " is not defined (" + std::to_string(count) +
               " vertices so far)");
  }
  return static_cast<int>(resolved);
}

}  // namespace

Mesh ParseObj(std::string_view text, const std::string& name) {
  Mesh mesh;
  int lineNumber = 0;
  std::size_t at = 0;
  // `<=` also reads a last line with no newline. Text ending in '\n' gives one more empty line,
  // and that line is skipped.
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    const LineError error(name, lineNumber);
    // Everything from '#' onward is a comment.
    const auto words = Words(line.substr(0, line.find('#')));
    if (words.empty()) continue;
    if (words[0] == "v") {
      // Words after z, such as a w coordinate, are ignored.
      if (words.size() < 4) error.Fail("a vertex needs x, y and z");
      mesh.vertices.push_back(
          {Number(words[1], error), Number(words[2], error), Number(words[3], error)});
    } else if (words[0] == "f") {
      if (words.size() < 4) error.Fail("a face needs at least three vertices");
      std::vector<int> corners;
      for (std::size_t k = 1; k < words.size(); ++k) {
        corners.push_back(VertexIndex(words[k], mesh.vertices.size(), error));
      }
      // A fan from corner 0: the quad 1 2 3 4 becomes (1,2,3) and (1,3,4).
      for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
        const std::array<int, 3> face{corners[0], corners[k], corners[k + 1]};
        // A repeated corner in any fan triangle refuses the whole file, not just that face.
        if (face[0] == face[1] || face[1] == face[2] || face[0] == face[2]) {
          error.Fail("a face uses one vertex twice");
        }
        mesh.faces.push_back(face);
      }
    }
    // Normals, texture coordinates, groups and materials are not used.
  }
  // A file with vertices but no face is refused.
  if (mesh.faces.empty()) throw std::runtime_error(name + ": no faces");
  return mesh;
}

Mesh ReadObjFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot open");
  std::ostringstream text;
  text << in.rdbuf();
  return ParseObj(text.str(), path.string());
}

}  // namespace velmora::tools
