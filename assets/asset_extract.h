// Export of an asset file's items: pictures and height maps as PNG, the
// polar map as two grey PNGs, objects as Wavefront OBJ, the module as .mod.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace velmora::tools {

// Writes the files into `directory` (created if missing) and returns their
// paths. Items that the file does not hold in full are skipped.
std::vector<std::filesystem::path> ExtractAssetFile(std::span<const uint8_t> file,
                                                    const std::filesystem::path& directory);

}  // namespace velmora::tools
