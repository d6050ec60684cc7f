#include "host/image_colours.h"

#include <array>

#include "base/dac_colour.h"

namespace host {

void ImageToArgb(const pc::ShownImage& image, std::vector<uint32_t>& argb) {
  std::array<uint32_t, 256> colours{};
  for (size_t i = 0; i < colours.size(); ++i) {
    colours[i] = 0xFF000000u | uint32_t{base::DacTo8Bit(image.palette[3 * i])} << 16 |
                 uint32_t{base::DacTo8Bit(image.palette[3 * i + 1])} << 8 |
                 uint32_t{base::DacTo8Bit(image.palette[3 * i + 2])};
  }
  argb.resize(image.pixels.size());
  for (size_t i = 0; i < image.pixels.size(); ++i) argb[i] = colours[image.pixels[i]];
}

}  // namespace host
