// The items of the asset file: where each one lies, how big it is and what
// kind of data it holds. Every reader of the asset file and the asset tool
// take offsets and sizes from this one table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace velmora {

// The asset file's name, as the demo opens it through DOS.
inline constexpr const char* kAssetFileName = "velmora.exe";

// The bytes before the data region are the DOS program itself; the data
// region runs from here to the end of the file.
inline constexpr uint32_t kDataRegionStart = 23'370;
inline constexpr uint32_t kAssetFileSize = 1'826'622;

enum class AssetKind : uint8_t {
  Module,    // tracker module, 14 channels
  Object,    // 3D object block
  RawImage,  // 63,999 pixels of a 320x200 picture, then a palette
  PolarMap,  // angle and radius byte per screen pixel, then one spare byte
  RixImage,  // "RIX3" header, palette, pixels
};

std::string_view AssetKindName(AssetKind kind);

struct AssetItem {
  std::string_view name;  // short name, also used for extracted files
  uint32_t offset;        // absolute offset in the asset file
  uint32_t size;          // bytes the item takes in the file
  AssetKind kind;
  uint16_t width = 0;        // RixImage, RawImage: picture width
  uint16_t height = 0;       // RixImage, RawImage: picture height
  uint16_t faceCount = 0;    // Object
  uint16_t vertexCount = 0;  // Object
  std::string_view description;
};

inline constexpr std::array<AssetItem, 19> kAssetItems{{
    {"module", 23'370, 574'996, AssetKind::Module, 0, 0, 0, 0,
     "tracker module: 14 channels, 28 patterns, 31 samples"},
    {"object_mapped", 598'366, 30'784, AssetKind::Object, 0, 0, 1024, 512,
     "3D object, environment-mapped under water (scene 3)"},
    {"object_pulse", 629'150, 26'176, AssetKind::Object, 0, 0, 860, 456,
     "3D object, flat-shaded and pulsing (scene 4)"},
    {"height_map_2", 655'326, 64'767, AssetKind::RawImage, 320, 200, 0, 0,
     "second height map, rises first (scene 1)"},
    {"height_map_4", 720'093, 64'767, AssetKind::RawImage, 320, 200, 0, 0,
     "fourth height map, replaces the second (scene 1)"},
    {"height_map_3", 784'860, 64'767, AssetKind::RawImage, 320, 200, 0, 0,
     "third height map (scene 1)"},
    {"polar_map", 849'627, 128'001, AssetKind::PolarMap, 320, 200, 0, 0,
     "angle and radius per screen pixel (scenes 2 and 5)"},
    {"pulse_background", 977'628, 64'778, AssetKind::RixImage, 320, 200, 0, 0,
     "background behind the pulsing object (scene 4)"},
    {"height_map_base", 1'042'406, 64'767, AssetKind::RawImage, 320, 200, 0, 0,
     "base height map and the relief palette (scene 1)"},
    {"pulse_still", 1'107'173, 64'778, AssetKind::RixImage, 320, 200, 0, 0,
     "still picture before the pulsing object (scene 4)"},
    {"relief_closing", 1'171'951, 128'778, AssetKind::RixImage, 320, 400, 0, 0,
     "closing picture of the relief, 320x400 (scene 1)"},
    {"flow_still_1", 1'300'729, 64'778, AssetKind::RixImage, 320, 200, 0, 0,
     "first closing still picture (scene 5)"},
    {"water_texture", 1'365'507, 66'314, AssetKind::RixImage, 256, 256, 0, 0,
     "environment texture and water palette (scene 3)"},
    {"swirl_2", 1'431'821, 66'314, AssetKind::RixImage, 256, 256, 0, 0,
     "picture of the second swirl (scene 5)"},
    {"swirl_1", 1'498'135, 66'314, AssetKind::RixImage, 256, 256, 0, 0,
     "picture of the first swirl (scene 5)"},
    {"tunnel", 1'564'449, 66'314, AssetKind::RixImage, 256, 256, 0, 0,
     "picture of the tunnel (scene 5)"},
    {"whirl", 1'630'763, 66'314, AssetKind::RixImage, 256, 256, 0, 0,
     "picture of the polar whirl (scene 2)"},
    {"water_background", 1'697'077, 64'767, AssetKind::RawImage, 320, 200, 0, 0,
     "background under the water; shares the texture's palette (scene 3)"},
    {"flow_still_2", 1'761'844, 64'778, AssetKind::RixImage, 320, 200, 0, 0,
     "last still picture of the show (scene 5)"},
}};

// The table must tile the data region exactly: no gaps, no overlaps.
consteval bool AssetItemsTileDataRegion() {
  uint32_t next = kDataRegionStart;
  for (const AssetItem& item : kAssetItems) {
    if (item.offset != next) return false;
    next += item.size;
  }
  return next == kAssetFileSize;
}
static_assert(AssetItemsTileDataRegion());

// The item with this name, or nullptr.
const AssetItem* FindAssetItem(std::string_view name);

// The asset item of this name; a name not in the table does not compile.
consteval const AssetItem& AssetNamed(std::string_view name) {
  for (const AssetItem& item : kAssetItems) {
    if (item.name == name) return item;
  }
  throw "no asset item of this name";
}

}  // namespace velmora
