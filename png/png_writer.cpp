#include "png/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/dac_colour.h"
#include "base/file_handle.h"
#include "png/libpng_errors.h"

namespace pngio {

namespace {

constexpr size_t kPaletteColours = 256;

struct Layout {
  uint32_t width;
  uint32_t height;
  int colourType;
  size_t bytesPerPixel;
  Compression compression;
};

// The only step that calls into libpng: false when it gives up (its error
// handler has then stored why). No C++ object lives between its setjmp and
// libpng's longjmp.
bool Encode(png_structp png, png_infop info, std::FILE* file, const Layout& layout,
            const png_color* palette, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  if (layout.compression == Compression::Fast) png_set_compression_level(png, 1);
  png_set_IHDR(png, info, layout.width, layout.height, 8, layout.colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (palette != nullptr) png_set_PLTE(png, info, palette, static_cast<int>(kPaletteColours));
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  return true;
}

[[noreturn]] void Fail(const std::filesystem::path& path, const std::string& problem) {
  throw std::runtime_error(path.string() + ": " + problem);
}

void Write(const std::filesystem::path& path, const Layout& layout, std::span<const uint8_t> pixels,
           const std::vector<png_color>& palette) {
  const size_t rowBytes = size_t{layout.width} * layout.bytesPerPixel;
  if (pixels.size() != rowBytes * layout.height) {
    throw std::invalid_argument(path.string() + ": pixel count does not fit the image size");
  }
  base::FileHandle file = base::OpenFile(path, "wb");
  if (!file) Fail(path, std::string("cannot create: ") + std::strerror(errno));
  std::vector<png_bytep> rows(layout.height);
  for (size_t y = 0; y < rows.size(); ++y) {
    // libpng's row type is not const, but writing only reads the rows.
    rows[y] = const_cast<png_bytep>(pixels.data() + y * rowBytes);
  }
  std::string error = "out of memory";
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnError, OnWarning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  const bool written = png != nullptr && info != nullptr &&
                       Encode(png, info, file.get(), layout,
                              palette.empty() ? nullptr : palette.data(), rows.data());
  png_destroy_write_struct(&png, &info);
  if (!written) Fail(path, error);
  if (!base::CloseFile(file)) Fail(path, std::string("cannot write: ") + std::strerror(errno));
}

}  // namespace

void WriteIndexedPng(const std::filesystem::path& path, uint32_t width, uint32_t height,
                     std::span<const uint8_t> pixels, std::span<const uint8_t> palette6,
                     Compression compression) {
  if (palette6.size() != 3 * kPaletteColours) {
    throw std::invalid_argument(path.string() + ": a palette has 256 colours");
  }
  std::vector<png_color> palette(kPaletteColours);
  for (size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {base::DacTo8Bit(palette6[3 * i]), base::DacTo8Bit(palette6[3 * i + 1]),
                  base::DacTo8Bit(palette6[3 * i + 2])};
  }
  Write(path, {width, height, PNG_COLOR_TYPE_PALETTE, 1, compression}, pixels, palette);
}

void WriteGreyPng(const std::filesystem::path& path, uint32_t width, uint32_t height,
                  std::span<const uint8_t> pixels) {
  Write(path, {width, height, PNG_COLOR_TYPE_GRAY, 1, Compression::Small}, pixels, {});
}

void WriteRgbPng(const std::filesystem::path& path, uint32_t width, uint32_t height,
                 std::span<const uint8_t> rgb) {
  Write(path, {width, height, PNG_COLOR_TYPE_RGB, 3, Compression::Small}, rgb, {});
}

}  // namespace pngio
