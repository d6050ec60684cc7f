/*
 * Builds the text table of an asset file: a header line, then one formatted line per item of
 * kAssetItems with a status from a bounds test or from CheckAssetItem. A last line gives the
 * module's sync cell count when the module lies wholly inside the file.
 */
#include "assets/asset_list.h"

#include <cstdio>

#include "demo/asset_file_check.h"
#include "services/asset_items.h"

namespace velmora::tools {

std::vector<std::string> ListAssetFile(std::span<const uint8_t> file) {
  std::vector<std::string> lines{"   offset     size kind      name              status"};
  for (const AssetItem& item : kAssetItems) {
    std::string status = "ok";
    // Widening to size_t keeps offset plus size from wrapping, and an item cut off by the file's
    // end is reported without being checked.
    if (size_t{item.offset} + item.size > file.size()) {
      status = "missing: file ends at " + std::to_string(file.size());
    } else {
      const std::vector<AssetProblem> problems = CheckAssetItem(file, item);
      if (!problems.empty()) status = "BAD: " + problems.front().message;
    }
    // snprintf cuts a line that is too long at 127 characters rather than writing past the buffer.
    char line[128];
    std::snprintf(line, sizeof line, "%9u %8u %-9s %-17s ", static_cast<unsigned>(item.offset),
                  static_cast<unsigned>(item.size), std::string(AssetKindName(item.kind)).c_str(),
                  std::string(item.name).c_str());
    lines.push_back(line + status + " - " + std::string(item.description));
  }
  const AssetItem& module = *FindAssetItem("module");
  // If the file ends before the module's end, the count line is left out.
  if (file.size() >= module.offset + module.size) {
    lines.push_back("sync cells in the song: " +
                    std::to_string(CountSyncCells(file.subspan(module.offset, module.size))));
  }
  return lines;
}

}  // namespace velmora::tools
