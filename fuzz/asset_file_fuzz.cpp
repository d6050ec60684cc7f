// The asset file check and the views it reads through, on the default asset
// file with one stretch of one item overwritten by the input:
//   byte 0     which item (modulo the 19 items)
//   byte 1     bit 0: the file ends where the patch ends (a truncated file);
//              bit 1: check and list the whole file, not only the item
//   bytes 2-4  where in the item the patch starts (little-endian, modulo its size)
//   the rest   the patch
// Each item is also put through velmora's scope of the check (what stops the
// show) and the picture views. Every problem must be one line; nothing may be
// read outside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "assets/asset_list.h"
#include "default_show/asset_builder.h"
#include "demo/asset_file_check.h"
#include "services/asset_items.h"
#include "services/pictures.h"

namespace {

using velmora::AssetItem;
using velmora::AssetKind;

void ExpectOneLine(const std::string& line) {
  if (line.empty() || line.find('\n') != std::string::npos) std::abort();
}

void Report(const std::vector<velmora::AssetProblem>& problems) {
  for (const auto& p : problems) ExpectOneLine(velmora::FormatProblem("velmora.exe", p));
}

// The picture views the scenes' readers use.
void PictureViews(std::span<const uint8_t> bytes, const AssetItem& item) {
  switch (item.kind) {
    case AssetKind::Module:
    case AssetKind::Object: break;
    case AssetKind::RixImage: {
      const velmora::RixImage image(bytes);
      if (image.palette().size() != velmora::kPaletteBytes) std::abort();
      if (image.pixels().size() != size_t{item.width} * item.height) std::abort();
      break;
    }
    case AssetKind::RawImage:
      if (velmora::RawImage(bytes).palette().size() != velmora::kPaletteBytes) std::abort();
      break;
    case AssetKind::PolarMap: break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::vector<uint8_t> file = velmora::tools::BuildDefaultAssetFile();
  if (size < 5) return 0;
  const AssetItem& item = velmora::kAssetItems[data[0] % velmora::kAssetItems.size()];
  const bool truncate = (data[1] & 1u) != 0;
  const bool whole = (data[1] & 2u) != 0;
  const uint32_t at = (data[2] | uint32_t{data[3]} << 8 | uint32_t{data[4]} << 16) % item.size;
  const std::span<const uint8_t> patch(data + 5, std::min<size_t>(size - 5, item.size - at));

  // Patch in place and put the bytes back afterwards: cheaper than a copy.
  const size_t start = size_t{item.offset} + at;
  const std::vector<uint8_t> kept(file.begin() + static_cast<std::ptrdiff_t>(start),
                                  file.begin() + static_cast<std::ptrdiff_t>(start + patch.size()));
  std::copy(patch.begin(), patch.end(), file.begin() + static_cast<std::ptrdiff_t>(start));
  const std::span<const uint8_t> seen =
      truncate ? std::span<const uint8_t>(file).first(start + patch.size())
               : std::span<const uint8_t>(file);

  if (size_t{item.offset} + item.size <= seen.size()) {
    Report(velmora::CheckAssetItem(seen, item));
    // What velmora refuses is a part of what check reports.
    const auto stoppers =
        velmora::CheckAssetItem(seen, item, velmora::CheckScope::WhatStopsTheShow);
    Report(stoppers);
    for (const auto& p : stoppers) {
      if (!p.stopsShow) std::abort();
    }
    PictureViews(seen.subspan(item.offset, item.size), item);
  }
  if (truncate || whole) {
    Report(velmora::CheckAssetFile(seen));
    for (const std::string& line : velmora::tools::ListAssetFile(seen)) ExpectOneLine(line);
    (void)velmora::CountSyncCells(
        seen.subspan(std::min<size_t>(velmora::kDataRegionStart, seen.size())));
  }
  std::copy(kept.begin(), kept.end(), file.begin() + static_cast<std::ptrdiff_t>(start));
  return 0;
}
