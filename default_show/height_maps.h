// The height maps of the relief scene.
#pragma once

#include "default_show/indexed_picture.h"

namespace velmora::tools {

inline constexpr int kBaseHeightMin = 67;
inline constexpr int kBaseHeightMax = 124;
inline constexpr int kRisingHeightMax = 63;

// Rolling ground of heights 67..124, with the relief palette: black at
// colour 0 through blues to white at colour 255.
IndexedPicture PaintBaseHeightMap();

// The maps that rise into the relief, heights 0..63, bevelled emblems on 0:
// 2 a ring with a star, 3 the name, 4 a diamond of four stars.
IndexedPicture PaintRisingHeightMap(int which);

}  // namespace velmora::tools
