/*
 * Renders one object block into a 320x200 indexed frame for the preview command. RunPreview checks
 * the options and loads the asset file when any option names an item in it. It takes the object
 * from that file or by encoding an OBJ file, and points the settings' texture, background and
 * palette spans at items found by their exact start offset. RenderPreview checks and copies the
 * block, writes the shading and, when given, the distance into the copy, and checks it again. It
 * then prepares the frame, palette and texture and calls RenderObject. The writers save the frame
 * as a PNG or as bare indices. The settings' spans point into the loaded file, which must outlive
 * the render.
 */
#include "assets/object_preview.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "assets/asset_file_io.h"
#include "assets/obj_reader.h"
#include "demo/asset_file_check.h"
#include "png/png_writer.h"
#include "services/asset_items.h"
#include "services/pictures.h"

namespace velmora::tools {
namespace {

// Grey from black at 0 to white at 63 and above: the lit colours of an
// object with base colour 0 run 0..64.
std::array<uint8_t, 768> GreyRamp() {
  std::array<uint8_t, 768> palette{};
  // 256 colours of three components fill the 768 bytes.
  for (std::size_t i = 0; i < 256; ++i) {
    const auto level = static_cast<uint8_t>(std::min<std::size_t>(i, 63));
    palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = level;
  }
  return palette;
}

// 32-texel squares, light and dark, each shaded from top to bottom so that
// the direction of v shows too.
std::vector<uint8_t> CheckerTexture() {
  // Bytes before kTexelDataOffset stay zero. Only the 256x256 texel area is drawn.
  std::vector<uint8_t> item(kTextureAssetSize, 0);
  for (std::size_t v = 0; v < 256; ++v) {
    for (std::size_t u = 0; u < 256; ++u) {
      // u>>5 and v>>5 pick the square's column and row, and their XOR's low bit alternates them.
      // For u=40, v=10 that is 1^0, so the square is light.
      const bool light = (((u >> 5) ^ (v >> 5)) & 1u) != 0;
      item[kTexelDataOffset + 256 * v + u] =
          static_cast<uint8_t>((light ? 44 : 12) + ((v & 31) >> 1));
    }
  }
  return item;
}

const AssetItem& ItemAt(uint32_t offset, std::span<const uint8_t> file, const std::string& fileName,
                        const char* option) {
  for (const AssetItem& item : kAssetItems) {
    // Only an offset where an item starts is accepted. An offset inside an item falls through to
    // the error below.
    if (item.offset != offset) continue;
    // The bounds test keeps the later subspan of this item inside the file.
    if (std::size_t{item.offset} + item.size > file.size()) {
      throw std::runtime_error(fileName + ": offset " + std::to_string(offset) + " (" +
                               std::string(option) + "): the file ends at " +
                               std::to_string(file.size()) + ", inside the item " +
                               std::string(item.name));
    }
    return item;
  }
  throw std::runtime_error(fileName + ": offset " + std::to_string(offset) + " (" + option +
                           "): no item of the asset file starts there");
}

[[noreturn]] void WrongKind(const std::string& fileName, const AssetItem& item, const char* option,
                            const char* wanted) {
  throw std::runtime_error(fileName + ": offset " + std::to_string(item.offset) + " (" + option +
                           "): item " + std::string(item.name) + " is not " + wanted);
}

std::span<const uint8_t> Bytes(std::span<const uint8_t> file, const AssetItem& item) {
  return file.subspan(item.offset, item.size);
}

std::span<const uint8_t> TextureItem(std::span<const uint8_t> file, const std::string& name,
                                     uint32_t offset) {
  const AssetItem& item = ItemAt(offset, file, name, "--texture");
  // Only a 256x256 RixImage can serve as the texture.
  if (item.kind != AssetKind::RixImage || item.width != 256 || item.height != 256) {
    WrongKind(name, item, "--texture", "a 256x256 picture");
  }
  return Bytes(file, item);
}

// The 64,000 bytes a scene copies into its frame: a RixImage's pixels, or the
// first 64,000 bytes of a RawImage (whose last one is the palette's first).
std::span<const uint8_t> BackgroundPixels(std::span<const uint8_t> file, const std::string& name,
                                          uint32_t offset) {
  const AssetItem& item = ItemAt(offset, file, name, "--background-picture");
  // Either picture kind is accepted here, as long as it is 320x200.
  if (item.width != 320 || item.height != 200) {
    WrongKind(name, item, "--background-picture", "a 320x200 picture");
  }
  if (item.kind == AssetKind::RixImage)
    return RixImage(Bytes(file, item)).pixels().first(kFrameSize);
  return Bytes(file, item).first(kFrameSize);
}

std::span<const uint8_t> PictureItemPalette(std::span<const uint8_t> file, const std::string& name,
                                            uint32_t offset, const char* option) {
  const AssetItem& item = ItemAt(offset, file, name, option);
  if (item.kind == AssetKind::RixImage) return RixImage(Bytes(file, item)).palette();
  if (item.kind == AssetKind::RawImage) return RawImage(Bytes(file, item)).palette();
  // WrongKind never returns, so no value follows it.
  WrongKind(name, item, option, "a picture");
}

std::vector<uint8_t> ObjectFromAssetFile(std::span<const uint8_t> file, const std::string& name,
                                         uint32_t offset) {
  const AssetItem& item = ItemAt(offset, file, name, "--object");
  if (item.kind != AssetKind::Object) WrongKind(name, item, "--object", "an object");
  const auto bytes = Bytes(file, item);
  return {bytes.begin(), bytes.end()};
}

// Converted as the builder lays out its own meshes: normals from the faces,
// distance the largest absolute z, shading 0.
std::vector<uint8_t> ObjectFromObj(const std::string& path) {
  const Mesh mesh = ReadObjFile(path);
  // The limits are tested before encoding, so an oversized mesh is refused with its counts.
  if (mesh.faces.size() > kMaxFaces || mesh.vertices.size() > kMaxVertices) {
    throw std::runtime_error(path + ": " + std::to_string(mesh.faces.size()) + " faces and " +
                             std::to_string(mesh.vertices.size()) +
                             " vertices; the renderer takes at most " + std::to_string(kMaxFaces) +
                             " and " + std::to_string(kMaxVertices));
  }
  try {
    return EncodeObject(mesh);
  } catch (const std::exception& e) {
    // Any failure while encoding is prefixed with the OBJ path.
    throw std::runtime_error(path + ": " + e.what());
  }
}

}  // namespace

PreviewImage RenderPreview(std::span<const uint8_t> object, const PreviewSettings& settings,
                           std::size_t blockOffset) {
  // The block is checked as given, with its offsets shifted by blockOffset.
  if (auto problem = CheckObject(object, blockOffset)) throw std::runtime_error(*problem);
  // A copy, so the shading and distance written next leave the caller's block unchanged.
  std::vector<uint8_t> block(object.begin(), object.end());
  SetObjectShading(block, settings.shading);
  if (settings.distance) SetObjectDistance(block, *settings.distance);
  // The Gouraud limit depends on the shading just written.
  if (auto problem = CheckObject(block, blockOffset)) throw std::runtime_error(*problem);

  // The frame starts filled with the background index, with the grey ramp as its palette.
  PreviewImage image{std::vector<uint8_t>(kFrameSize, settings.background), GreyRamp()};
  if (!settings.backgroundPixels.empty()) {
    // At least 64,000 indices are needed; any beyond that are ignored.
    if (settings.backgroundPixels.size() < kFrameSize) {
      throw std::runtime_error("background picture has fewer than 64,000 pixels");
    }
    std::copy_n(settings.backgroundPixels.begin(), kFrameSize, image.pixels.begin());
  }
  if (!settings.palette.empty()) {
    // At least 768 bytes are needed; any extra are ignored.
    if (settings.palette.size() < image.palette.size())
      throw std::runtime_error("palette shorter than 768 bytes");
    std::copy_n(settings.palette.begin(), image.palette.size(), image.palette.begin());
  }
  // The checkerboard is built only when no texture is given, and it lives in this local while
  // `texture` spans it.
  const std::vector<uint8_t> checker =
      settings.texture.empty() ? CheckerTexture() : std::vector<uint8_t>{};
  const std::span<const uint8_t> texture =
      settings.texture.empty() ? std::span(checker) : settings.texture;
  if (texture.size() < kTextureAssetSize)
    throw std::runtime_error("texture shorter than a 256x256 picture");

  RenderParams params;
  params.objectAngles = settings.angles;
  params.lightAngles = settings.lightAngles;
  params.offset = settings.offset;
  params.target = image.pixels.data();
  params.envTexture = params.mapTexture = texture.data();
  // The renderer's working state is made fresh for each preview.
  const auto state = std::make_unique<RendererState>();
  // RenderObject draws into image.pixels through params.target.
  RenderObject(*state, params, block);
  return image;
}

void WritePreviewPng(const std::filesystem::path& path, const PreviewImage& image) {
  pngio::WriteIndexedPng(path, kScreenWidth, kScreenHeight, image.pixels, image.palette);
}

void WritePreviewRaw(const std::filesystem::path& path, const PreviewImage& image) {
  WriteWholeFile(path, image.pixels);
}

void RunPreview(PreviewOptions options) {
  // Any option that names an item by offset means the asset file must be read.
  const bool needsAssetFile = options.objectOffset || options.textureOffset ||
                              options.backgroundPictureOffset || options.paletteOffset;
  // The two are equal when both or neither are given, and both cases are refused.
  if (options.objectOffset.has_value() == !options.objFile.empty()) {
    throw std::runtime_error("preview: give exactly one of --object OFFSET and --obj FILE");
  }
  if (needsAssetFile && options.assetFile.empty()) {
    throw std::runtime_error(
        "preview: --object, --texture, --background-picture and --palette need ASSETFILE");
  }
  if (options.pngFile.empty() && options.rawFile.empty()) {
    throw std::runtime_error("preview: nothing to write: give --png FILE or --raw FILE");
  }
  const std::vector<uint8_t> file =
      needsAssetFile ? ReadAssetFile(options.assetFile, kAssetFileSize) : std::vector<uint8_t>{};
  const std::string& name = options.assetFile;

  std::vector<uint8_t> object;
  std::string objectName;  // for messages: the file the object came from
  // Stays 0 for an OBJ object, so check messages give offsets within the block.
  std::size_t objectOffset = 0;
  if (options.objectOffset) {
    object = ObjectFromAssetFile(file, name, *options.objectOffset);
    objectName = name;
    objectOffset = *options.objectOffset;
  } else {
    object = ObjectFromObj(options.objFile);
    objectName = options.objFile + " (as an object block)";
  }

  PreviewSettings& s = options.settings;
  if (options.textureOffset) s.texture = TextureItem(file, name, *options.textureOffset);
  if (options.backgroundPictureOffset) {
    s.backgroundPixels = BackgroundPixels(file, name, *options.backgroundPictureOffset);
  }
  if (options.paletteOffset) {
    s.palette = PictureItemPalette(file, name, *options.paletteOffset, "--palette");
  } else if (options.textureOffset) {
    // TextureItem has already made sure the texture is a RixImage, so its palette can be read this
    // way.
    s.palette = RixImage(s.texture).palette();
  } else if (options.backgroundPictureOffset) {
    s.palette =
        PictureItemPalette(file, name, *options.backgroundPictureOffset, "--background-picture");
  }

  PreviewImage image;
  try {
    image = RenderPreview(object, s, objectOffset);
  } catch (const std::runtime_error& e) {
    // The object's source is put in front of every render or check failure.
    throw std::runtime_error(objectName + ": " + e.what());
  }
  // Both outputs may be written from one render.
  if (!options.pngFile.empty()) WritePreviewPng(options.pngFile, image);
  if (!options.rawFile.empty()) WritePreviewRaw(options.rawFile, image);
}

}  // namespace velmora::tools
