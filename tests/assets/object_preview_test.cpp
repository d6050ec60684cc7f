/*
 * Tests the object-preview command. RunPreview renders an object, taken either from the built
 * asset file or from an OBJ file, over a background, and writes a palette PNG, a raw 320x200
 * frame, or both. Helpers write the built asset file once into a per-process scratch folder and
 * read PNGs back with libpng, so that the PNG's indices and palette can be compared with the raw
 * bytes. The tests cover every shading mode, raw output against a direct RenderObject call,
 * palette widening, refused options and damaged input, the OBJ parser, and an extracted OBJ
 * against its item.
 */
#include "assets/object_preview.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>

#include "assets/asset_extract.h"
#include "assets/asset_file_io.h"
#include "assets/obj_reader.h"
#include "services/asset_items.h"
#include "support/built_asset_file.h"
#include "support/run_program.h"

namespace velmora::tools {
namespace {

namespace fs = std::filesystem;

// Byte offsets of items in the built asset file. The error messages below show that 598366 is
// object_mapped, 977628 is pulse_background and 1365507 is water_texture.
constexpr uint32_t kMappedObject = 598'366;
constexpr uint32_t kPulseObject = 629'150;
constexpr uint32_t kWaterTexture = 1'365'507;
constexpr uint32_t kWaterBackground = 1'697'077;
constexpr uint32_t kPulseBackground = 977'628;

// ctest runs each test in a process of its own, two at a time: every process
// keeps its files (the asset file first) in a folder of its own.
fs::path Scratch(const std::string& name) {
  // Because the folder is static, it is created once per process, and every test in that process
  // shares it.
  static const velmora::testing::ScratchDir folder("object_preview");
  return folder.path() / name;
}

// The built default file, written once so that the command's path is taken.
const std::string& AssetFilePath() {
  // The lambda runs only on the first call, so the file is written once per process. Later calls
  // return the same path.
  static const std::string path = [] {
    const fs::path p = Scratch("velmora.exe");
    WriteWholeFile(p, BuiltAssetFile());
    return p.string();
  }();
  return path;
}

// A decoded palette PNG. The indices are stored row by row, width times height bytes, and the
// palette is the PLTE chunk as read.
struct ReadPng {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> indices;
  std::vector<png_color> palette;
};

// The unique_ptr closes the file on every exit, including a throw. The function fails the current
// test if the image is not an 8-bit palette image, and it reads each row straight into indices at
// offset y times width.
ReadPng ReadPalettePng(const fs::path& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) throw std::runtime_error("cannot open " + path.string());
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  ReadPng out;
  // When libpng reports an error, it longjmps back here with a nonzero result. The structures are
  // then freed and the error turns into a runtime_error. This must be set up before any read call.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error("bad PNG " + path.string());
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png_get_bit_depth(png, info), 8);
  png_colorp colours = nullptr;
  int count = 0;
  png_get_PLTE(png, info, &colours, &count);
  out.palette.assign(colours, colours + count);
  // The product is computed in size_t so that it cannot wrap in 32-bit arithmetic.
  out.indices.resize(std::size_t{out.width} * out.height);
  for (uint32_t y = 0; y < out.height; ++y)
    png_read_row(png, out.indices.data() + std::size_t{y} * out.width, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

// Options that name the built asset file, the object offset and the shading. Every other field
// keeps its PreviewOptions default.
PreviewOptions FromAssetFile(uint32_t object, int16_t shading) {
  PreviewOptions o;
  o.assetFile = AssetFilePath();
  o.objectOffset = object;
  o.settings.shading = shading;
  return o;
}

// Both default objects in all five modes, as their scenes place them; the
// PNGs stay in the build folder for looking at.
TEST(ObjectPreview, DefaultObjectsInEveryMode) {
  // Shading values 0 to 4 are the five modes. Each one is run for both objects, giving ten
  // previews.
  for (int16_t shading = 0; shading <= 4; ++shading) {
    for (const uint32_t object : {kMappedObject, kPulseObject}) {
      PreviewOptions o = FromAssetFile(object, shading);
      const bool mapped = object == kMappedObject;
      o.settings.distance = mapped ? 5800 : 2100;
      o.settings.angles = mapped ? Angles{256, 100, 60} : Angles{256, 300, 0};
      o.settings.lightAngles = mapped ? Angles{0, 0, 0} : Angles{768, 724, 0};
      o.textureOffset = kWaterTexture;
      o.backgroundPictureOffset = mapped ? kWaterBackground : kPulseBackground;
      // Only the pulse object takes its palette from a picture: the same item it uses as
      // background.
      if (!mapped) o.paletteOffset = kPulseBackground;
      const std::string stem = std::string(mapped ? "mapped_" : "pulse_") + std::to_string(shading);
      o.pngFile = Scratch(stem + ".png").string();
      o.rawFile = Scratch(stem + ".raw").string();
      RunPreview(o);

      const auto raw = ReadWholeFile(o.rawFile);
      // 64000 bytes is 320 x 200 pixels at one byte each.
      ASSERT_EQ(raw.size(), 64000u);
      const auto& file = BuiltAssetFile();
      // The matching background pixels in the file start at the item offset for the mapped object
      // and 778 bytes past it for the pulse object.
      const uint8_t* background = file.data() + *o.backgroundPictureOffset + (mapped ? 0 : 778);
      int changed = 0;
      for (std::size_t i = 0; i < raw.size(); ++i) changed += raw[i] != background[i];
      // More than 4000 of the 64000 pixels must differ from the background, which shows the object
      // was actually drawn.
      EXPECT_GT(changed, 4000) << stem;
      // The PNG carries the same frame as the raw file, index for index.
      EXPECT_EQ(ReadPalettePng(o.pngFile).indices, raw) << stem;
    }
  }
}

// Builds the expected frame by hand. It copies the mapped object's 30784-byte block, sets distance
// and shading inside that block, and renders onto a copy of the water background with the water
// texture as envTexture. The command, given the same settings, must then leave exactly that frame
// in its raw file.
TEST(ObjectPreview, RawIsExactlyWhatTheRendererLeft) {
  const auto& file = BuiltAssetFile();
  std::vector<uint8_t> block(file.begin() + kMappedObject, file.begin() + kMappedObject + 30'784);
  SetObjectDistance(block, 5800);
  SetObjectShading(block, 4);
  std::vector<uint8_t> frame(file.begin() + kWaterBackground,
                             file.begin() + kWaterBackground + 64'000);
  RenderParams params;
  params.objectAngles = {300, 20, 700};
  params.target = frame.data();
  params.envTexture = file.data() + kWaterTexture;
  auto state = std::make_unique<RendererState>();
  RenderObject(*state, params, block);

  PreviewOptions o = FromAssetFile(kMappedObject, 4);
  o.settings.distance = 5800;
  o.settings.angles = {300, 20, 700};
  o.textureOffset = kWaterTexture;
  o.backgroundPictureOffset = kWaterBackground;
  o.rawFile = Scratch("exact.raw").string();
  RunPreview(o);
  EXPECT_EQ(ReadWholeFile(o.rawFile), frame);
}

// The palette has 768 bytes, three per entry for 256 entries. The values i % 64 cycle through
// every six-bit value from 0 to 63.
TEST(ObjectPreview, PngPaletteWidensSixBitValues) {
  PreviewSettings s;
  s.background = 9;
  std::vector<uint8_t> palette(768);
  for (std::size_t i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i % 64);
  s.palette = palette;
  const auto object = ReadWholeFile(AssetFilePath());
  // Renders the pulse object from its 26176-byte block, without going through RunPreview.
  const PreviewImage image = RenderPreview(std::span(object).subspan(kPulseObject, 26'176), s);
  const fs::path png = Scratch("palette.png");
  WritePreviewPng(png, image);
  const ReadPng read = ReadPalettePng(png);
  EXPECT_EQ(read.width, 320u);
  EXPECT_EQ(read.height, 200u);
  EXPECT_EQ(read.indices, image.pixels);
  ASSERT_EQ(read.palette.size(), 256u);
  for (std::size_t i = 0; i < 256; ++i) {
    // Worked example: v = 32 gives (8160 + 31) / 63 = 130, and v = 63 gives 255.
    const auto widened = [](int v) { return (v * 255 + 31) / 63; };  // v x 255 / 63, rounded
    EXPECT_EQ(read.palette[i].red, widened(palette[3 * i]));
    EXPECT_EQ(read.palette[i].green, widened(palette[3 * i + 1]));
    EXPECT_EQ(read.palette[i].blue, widened(palette[3 * i + 2]));
  }
  // Entry 21's red is palette byte 63. Its value is 63 % 64 = 63, which must widen to the top
  // value, 255.
  EXPECT_EQ(read.palette[21].red, 255);  // 63
}

// Returns the text of a runtime_error thrown by RunPreview, or "no error" if nothing was thrown.
// Other exception types are not caught here.
std::string RunError(PreviewOptions o) {
  try {
    RunPreview(std::move(o));
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no error";
}

TEST(ObjectPreview, RefusesWhatItCannotTake) {
  const std::string& file = AssetFilePath();
  const std::string truncated = Scratch("truncated.exe").string();
  const auto& bytes = BuiltAssetFile();
  // The object_mapped item starts at 598366, so cutting the file at 600000 ends it inside that
  // item.
  WriteWholeFile(truncated, std::span(bytes).first(600'000));
  // Face 3's second vertex reference made odd.
  const std::string damaged = Scratch("damaged.exe").string();
  auto copy = bytes;
  // The byte position is the item start, plus the 64-byte header, plus 18 bytes for each of faces
  // 0 to 2, plus 2 bytes to reach the second little-endian word. The message names the face's
  // start, 598366 + 64 + 54 = 598484.
  copy[kMappedObject + 64 + 18 * 3 + 2] = 7;
  copy[kMappedObject + 64 + 18 * 3 + 3] = 0;
  WriteWholeFile(damaged, copy);

  struct Case {
    const char* name;
    std::function<void(PreviewOptions&)> change;
    std::string message;
  };
  // Each case breaks one option of an otherwise valid request. An empty message only requires that
  // some error is thrown.
  const Case cases[] = {
      {"no object", [](PreviewOptions& o) { o.objectOffset.reset(); },
       "preview: give exactly one of --object OFFSET and --obj FILE"},
      {"nothing to write", [](PreviewOptions& o) { o.pngFile.clear(); },
       "preview: nothing to write: give --png FILE or --raw FILE"},
      {"offsets without a file", [](PreviewOptions& o) { o.assetFile.clear(); },
       "preview: --object, --texture, --background-picture and --palette need ASSETFILE"},
      {"not an item", [](PreviewOptions& o) { o.objectOffset = 12345; },
       file + ": offset 12345 (--object): no item of the asset file starts there"},
      {"not an object", [](PreviewOptions& o) { o.objectOffset = kPulseBackground; },
       file + ": offset 977628 (--object): item pulse_background is not an object"},
      {"texture of the wrong size", [](PreviewOptions& o) { o.textureOffset = kPulseBackground; },
       file + ": offset 977628 (--texture): item pulse_background is not a 256x256 picture"},
      {"background of the wrong size",
       [](PreviewOptions& o) { o.backgroundPictureOffset = kWaterTexture; },
       file +
           ": offset 1365507 (--background-picture): item water_texture is not a 320x200 picture"},
      {"palette of a non-picture", [](PreviewOptions& o) { o.paletteOffset = kMappedObject; },
       file + ": offset 598366 (--palette): item object_mapped is not a picture"},
      {"truncated file", [&](PreviewOptions& o) { o.assetFile = truncated; },
       truncated +
           ": offset 598366 (--object): the file ends at 600000, inside the item object_mapped"},
      {"damaged reference", [&](PreviewOptions& o) { o.assetFile = damaged; },
       damaged + ": offset 598484: face 3: vertex 1 reference 7 is not a multiple of 6"},
      {"missing file", [](PreviewOptions& o) { o.assetFile = "/nonexistent/velmora.exe"; }, ""},
  };
  for (const auto& c : cases) {
    // The valid base for every case is the mapped object at shading 0, written to refused.png.
    PreviewOptions o = FromAssetFile(kMappedObject, 0);
    o.pngFile = Scratch("refused.png").string();
    c.change(o);
    const std::string error = RunError(o);
    if (c.message.empty()) {
      EXPECT_NE(error, "no error") << c.name;
    } else {
      EXPECT_EQ(error, c.message) << c.name;
    }
  }
}

// The quad "f 1 2 4 3" is fanned from its first vertex into (0,1,3) and (0,3,2). Negative
// references count back from the last vertex read: with 4 vertices, -4, -3 and -2 become 0, 1 and
// 2. Any parts after slashes are ignored.
TEST(ObjReader, FacesFansAndReferenceForms) {
  const Mesh mesh = ParseObj(
      "# a square and a triangle\n"
      "v 0 0 0\nv 10 0 0\nv 0 10 0\nv 10 10 0\n"
      "vn 0 0 -1\n"
      "f 1 2 4 3\n"
      "f -4/1/1 -3//1 -2/7\n",
      "square.obj");
  ASSERT_EQ(mesh.vertices.size(), 4u);
  ASSERT_EQ(mesh.faces.size(), 3u);
  EXPECT_EQ(mesh.faces[0], (std::array<int, 3>{0, 1, 3}));
  EXPECT_EQ(mesh.faces[1], (std::array<int, 3>{0, 3, 2}));
  EXPECT_EQ(mesh.faces[2], (std::array<int, 3>{0, 1, 2}));
  EXPECT_EQ(mesh.vertices[3].x, 10.0);
}

// Every input must be refused. The message is the file name, then the line number, then the text;
// "no faces" is the one message that has no line.
TEST(ObjReader, NamesTheLineOfAProblem) {
  const std::pair<const char*, const char*> cases[] = {
      {"v 0 0 0\nv 1 0 0\nf 1 2 9\n", "m.obj:3: vertex 9 is not defined (2 vertices so far)"},
      {"v 1 x 2\n", "m.obj:1: 'x' is not a number"},
      {"v 1 2\n", "m.obj:1: a vertex needs x, y and z"},
      {"v 0 0 0\nv 1 0 0\nf 1 1 2\n", "m.obj:3: a face uses one vertex twice"},
      {"v 0 0 0\nf 1 2\n", "m.obj:2: a face needs at least three vertices"},
      {"v 0 0 0\nf a b c\n", "m.obj:2: 'a' is not a vertex reference"},
      {"v 0 0 0\n", "m.obj: no faces"},
  };
  for (const auto& [text, message] : cases) {
    try {
      static_cast<void>(ParseObj(text, "m.obj"));
      // This line is reached only if ParseObj returned instead of throwing.
      ADD_FAILURE() << "accepted: " << text;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }
}

// An object extracted as OBJ previews exactly like the item itself.
TEST(ObjectPreview, ExtractedObjPreviewsLikeTheItem) {
  const fs::path dir = Scratch("extracted");
  // Writes every item of the built file into the folder, where the two objects appear as
  // object_mapped.obj and object_pulse.obj.
  ExtractAssetFile(BuiltAssetFile(), dir);
  for (const auto& [offset, name] : {std::pair{kMappedObject, "object_mapped.obj"},
                                     std::pair{kPulseObject, "object_pulse.obj"}}) {
    PreviewOptions item = FromAssetFile(offset, 0);
    item.settings.distance = 2500;
    item.settings.angles = {100, 200, 300};
    item.rawFile = Scratch("item.raw").string();
    RunPreview(item);
    // The copy keeps every setting. The offset and asset file are cleared because exactly one
    // object source may be given, and offsets need an asset file.
    PreviewOptions obj = item;
    obj.objectOffset.reset();
    obj.assetFile.clear();
    obj.objFile = (dir / name).string();
    obj.rawFile = Scratch("obj.raw").string();
    RunPreview(obj);
    EXPECT_EQ(ReadWholeFile(obj.rawFile), ReadWholeFile(item.rawFile)) << name;
  }
}

}  // namespace
}  // namespace velmora::tools
