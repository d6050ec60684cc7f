// The reverse of extract: an asset file from a folder of PNG pictures, OBJ
// meshes and a module, each named for its item as extract names it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::tools {

// The files pack reads for the items, in file order.
std::vector<std::filesystem::path> PackSources(const std::filesystem::path& directory);

// Throws std::runtime_error with one line "FILE: problem" naming the first
// file that does not fit the layout.
std::vector<uint8_t> PackAssetFolder(const std::filesystem::path& directory);

}  // namespace velmora::tools
