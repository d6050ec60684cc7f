#include "png/png_reader.h"

#include <png.h>

#include <stdexcept>
#include <string>

#include "base/file_handle.h"
#include "png/libpng_errors.h"

namespace pngio {

namespace {

enum class Want { AsStored, Grey };

// libpng's transforms, so that every row comes out as palette indices, 8-bit grey or 8-bit RGBA.
void ChooseTransforms(png_structp png, png_infop info, Want want) {
  const png_byte colourType = png_get_color_type(png, info);
  png_set_strip_16(png);
  if (want == Want::Grey) {
    png_set_expand(png);
    png_set_strip_alpha(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) != 0 || colourType == PNG_COLOR_TYPE_PALETTE) {
      png_set_rgb_to_gray_fixed(png, 1, -1, -1);
    }
  } else if (colourType == PNG_COLOR_TYPE_PALETTE) {
    png_set_packing(png);
  } else {
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  }
  png_read_update_info(png, info);
}

// The two steps that call into libpng return false when it gives up (its
// error handler has then stored why); no C++ object lives between their
// setjmp and libpng's longjmp.
bool ReadHeader(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  return true;
}

bool ApplyTransforms(png_structp png, png_infop info, Want want) {
  if (setjmp(png_jmpbuf(png))) return false;
  ChooseTransforms(png, info, want);
  return true;
}

bool ReadRows(png_structp png, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}

PngImage Read(const std::filesystem::path& path, int width, int height, Want want) {
  const std::string name = path.string();
  base::FileHandle file = base::OpenFile(path, "rb");
  if (!file) throw std::runtime_error(name + ": cannot open");
  std::string error = "not a PNG file";
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw std::runtime_error(name + ": out of memory");
  }
  struct Cleanup {
    png_structp& png;
    png_infop& info;
    ~Cleanup() { png_destroy_read_struct(&png, &info, nullptr); }
  } cleanup{png, info};
  png_byte signature[8] = {};
  if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    throw std::runtime_error(name + ": offset 0: not a PNG file");
  }
  png_init_io(png, file.get());
  png_set_sig_bytes(png, 8);
  if (!ReadHeader(png, info)) throw std::runtime_error(name + ": " + error);
  const auto w = static_cast<int>(png_get_image_width(png, info));
  const auto h = static_cast<int>(png_get_image_height(png, info));
  if (w != width || h != height) {
    throw std::runtime_error(name + ": " + std::to_string(w) + "x" + std::to_string(h) +
                             " pixels; this item needs " + std::to_string(width) + "x" +
                             std::to_string(height));
  }
  if (!ApplyTransforms(png, info, want)) throw std::runtime_error(name + ": " + error);
  PngImage image;
  image.width = w;
  image.height = h;
  image.palettized =
      want == Want::AsStored && png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  const size_t rowBytes = png_get_rowbytes(png, info);
  const size_t expected =
      static_cast<size_t>(w) * (want == Want::Grey || image.palettized ? 1u : 4u);
  if (rowBytes != expected) throw std::runtime_error(name + ": unexpected row layout");
  std::vector<uint8_t>& pixels =
      want == Want::Grey || image.palettized ? image.indices : image.rgba;
  pixels.resize(rowBytes * static_cast<size_t>(h));
  std::vector<png_bytep> rows(static_cast<size_t>(h));
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = pixels.data() + y * rowBytes;
  if (!ReadRows(png, rows)) throw std::runtime_error(name + ": " + error);
  if (image.palettized) {
    png_colorp entries = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &entries, &count);
    for (int i = 0; i < count; ++i)
      image.palette.insert(image.palette.end(),
                           {entries[i].red, entries[i].green, entries[i].blue});
  }
  return image;
}

}  // namespace

PngImage ReadPng(const std::filesystem::path& path, int width, int height) {
  return Read(path, width, height, Want::AsStored);
}

std::vector<uint8_t> ReadGreyPng(const std::filesystem::path& path, int width, int height) {
  return Read(path, width, height, Want::Grey).indices;
}

}  // namespace pngio
