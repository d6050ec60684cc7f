// The default asset file: deterministic, of the layout's size, and accepted
// by the check (whose damages tests/demo/asset_file_check_test.cpp names).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "assets/asset_list.h"
#include "demo/asset_file_check.h"
#include "services/asset_items.h"
#include "support/built_asset_file.h"

namespace velmora::tools {
namespace {

// BuiltAssetFile is built once and cached. A fresh build must match it byte for byte, so the build
// depends on no time, randomness or other state.
TEST(AssetBuilder, TwoBuildsAreByteIdenticalAndOfTheLayoutsSize) {
  const std::vector<uint8_t>& first = BuiltAssetFile();
  EXPECT_EQ(first.size(), 1'826'622u);
  EXPECT_TRUE(BuildDefaultAssetFile() == first);
}

TEST(AssetBuilder, HeaderTextThenZerosUpToTheDataRegion) {
  const std::vector<uint8_t>& file = BuiltAssetFile();
  const std::string header = AssetFileHeaderText();
  EXPECT_EQ(std::string(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(header.size())),
            header);
  // The header text must mention the polar_map item.
  EXPECT_NE(header.find("polar_map"), std::string::npos);
  // Every byte from the end of the header text up to kDataRegionStart must be zero.
  EXPECT_TRUE(std::all_of(file.begin() + static_cast<std::ptrdiff_t>(header.size()),
                          file.begin() + kDataRegionStart, [](uint8_t b) { return b == 0; }));
}

TEST(AssetCheck, AcceptsTheBuiltFile) {
  // Each problem the check reports becomes a separate test failure, with its formatted message.
  const auto problems = CheckAssetFile(BuiltAssetFile());
  for (const auto& p : problems) ADD_FAILURE() << FormatProblem("velmora.exe", p);
  for (const std::string& line : ListAssetFile(BuiltAssetFile()))
    EXPECT_EQ(line.find("BAD"), std::string::npos) << line;
}

}  // namespace
}  // namespace velmora::tools
