#include "assets/picture_quantizer.h"

#include <libimagequant.h>

#include <memory>
#include <stdexcept>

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

}  // namespace

IndexedPicture QuantizeToPalette(const std::vector<uint8_t>& rgba, int width, int height,
                                 const std::string& name) {
  IndexedPicture picture(width, height);
  std::unique_ptr<liq_attr, AttrFree> attr(liq_attr_create());
  if (!attr) throw std::runtime_error(name + ": libimagequant: cannot start");
  liq_set_max_colors(attr.get(), 256);
  // The DAC keeps 6 bits a component: let the quantizer choose among those only.
  liq_set_min_posterization(attr.get(), 2);
  std::unique_ptr<liq_image, ImageFree> image(
      liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
  liq_result* raw = nullptr;
  if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK) {
    throw std::runtime_error(name + ": libimagequant could not reduce the picture to 256 colours");
  }
  std::unique_ptr<liq_result, ResultFree> result(raw);
  liq_set_dithering_level(result.get(), 1.0f);
  if (liq_write_remapped_image(result.get(), image.get(), picture.pixels.data(),
                               picture.pixels.size()) != LIQ_OK) {
    throw std::runtime_error(name + ": libimagequant could not map the picture to its palette");
  }
  const liq_palette* palette = liq_get_palette(result.get());
  for (unsigned i = 0; i < palette->count && i < 256; ++i) {
    SetColour(picture.palette, static_cast<int>(i),
              {SixBits(palette->entries[i].r), SixBits(palette->entries[i].g),
               SixBits(palette->entries[i].b)});
  }
  return picture;
}

}  // namespace velmora::tools
