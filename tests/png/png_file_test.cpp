/*
 * Writes small PNG files in grey, RGB and indexed form, reads them back with the project's reader
 * and checks pixels, palettes and errors. The fixture gives each process its own temporary folder,
 * made before each test and removed with everything in it afterwards, so tests never see each
 * other's files.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "png/png_reader.h"
#include "png/png_writer.h"

namespace {

namespace fs = std::filesystem;

class PngFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps runs that happen at the same time out of each other's folders.
    dir_ = fs::temp_directory_path() / ("velmora_png_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(PngFile, IndexedPixelsAndWidenedPaletteReadBack) {
  std::vector<uint8_t> pixels(7 * 3);
  // 21 pixels with values 0 to 220 in steps of 11, so no two pixels are alike and none wraps.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 11);
  std::vector<uint8_t> palette(768);
  // Palette bytes hold only 0 to 63, so the read-back checks below show how they were widened.
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i % 64);
  // Both compression levels write to the same path, each overwriting the last file.
  for (auto compression : {pngio::Compression::Small, pngio::Compression::Fast}) {
    const fs::path path = dir_ / "indexed.png";
    pngio::WriteIndexedPng(path, 7, 3, pixels, palette, compression);
    const pngio::PngImage image = pngio::ReadPng(path, 7, 3);
    ASSERT_TRUE(image.palettized);
    EXPECT_EQ(image.indices, pixels);
    ASSERT_EQ(image.palette.size(), 768u);
    // Entries 0, 63 and 32 held 0, 63 and 32; they come back spread over 0 to 255, with 32
    // becoming 130.
    EXPECT_EQ(image.palette[0], 0);
    EXPECT_EQ(image.palette[63], 255);
    EXPECT_EQ(image.palette[32], 130);
  }
}

TEST_F(PngFile, GreyAndRgbReadBack) {
  const std::vector<uint8_t> grey{0, 1, 2, 200, 254, 255};
  pngio::WriteGreyPng(dir_ / "grey.png", 3, 2, grey);
  EXPECT_EQ(pngio::ReadGreyPng(dir_ / "grey.png", 3, 2), grey);

  const std::vector<uint8_t> rgb{10, 20, 30, 40, 50, 60};
  pngio::WriteRgbPng(dir_ / "rgb.png", 2, 1, rgb);
  const pngio::PngImage image = pngio::ReadPng(dir_ / "rgb.png", 2, 1);
  EXPECT_FALSE(image.palettized);
  // An RGB file reads back as RGBA, with every alpha set to 255.
  EXPECT_EQ(image.rgba, (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));
}

TEST_F(PngFile, AFileThatCannotBeCreatedIsNamedInTheError) {
  const fs::path path = dir_ / "no_such_folder" / "x.png";
  const std::vector<uint8_t> grey(4);
  try {
    pngio::WriteGreyPng(path, 2, 2, grey);
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    // rfind with position 0 is a prefix test: the message must start with the path, then ": cannot
    // create: ".
    EXPECT_EQ(std::string(error.what()).rfind(path.string() + ": cannot create: ", 0), 0u)
        << error.what();
  }
}

TEST_F(PngFile, PixelsThatDoNotFitTheSizeAreRefused) {
  const std::vector<uint8_t> pixels(5);
  // A 2 x 3 grey image needs 6 bytes; 5 are refused.
  EXPECT_THROW(pngio::WriteGreyPng(dir_ / "short.png", 2, 3, pixels), std::invalid_argument);
  const std::vector<uint8_t> palette(300);
  // Five pixels fit 1 x 5, so here it is the 300-byte palette that is refused.
  EXPECT_THROW(pngio::WriteIndexedPng(dir_ / "p.png", 1, 5, pixels, palette),
               std::invalid_argument);
  // The check comes before the file is opened, so no file is left behind.
  EXPECT_FALSE(fs::exists(dir_ / "short.png"));
}

}  // namespace
