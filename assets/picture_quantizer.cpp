#include "assets/picture_quantizer.h"

#include <libimagequant.h>

#include "base/dac_colour.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

namespace velmora::tools {

namespace {

struct AttrFree {
  void operator()(liq_attr* a) const { liq_attr_destroy(a); }
};
struct ImageFree {
  void operator()(liq_image* i) const { liq_image_destroy(i); }
};
struct ResultFree {
  void operator()(liq_result* r) const { liq_result_destroy(r); }
};

uint8_t SixBits(unsigned char eight) { return static_cast<uint8_t>((eight * 63u + 127u) / 255u); }

liq_color EightBits(std::span<const uint8_t> palette6, size_t index) {
  return {base::DacTo8Bit(palette6[3 * index]), base::DacTo8Bit(palette6[3 * index + 1]),
          base::DacTo8Bit(palette6[3 * index + 2]), 255};
}

int Distance(const liq_color& a, const liq_color& b) {
  const int r = a.r - b.r, g = a.g - b.g, bl = a.b - b.b;
  return r * r + g * g + bl * bl;
}

// The kept colour nearest to `c`, and how near.
std::pair<size_t, int> Nearest(std::span<const uint8_t> kept, const liq_color& c) {
  std::pair<size_t, int> best{0, INT32_MAX};
  for (size_t i = 0; i < kept.size() / 3; ++i) {
    const int d = Distance(EightBits(kept, i), c);
    if (d < best.second) best = {i, d};
  }
  return best;
}

// The picture reduced to at most 256 of the DAC's colours, the `kept` ones
// among them, and written as indices into `pixels` with dithering. The
// library's palette, in its own order, is read from the result.
std::unique_ptr<liq_result, ResultFree> Remap(const std::vector<uint8_t>& rgba, int width,
                                              int height, std::span<const uint8_t> kept,
                                              const std::string& name,
                                              std::vector<uint8_t>& pixels) {
  std::unique_ptr<liq_attr, AttrFree> attr(liq_attr_create());
  if (!attr) throw std::runtime_error(name + ": libimagequant: cannot start");
  liq_set_max_colors(attr.get(), 256);
  // The DAC keeps 6 bits a component: let the quantizer choose among those only.
  liq_set_min_posterization(attr.get(), 2);
  std::unique_ptr<liq_image, ImageFree> image(
      liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
  if (!image) throw std::runtime_error(name + ": libimagequant: cannot take the picture");
  for (size_t i = 0; i < kept.size() / 3; ++i) {
    liq_image_add_fixed_color(image.get(), EightBits(kept, i));
  }
  liq_result* raw = nullptr;
  if (liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK) {
    throw std::runtime_error(name + (kept.empty()
                                         ? ": libimagequant could not reduce the picture to 256 "
                                           "colours"
                                         : ": libimagequant could not map the picture to the "
                                           "palette"));
  }
  std::unique_ptr<liq_result, ResultFree> result(raw);
  liq_set_dithering_level(result.get(), 1.0f);
  if (liq_write_remapped_image(result.get(), image.get(), pixels.data(), pixels.size()) != LIQ_OK) {
    throw std::runtime_error(name + ": libimagequant could not map the picture to the palette");
  }
  return result;
}

}  // namespace

IndexedPicture QuantizeToPalette(const std::vector<uint8_t>& rgba, int width, int height,
                                 const std::string& name) {
  IndexedPicture picture(width, height);
  const auto result = Remap(rgba, width, height, {}, name, picture.pixels);
  const liq_palette* palette = liq_get_palette(result.get());
  for (unsigned i = 0; i < palette->count && i < 256; ++i) {
    SetColour(picture.palette, static_cast<int>(i),
              {SixBits(palette->entries[i].r), SixBits(palette->entries[i].g),
               SixBits(palette->entries[i].b)});
  }
  return picture;
}

IndexedPicture QuantizeKeepingColours(const std::vector<uint8_t>& rgba, int width, int height,
                                      std::span<const uint8_t> kept, const std::string& name) {
  IndexedPicture picture(width, height);
  const size_t keptCount = std::min<size_t>(kept.size() / 3, 256);
  const auto result = Remap(rgba, width, height, kept.first(3 * keptCount), name, picture.pixels);
  // The library orders its palette as it likes: each of its colours goes to
  // the kept index of the same colour, the others to the free indices.
  std::copy_n(kept.begin(), 3 * keptCount, picture.palette.begin());
  std::array<uint8_t, 256> index{};
  size_t free = keptCount;
  const liq_palette* palette = liq_get_palette(result.get());
  for (unsigned i = 0; i < palette->count && i < 256; ++i) {
    const liq_color& c = palette->entries[i];
    const auto [nearest, distance] = Nearest(kept.first(3 * keptCount), c);
    if ((distance == 0 && keptCount > 0) || free == 256) {
      index[i] = static_cast<uint8_t>(nearest);
    } else {
      index[i] = static_cast<uint8_t>(free);
      SetColour(picture.palette, static_cast<int>(free++),
                {SixBits(c.r), SixBits(c.g), SixBits(c.b)});
    }
  }
  for (uint8_t& pixel : picture.pixels) pixel = index[pixel];
  return picture;
}

}  // namespace velmora::tools
