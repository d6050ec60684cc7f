// Wavefront OBJ meshes read into the builder's mesh form: vertices as they
// stand (object units, y growing downwards on the screen) and faces in their
// vertex order, polygons split into fans. This is how `extract` writes them.
#pragma once

#include <filesystem>
#include <string_view>

#include "default_show/meshes.h"

namespace velmora::tools {

// Throws std::runtime_error "NAME:LINE: problem" for anything it cannot take.
[[nodiscard]] Mesh ParseObj(std::string_view text, const std::string& name);
[[nodiscard]] Mesh ReadObjFile(const std::filesystem::path& path);

}  // namespace velmora::tools
