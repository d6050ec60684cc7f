// True-colour pictures reduced to 256 colours of the VGA's 6-bit palette.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "default_show/indexed_picture.h"

namespace velmora::tools {

// RGBA, 4 bytes a pixel, to a palettized picture through libimagequant, with
// dithering. Throws std::runtime_error "NAME: problem" if the library refuses.
IndexedPicture QuantizeToPalette(const std::vector<uint8_t>& rgba, int width, int height,
                                 const std::string& name);

// The same onto a palette that begins with `kept` (6-bit colours, 3 bytes
// each): those keep their indices, and libimagequant chooses the rest of the
// 256. With all 256 kept, the picture is mapped onto exactly that palette.
IndexedPicture QuantizeKeepingColours(const std::vector<uint8_t>& rgba, int width, int height,
                                      std::span<const uint8_t> kept, const std::string& name);

}  // namespace velmora::tools
