#include "scenes/polar_map_reader.h"

#include "scenes/asset_load.h"

namespace velmora {

void ReadPolarMap(SceneContext& context, uint8_t* map) {
  LoadAsset(context, AssetNamed("polar_map").offset, {{map, kPolarMapBytes}});
}

}  // namespace velmora
