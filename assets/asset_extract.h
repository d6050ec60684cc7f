// Export of an asset file's items: pictures and height maps as PNG, the
// polar map as two grey PNGs, objects as Wavefront OBJ, the module as .mod.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "demo/asset_file_check.h"

namespace velmora::tools {

struct Extraction {
  std::vector<std::filesystem::path> written;
  // One for each item left out: the file ends inside it, or it is an object
  // whose counts or references no OBJ file can say.
  std::vector<AssetProblem> skipped;
};

// Writes the files of every item it can into `directory` (created if
// missing). Throws std::runtime_error "PATH: problem" when a file cannot be
// written.
Extraction ExtractAssetFile(std::span<const uint8_t> file, const std::filesystem::path& directory);

}  // namespace velmora::tools
