// The pictures of the default show, painted by code.
#pragma once

#include "default_show/indexed_picture.h"

namespace velmora::tools {

IndexedPicture PaintWhirlPicture();           // 256x256, rows outward, columns around
IndexedPicture PaintSwirlPicture(int which);  // 256x256, tileable; which = 1 or 2
IndexedPicture PaintTunnelPicture();          // 256x256, tileable bricks
IndexedPicture PaintEnvironmentTexture();     // 256x256 sphere map of sky and sea
// 320x200 pool floor in the environment texture's palette.
IndexedPicture PaintWaterBackground(const Palette& shared);
IndexedPicture PaintPulseStill();       // 320x200 title card
IndexedPicture PaintPulseBackground();  // 320x200; colours 0..64 are the object's ramp
IndexedPicture PaintReliefClosing();    // 320x400 landscape
IndexedPicture PaintCreditsStill();     // 320x200
IndexedPicture PaintFarewellStill();    // 320x200

}  // namespace velmora::tools
