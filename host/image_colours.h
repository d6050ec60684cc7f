// A shown image's palette indices turned into 32-bit colours for the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/vga_presenter.h"

namespace host {

// One 0xAARRGGBB value per pixel, row by row; the DAC's 6 bits widened to 8.
void ImageToArgb(const pc::ShownImage& image, std::vector<uint32_t>& argb);

}  // namespace host
