#include "default_show/asset_builder.h"

#include <cstdio>
#include <stdexcept>

#include "default_show/default_pictures.h"
#include "default_show/height_maps.h"
#include "default_show/meshes.h"
#include "default_show/polar_map.h"
#include "default_show/song_composer.h"
#include "services/asset_items.h"

namespace velmora::tools {

namespace {

std::vector<uint8_t> ItemBytes(const AssetItem& item) {
  const std::string_view n = item.name;
  if (n == "module") return EncodeModule(ComposeDefaultSong(SynthesizeInstruments()));
  if (n == "object_mapped") return EncodeObject(MappedObjectMesh());
  if (n == "object_pulse") return EncodeObject(PulseObjectMesh());
  if (n == "height_map_2") return EncodeRawImage(PaintRisingHeightMap(2));
  if (n == "height_map_3") return EncodeRawImage(PaintRisingHeightMap(3));
  if (n == "height_map_4") return EncodeRawImage(PaintRisingHeightMap(4));
  if (n == "height_map_base") return EncodeRawImage(PaintBaseHeightMap());
  if (n == "polar_map") {
    std::vector<uint8_t> map = BuildPolarMap();
    map.push_back(0);  // the byte after the map, which nothing reads
    return map;
  }
  if (n == "pulse_background") return EncodeRixImage(PaintPulseBackground());
  if (n == "pulse_still") return EncodeRixImage(PaintPulseStill());
  if (n == "relief_closing") return EncodeRixImage(PaintReliefClosing());
  if (n == "flow_still_1") return EncodeRixImage(PaintCreditsStill());
  if (n == "flow_still_2") return EncodeRixImage(PaintFarewellStill());
  if (n == "water_texture") return EncodeRixImage(PaintEnvironmentTexture());
  if (n == "water_background")
    return EncodeRawImage(PaintWaterBackground(PaintEnvironmentTexture().palette));
  if (n == "swirl_1") return EncodeRixImage(PaintSwirlPicture(1));
  if (n == "swirl_2") return EncodeRixImage(PaintSwirlPicture(2));
  if (n == "tunnel") return EncodeRixImage(PaintTunnelPicture());
  if (n == "whirl") return EncodeRixImage(PaintWhirlPicture());
  throw std::logic_error("no builder for asset item " + std::string(n));
}

}  // namespace

std::string AssetFileHeaderText() {
  std::string text =
      "VELMORA asset file\r\n"
      "The data of the Velmora demo: music, pictures, height maps, polar map, objects.\r\n"
      "Made by velmora-assets from the project's own code. Items at fixed offsets:\r\n";
  char line[160];
  for (const AssetItem& item : kAssetItems) {
    std::snprintf(line, sizeof line, "%9u %7u %-9s %s\r\n", static_cast<unsigned>(item.offset),
                  static_cast<unsigned>(item.size), std::string(AssetKindName(item.kind)).c_str(),
                  std::string(item.name).c_str());
    text += line;
  }
  text += "\x1A";  // end of text for DOS tools that show the file
  return text;
}

std::vector<uint8_t> BuildDefaultAssetFile() {
  std::vector<uint8_t> file(kDataRegionStart, 0);
  const std::string header = AssetFileHeaderText();
  if (header.size() > kDataRegionStart)
    throw std::logic_error("asset header longer than the space before the data");
  std::copy(header.begin(), header.end(), file.begin());
  for (const AssetItem& item : kAssetItems) {
    const std::vector<uint8_t> bytes = ItemBytes(item);
    if (bytes.size() != item.size || file.size() != item.offset) {
      throw std::logic_error("asset item " + std::string(item.name) + " has " +
                             std::to_string(bytes.size()) + " bytes; the layout wants " +
                             std::to_string(item.size));
    }
    file.insert(file.end(), bytes.begin(), bytes.end());
  }
  return file;
}

}  // namespace velmora::tools
