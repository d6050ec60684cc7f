// pack, the reverse of extract: the default file comes back byte for byte,
// true-colour pictures are reduced to a palette, and every file that does not
// fit the layout is refused with its name and what is wrong.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "assets/asset_extract.h"
#include "assets/asset_file_io.h"
#include "assets/asset_pack.h"
#include "png/png_reader.h"
#include "png/png_writer.h"
#include "services/asset_items.h"
#include "services/pictures.h"
#include "support/built_asset_file.h"

namespace velmora::tools {
namespace {

namespace fs = std::filesystem;

// A folder that extract filled from the default file, removed after the test.
class PackFolder : public ::testing::Test {
 protected:
  // Removes leftovers before extracting, so a failed earlier run cannot leave extra files. The
  // misfit test calls SetUp again for each case to get a fresh folder.
  void SetUp() override {
    fs::remove_all(dir_);
    ExtractAssetFile(BuiltAssetFile(), dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The process id in the name keeps test processes running at the same time out of each other's
  // folders.
  fs::path dir_ = fs::temp_directory_path() / ("velmora_pack_" + std::to_string(::getpid()));
};

TEST_F(PackFolder, PackOfExtractGivesTheDefaultFileBackByteForByte) {
  const std::vector<uint8_t> packed = PackAssetFolder(dir_);
  // Comparing sizes first makes a mismatch report two lengths instead of a huge byte dump.
  ASSERT_EQ(packed.size(), BuiltAssetFile().size());
  EXPECT_TRUE(packed == BuiltAssetFile());
  // 20 sources: one file per item, with the polar map taking two.
  EXPECT_EQ(PackSources(dir_).size(), 20u);  // one file per item, two for the polar map
}

// Builds row-major RGB triples, 3 * width * height bytes, from colour(x, y) and writes them as a
// true-colour PNG.
void WriteRgbPng(const fs::path& path, int width, int height,
                 const std::function<png_color(int, int)>& colour) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const png_color c = colour(x, y);
      rgb.insert(rgb.end(), {c.red, c.green, c.blue});
    }
  }
  pngio::WriteRgbPng(path, static_cast<uint32_t>(width), static_cast<uint32_t>(height), rgb);
}

TEST_F(PackFolder, TrueColourPictureIsReducedToAPaletteOfSixBitColours) {
  // Four flat colours, each a multiple of the DAC's step, come through exactly.
  WriteRgbPng(dir_ / "whirl.png", 256, 256, [](int x, int y) {
    // Each quadrant is one flat colour. Every value is a multiple of 4, so dividing by 4 gives the
    // 6-bit values checked below: 252 to 63, 16 to 4, 128 to 32, 64 to 16.
    const bool right = x >= 128, low = y >= 128;
    return png_color{static_cast<png_byte>(right ? 252 : 0), static_cast<png_byte>(low ? 128 : 16),
                     64};
  });
  const std::vector<uint8_t> packed = PackAssetFolder(dir_);
  const AssetItem& whirl = *FindAssetItem("whirl");
  // The packed whirl item is parsed back from its offset and size. Its pixels are 256 to a row.
  const RixImage image(std::span<const uint8_t>(packed).subspan(whirl.offset, whirl.size));
  auto colourAt = [&](int x, int y) {
    // Each pixel is a palette index, and its colour is the three bytes at 3 * index.
    const size_t index = image.pixels()[static_cast<size_t>(y * 256 + x)];
    return std::array<uint8_t, 3>{image.palette()[3 * index], image.palette()[3 * index + 1],
                                  image.palette()[3 * index + 2]};
  };
  EXPECT_EQ(colourAt(0, 0), (std::array<uint8_t, 3>{0, 4, 16}));
  EXPECT_EQ(colourAt(255, 0), (std::array<uint8_t, 3>{63, 4, 16}));
  EXPECT_EQ(colourAt(0, 255), (std::array<uint8_t, 3>{0, 32, 16}));
  EXPECT_EQ(colourAt(255, 255), (std::array<uint8_t, 3>{63, 32, 16}));
  // Everything else is untouched.
  const AssetItem& tunnel = *FindAssetItem("tunnel");
  // The tunnel item is compared to show that repacking one picture leaves other items' bytes as
  // built.
  EXPECT_TRUE(std::equal(packed.begin() + tunnel.offset,
                         packed.begin() + tunnel.offset + tunnel.size,
                         BuiltAssetFile().begin() + tunnel.offset));
}

// 6-bit colours, three bytes a pixel, of `pixels` in `palette`.
std::vector<uint8_t> Colours(std::span<const uint8_t> pixels, std::span<const uint8_t> palette) {
  // Resolves each index p to palette bytes 3p to 3p + 2. The palette must hold every index used.
  std::vector<uint8_t> colours;
  for (const uint8_t p : pixels) {
    colours.insert(colours.end(), palette.begin() + 3 * p, palette.begin() + 3 * p + 3);
  }
  return colours;
}

// How many of two pictures' colours differ, in thousandths.
size_t PerMilleDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  // Compares colour triples pairwise up to the shorter vector, then divides by a's pixel count.
  // For example, 3 differing pixels out of 64000 gives 0.
  size_t differ = 0;
  for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
    differ += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  }
  return 1000 * differ / (a.size() / 3);
}

