// The default asset file: a short plain-text header, zeros up to the data
// region, then every item of the table at its offset and size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::tools {

std::string AssetFileHeaderText();
std::vector<uint8_t> BuildDefaultAssetFile();

}  // namespace velmora::tools
