// The default asset file, built once per test program.
#pragma once

#include <cstdint>
#include <vector>

#include "default_show/asset_builder.h"

namespace velmora::tools {

inline const std::vector<uint8_t>& BuiltAssetFile() {
  static const std::vector<uint8_t> file = BuildDefaultAssetFile();
  return file;
}

}  // namespace velmora::tools
