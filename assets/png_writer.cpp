#include "assets/png_writer.h"

#include <png.h>

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace velmora::tools {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

void WritePng(const std::filesystem::path& path, int width, int height, int colourType, std::span<const uint8_t> pixels,
              const std::vector<png_color>& palette) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error(path.string() + ": cannot create");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng: out of memory");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error(path.string() + ": PNG write failed");
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
}

uint8_t Widen(uint8_t six) { return static_cast<uint8_t>((std::min<unsigned>(six, 63u) * 255u + 31u) / 63u); }

}  // namespace

void WritePalettePng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> pixels,
                     std::span<const uint8_t> palette6) {
  std::vector<png_color> palette(256);
  for (size_t i = 0; i < 256; ++i) palette[i] = {Widen(palette6[3 * i]), Widen(palette6[3 * i + 1]), Widen(palette6[3 * i + 2])};
  WritePng(path, width, height, PNG_COLOR_TYPE_PALETTE, pixels, palette);
}

void WriteGreyPng(const std::filesystem::path& path, int width, int height, std::span<const uint8_t> pixels) {
  WritePng(path, width, height, PNG_COLOR_TYPE_GRAY, pixels, {});
}

}  // namespace velmora::tools
