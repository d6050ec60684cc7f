// The item table of an asset file, with the state of each item.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora::tools {

// One line per item: offset, size, kind, name, "ok" or its first problem,
// and what the item is; then a line with the module's sync cell count.
std::vector<std::string> ListAssetFile(std::span<const uint8_t> file);

}  // namespace velmora::tools