// The water scene shows water_background in water_texture's palette, and the
// pulsing object in pulse_background's colours 0 to 64: a true-colour PNG of
// either is mapped onto those colours, and shows as it looks.
TEST_F(PackFolder, TrueColourPicturesKeepTheColoursTheirScenesShowThemWith) {
  // Rewrites both indexed PNGs as true colour with the same visible colours, so pack has to map
  // them back onto the palettes the scenes use.
  for (const char* name : {"water_background", "pulse_background"}) {
    const pngio::PngImage png = pngio::ReadPng(dir_ / (std::string(name) + ".png"), 320, 200);
    std::vector<uint8_t> rgb;
    for (const uint8_t i : png.indices) {
      rgb.insert(rgb.end(), png.palette.begin() + 3 * i, png.palette.begin() + 3 * i + 3);
    }
    pngio::WriteRgbPng(dir_ / (std::string(name) + ".png"), 320, 200, rgb);
  }
  const std::vector<uint8_t> packed = PackAssetFolder(dir_);
  auto bytes = [](const std::vector<uint8_t>& file, const char* name) {
    const AssetItem& item = *FindAssetItem(name);
    return std::span<const uint8_t>(file).subspan(item.offset, item.size);
  };
  const std::vector<uint8_t>& built = BuiltAssetFile();

  // water_background must carry water_texture's palette, and both versions are compared through
  // that shared palette.
  const RawImage water(bytes(packed, "water_background"));
  const std::span<const uint8_t> shared = RixImage(bytes(packed, "water_texture")).palette();
  EXPECT_TRUE(std::ranges::equal(water.palette(), shared));
  const std::vector<uint8_t> waterShown = Colours(water.pixels(), shared);
  const std::vector<uint8_t> waterBuilt =
      Colours(RawImage(bytes(built, "water_background")).pixels(), shared);
  // Up to 5 pixels in 1000 may show a different colour from the built picture.
  EXPECT_LE(PerMilleDiffering(waterShown, waterBuilt), 5u);

  const RixImage pulse(bytes(packed, "pulse_background"));
  const RixImage pulseBuilt(bytes(built, "pulse_background"));
  // Only colours 0 to 64 (3 * 65 bytes) have to match the built palette.
  EXPECT_TRUE(
      std::ranges::equal(pulse.palette().first(3 * 65), pulseBuilt.palette().first(3 * 65)));
  EXPECT_LE(PerMilleDiffering(Colours(pulse.pixels(), pulse.palette()),
                              Colours(pulseBuilt.pixels(), pulseBuilt.palette())),
            5u);
}

// A layout misfit: a change made to the extracted folder, the file the error must name, and a
// fragment of its message. An empty message matches any text.
struct Misfit {
  const char* what;
  std::function<void(const fs::path&)> damage;
  const char* file;     // the file the message must name
  const char* message;  // part of what it says
};

// Keeps at most `keep` bytes. A file already shorter is written back unchanged.
void Truncate(const fs::path& path, size_t keep) {
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  bytes.resize(std::min(keep, bytes.size()));
  WriteWholeFile(path, bytes);
}

// Rewrites a text file line by line: `keep` may change a line, and drops it by returning false.
void KeepLines(const fs::path& path, const std::function<bool(std::string&)>& keep) {
  // The whole text is read and the stream closed before the file is rewritten. Every kept line is
  // written with a trailing newline.
  std::ifstream in(path);
  std::string text;
  for (std::string line; std::getline(in, line);) {
    if (keep(line)) text += line + "\n";
  }
  in.close();
  std::ofstream(path) << text;
}

