#include "host/image_png.h"

#include "png/png_writer.h"

namespace host {

void WriteImagePng(const std::filesystem::path& path, const pc::ShownImage& image) {
  pngio::WriteIndexedPng(path, image.width, image.height, image.pixels, image.palette,
                         pngio::Compression::Fast);
}

}  // namespace host
