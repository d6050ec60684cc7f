#include "host/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace host {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::string WriteIndexedPng(const std::string& path, uint32_t width, uint32_t height,
                            const uint8_t* pixels, const uint8_t* palette) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return path + ": " + std::strerror(errno);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, &info);
    return path + ": out of memory";
  }
  std::vector<png_color> colours(256);
  for (size_t i = 0; i < 256; ++i) {
    colours[i] = {DacTo8Bit(palette[i * 3]), DacTo8Bit(palette[i * 3 + 1]),
                  DacTo8Bit(palette[i * 3 + 2])};
  }
  std::vector<png_const_bytep> rows(height);
  for (uint32_t y = 0; y < height; ++y) rows[y] = pixels + size_t{y} * width;
  // libpng reports errors by longjmp; nothing here owns resources that need unwinding.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return path + ": could not write the PNG";
  }
  png_init_io(png, file.get());
  png_set_compression_level(png, 1);  // frames come by the thousand: speed over size
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours.data(), 256);
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file.get()) != 0) return path + ": " + std::strerror(errno);
  return {};
}

}  // namespace host
