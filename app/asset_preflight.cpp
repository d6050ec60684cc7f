#include "app/asset_preflight.h"

#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "services/asset_items.h"
#include "music/module_check.h"
#include "render3d/object_format.h"

namespace velmora {
namespace {

constexpr uint16_t kDemoChannels = 14;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

bool ReadAt(std::FILE* file, uint32_t offset, std::vector<uint8_t>& bytes) {
  return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 &&
         std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

std::string Where(const std::string& path, uint32_t offset) {
  return path + ": offset " + std::to_string(offset) + ": ";
}

// "offset N: problem" when the module cannot be played or promises more
// patterns and samples than its item holds (the loader would read the items
// after it as music), else empty.
std::string CheckModuleItem(std::span<const uint8_t> bytes, const AssetItem& item) {
  std::span<const uint8_t, kModuleHeaderSize> header(bytes.data(), kModuleHeaderSize);
  if (const auto problem = CheckModuleHeader(header, kDemoChannels)) {
    return "offset " + std::to_string(item.offset + problem->offset) + ": " + problem->what;
  }
  const ModuleLayout layout = LayoutOf(header, kDemoChannels);
  if (layout.totalBytes > item.size) {
    return "offset " + std::to_string(item.offset + kOrderListOffset) + ": the module's " +
           std::to_string(layout.patternCount) + " patterns and " +
           std::to_string(layout.sampleBytes) + " sample bytes need " +
           std::to_string(layout.totalBytes) + " bytes, more than its item's " +
           std::to_string(item.size);
  }
  return {};
}

}  // namespace

std::string PreflightAssetFile(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return path + ": cannot be read";
  for (const AssetItem& item : kAssetItems) {
    std::vector<uint8_t> bytes(item.size);
    if (item.kind != AssetKind::Module && item.kind != AssetKind::Object) continue;
    if (!ReadAt(file.get(), item.offset, bytes)) return Where(path, item.offset) + "cannot be read";
    if (item.kind == AssetKind::Module) {
      if (std::string problem = CheckModuleItem(bytes, item); !problem.empty()) {
        return path + ": " + problem;
      }
    } else if (const auto problem = CheckObject(bytes, item.offset)) {
      return path + ": " + *problem;
    }
  }
  return {};
}

}  // namespace velmora
