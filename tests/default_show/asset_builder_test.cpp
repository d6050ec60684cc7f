// The default asset file: deterministic, of the layout's size, and accepted
// by the checker, which names the item of every damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "services/asset_items.h"
#include "support/built_asset_file.h"
#include "assets/asset_check.h"
#include "assets/asset_list.h"

namespace velmora::tools {
namespace {

TEST(AssetBuilder, TwoBuildsAreByteIdenticalAndOfTheLayoutsSize) {
  const std::vector<uint8_t>& first = BuiltAssetFile();
  EXPECT_EQ(first.size(), 1'826'622u);
  EXPECT_TRUE(BuildDefaultAssetFile() == first);
}

TEST(AssetBuilder, HeaderTextThenZerosUpToTheDataRegion) {
  const std::vector<uint8_t>& file = BuiltAssetFile();
  const std::string header = AssetFileHeaderText();
  EXPECT_EQ(std::string(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(header.size())), header);
  EXPECT_NE(header.find("polar_map"), std::string::npos);
  EXPECT_TRUE(std::all_of(file.begin() + static_cast<std::ptrdiff_t>(header.size()), file.begin() + kDataRegionStart,
                          [](uint8_t b) { return b == 0; }));
}

TEST(AssetCheck, AcceptsTheBuiltFile) {
  const auto problems = CheckAssetFile(BuiltAssetFile());
  for (const auto& p : problems) ADD_FAILURE() << FormatProblem("velmora.exe", p);
  for (const std::string& line : ListAssetFile(BuiltAssetFile())) EXPECT_EQ(line.find("BAD"), std::string::npos) << line;
}

void PutLittle16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
  f[at] = static_cast<uint8_t>(v & 0xFF);
  f[at + 1] = static_cast<uint8_t>(v >> 8);
}

struct Damage {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> apply;
  const char* item;       // the item the first problem names
  uint32_t offset;        // where it points
  const char* message;    // part of its text
};

TEST(AssetCheck, NamesTheItemAndOffsetOfEachDamage) {
  const AssetItem& whirl = *FindAssetItem("whirl");
  const AssetItem& pulse = *FindAssetItem("object_pulse");
  const AssetItem& base = *FindAssetItem("height_map_base");
  const AssetItem& module = *FindAssetItem("module");
  const uint32_t faceTen = pulse.offset + 64 + 18 * 10;
  const Damage cases[] = {
      {"truncated", [](auto& f) { f.resize(1'800'000); }, "file", 1'800'000, "file has 1800000 bytes"},
      {"picture magic", [&](auto& f) { f[whirl.offset + 3] = '4'; }, "whirl", whirl.offset, "RIX3"},
      {"picture size", [&](auto& f) { PutLittle16(f, whirl.offset + 6, 200); }, "whirl", whirl.offset + 4, "256x200"},
      {"palette type", [&](auto& f) { f[whirl.offset + 8] = 0xAE; }, "whirl", whirl.offset + 8, "palette type"},
      {"palette value", [&](auto& f) { f[base.offset + 63'999 + 5] = 64; }, "height_map_base", base.offset + 63'999 + 5, "above 63"},
      {"vertex reference", [&](auto& f) { PutLittle16(f, faceTen + 2, 7); }, "object_pulse", faceTen + 2, "vertex reference 7"},
      {"reference past the array", [&](auto& f) { PutLittle16(f, faceTen + 6, 860 * 6); }, "object_pulse", faceTen + 6, "face normal reference"},
      {"face count", [&](auto& f) { PutLittle16(f, pulse.offset, 861); }, "object_pulse", pulse.offset, "861 faces"},
      {"normal length", [&](auto& f) { PutLittle16(f, pulse.offset + pulse.size - 2, 0); PutLittle16(f, pulse.offset + pulse.size - 4, 0); PutLittle16(f, pulse.offset + pulse.size - 6, 100); },
       "object_pulse", pulse.offset + pulse.size - 6, "vertex normal 455"},
      {"song length", [&](auto& f) { f[module.offset + 950] = 0; }, "module", module.offset + 950, "song length 0"},
      {"signature", [&](auto& f) { f[module.offset + 1080] = 'X'; }, "module", module.offset + 1080, "14CH"},
      {"sample volume", [&](auto& f) { f[module.offset + 20 + 25] = 65; }, "module", module.offset + 45, "sample 1 has volume 65"},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.what);
    std::vector<uint8_t> copy = BuiltAssetFile();
    d.apply(copy);
    const auto problems = CheckAssetFile(copy);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.front().item, d.item);
    EXPECT_EQ(problems.front().offset, d.offset);
    EXPECT_NE(problems.front().message.find(d.message), std::string::npos) << problems.front().message;
    const std::string line = FormatProblem("copy.exe", problems.front());
    EXPECT_EQ(line.find('\n'), std::string::npos);
    const std::string where = std::string(d.item) == "file" ? "" : "item " + std::string(d.item) + " at ";
    EXPECT_EQ(line.rfind("copy.exe: " + where + "offset " + std::to_string(d.offset), 0), 0u) << line;
  }
}

TEST(AssetCheck, TruncationNamesEveryItemCutShort) {
  std::vector<uint8_t> copy = BuiltAssetFile();
  copy.resize(FindAssetItem("whirl")->offset + 100);
  const auto problems = CheckAssetFile(copy);
  std::vector<std::string> cut;
  for (const auto& p : problems) {
    if (p.message.find("cut short") != std::string::npos) cut.push_back(p.item);
  }
  EXPECT_EQ(cut, (std::vector<std::string>{"whirl", "water_background", "flow_still_2"}));
}

}  // namespace
}  // namespace velmora::tools