TEST_F(PackFolder, RefusesEveryFileThatDoesNotFitTheLayoutNamingIt) {
  // Each case must make pack throw a runtime_error on one line that names the full path and holds
  // the message.
  const Misfit cases[] = {
      {"missing picture", [](const fs::path& d) { fs::remove(d / "whirl.png"); }, "whirl.png",
       "no such file"},
      {"missing radius", [](const fs::path& d) { fs::remove(d / "polar_map_radius.png"); },
       "polar_map_radius.png", "no such file"},
      {"picture of another size",
       [](const fs::path& d) {
         fs::copy_file(d / "pulse_still.png", d / "whirl.png",
                       fs::copy_options::overwrite_existing);
       },
       "whirl.png", "320x200 pixels; this item needs 256x256"},
      {"closing picture at 320x200",
       [](const fs::path& d) {
         fs::copy_file(d / "pulse_still.png", d / "relief_closing.png",
                       fs::copy_options::overwrite_existing);
       },
       "relief_closing.png", "needs 320x400"},
      {"not a PNG", [](const fs::path& d) { std::ofstream(d / "tunnel.png") << "GIF89a"; },
       "tunnel.png", "not a PNG file"},
      {"cut PNG", [](const fs::path& d) { Truncate(d / "swirl_1.png", 2000); }, "swirl_1.png", ""},
      {"short module", [](const fs::path& d) { Truncate(d / "module.mod", 1000); }, "module.mod",
       "1000 bytes; the module item holds exactly 574996"},
      {"module cell naming sample 63",
       [](const fs::path& d) {
         std::vector<uint8_t> m = ReadWholeFile(d / "module.mod");
         // The high nibble of byte 0 (0x30) and of byte 2 (0xF0) combine to sample 0x3F, 63. The
         // low nibbles stay as they were.
         m[1084] = static_cast<uint8_t>(0x30 | (m[1084] & 0x0F));
         m[1086] = static_cast<uint8_t>(0xF0 | (m[1086] & 0x0F));
         WriteWholeFile(d / "module.mod", m);
       },
       "module.mod", "offset 1084: cell names sample 63"},
      {"object with a face fewer",
       [](const fs::path& d) {
         bool dropped = false;
         KeepLines(d / "object_mapped.obj", [&](std::string& l) {
           // std::exchange returns false only for the first "f " line, so exactly one face is
           // dropped and every other line is kept.
           return l.rfind("f ", 0) != 0 || std::exchange(dropped, true);
         });
       },
       "object_mapped.obj", "1023 triangles and 512 vertices; object_mapped needs 1024 and 512"},
      {"object with a bad line",
       [](const fs::path& d) {
         // Appends a face naming vertex 9999. The expected file ends in ':', so the path must be
         // followed directly by a colon.
         std::ofstream(d / "object_pulse.obj", std::ios::app) << "f 1 2 9999\n";
       },
       "object_pulse.obj:", "vertex 9999 is not defined"},
      {"object beyond 16 bits",
       [](const fs::path& d) {
         bool replaced = false;
         KeepLines(d / "object_pulse.obj", [&](std::string& l) {
           // Only the first "v " line is replaced, with x = 40000, which is beyond a signed 16-bit
           // value.
           if (l.rfind("v ", 0) == 0 && !std::exchange(replaced, true)) l = "v 40000 0 0";
           return true;
         });
       },
       "object_pulse.obj", "outside -32768..32767"},
  };
  for (const Misfit& m : cases) {
    SCOPED_TRACE(m.what);
    // A fresh folder for each case, so only this case's damage is present.
    SetUp();
    m.damage(dir_);
    try {
      PackAssetFolder(dir_);
      ADD_FAILURE() << "packed without a complaint";
    } catch (const std::runtime_error& e) {
      const std::string text = e.what();
      // The message must name the file by its full path under dir_ and stay on one line.
      EXPECT_NE(text.find((dir_ / m.file).string()), std::string::npos) << text;
      EXPECT_NE(text.find(m.message), std::string::npos) << text;
      EXPECT_EQ(text.find('\n'), std::string::npos) << text;
    }
  }
}

TEST(Pack, AFolderThatIsNotThereIsNamed) {
  try {
    PackAssetFolder("/nonexistent/velmora");
    ADD_FAILURE() << "packed a missing folder";
  } catch (const std::runtime_error& e) {
    // The whole message is fixed: the path as given, then "not a folder".
    EXPECT_EQ(std::string(e.what()), "/nonexistent/velmora: not a folder");
  }
}

}  // namespace
}  // namespace velmora::tools
