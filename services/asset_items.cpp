#include "services/asset_items.h"

namespace velmora {

std::string_view AssetKindName(AssetKind kind) {
  switch (kind) {
    case AssetKind::Module: return "module";
    case AssetKind::Object: return "object";
    case AssetKind::RawImage: return "RawImage";
    case AssetKind::PolarMap: return "PolarMap";
    case AssetKind::RixImage: return "RixImage";
  }
  return "unknown";
}

const AssetItem* FindAssetItem(std::string_view name) {
  for (const AssetItem& item : kAssetItems) {
    if (item.name == name) return &item;
  }
  return nullptr;
}

}  // namespace velmora
