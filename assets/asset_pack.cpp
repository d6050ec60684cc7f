/*
 * Builds an asset file from a folder. The file starts as a zeroed header region holding the header
 * text. Then each item of kAssetItems is appended in table order, packed from the files SourcesOf
 * names for it. Each item's bytes must come to exactly the size the table gives it. Pictures may
 * take colours from items packed before them, read from the bytes built so far. Once every item is
 * in, CheckAssetFile judges the whole file, and the first problem it finds is reported against the
 * source file of the item it names.
 */
#include "assets/asset_pack.h"

#include <stdexcept>
#include <string>

#include "assets/asset_file_io.h"
#include "assets/obj_reader.h"
#include "assets/picture_quantizer.h"
#include "base/dac_colour.h"
#include "default_show/asset_builder.h"
#include "default_show/default_pictures.h"
#include "default_show/indexed_picture.h"
#include "default_show/meshes.h"
#include "default_show/module_encoder.h"
#include "default_show/song_composer.h"
#include "demo/asset_file_check.h"
#include "png/png_reader.h"
#include "services/asset_items.h"
#include "services/pictures.h"

namespace velmora::tools {

namespace {

namespace fs = std::filesystem;

// 0..64 inclusive is 65 colours, so the kept palette is 3 × 65 = 195 bytes.
constexpr size_t kPulseRampColours = 65;  // the light's 0..64 added to colour 0

[[noreturn]] void Refuse(const fs::path& path, const std::string& problem) {
  throw std::runtime_error(path.string() + ": " + problem);
}

// The files of one item, as extract writes them.
std::vector<fs::path> SourcesOf(const AssetItem& item, const fs::path& dir) {
  const std::string name(item.name);
  switch (item.kind) {
    case AssetKind::Module: return {dir / (name + ".mod")};
    case AssetKind::Object: return {dir / (name + ".obj")};
    case AssetKind::PolarMap: return {dir / (name + "_angle.png"), dir / (name + "_radius.png")};
    case AssetKind::RawImage:
    case AssetKind::RixImage: return {dir / (name + ".png")};
  }
  // Reached only with a value outside the enumerators the switch handles.
  return {};
}

// The colours a picture must keep at their indices, for a scene shows it with
// them: the water scene shows water_background in water_texture's palette
// (which `packed` already holds), and draws the pulsing object in
// pulse_background's colours 0 to 64, the default show's brightness ramp.
std::vector<uint8_t> KeptColours(const AssetItem& item, std::span<const uint8_t> packed) {
  // The build fails if the table ever puts the texture after the background, because the
  // background reads the texture's palette out of the bytes already packed.
  static_assert(AssetNamed("water_texture").offset < AssetNamed("water_background").offset);
  if (item.name == "water_background") {
    const AssetItem& texture = AssetNamed("water_texture");
    const std::span<const uint8_t> palette =
        RixImage(packed.subspan(texture.offset, texture.size)).palette();
    return {palette.begin(), palette.end()};
  }
  if (item.name == "pulse_background") {
    const Palette palette = PaintPulseBackground().palette;
    // The first 65 RGB triples of the painted background's palette, with colour 0 at the front.
    return {palette.begin(), palette.begin() + 3 * kPulseRampColours};
  }
  return {};
}

// A palettized PNG keeps its indices and palette (8-bit components back to
// the DAC's 6 bits); any other PNG is reduced to 256 colours, keeping the
// colours a scene shows it with.
IndexedPicture ReadPicture(const fs::path& path, const AssetItem& item,
                           std::span<const uint8_t> packed) {
  pngio::PngImage png = pngio::ReadPng(path, item.width, item.height);
  if (!png.palettized) {
    const std::vector<uint8_t> kept = KeptColours(item, packed);
    // With no colours to keep, the picture is reduced freely. Otherwise the kept colours stay at
    // their indices.
    if (kept.empty()) return QuantizeToPalette(png.rgba, item.width, item.height, path.string());
    return QuantizeKeepingColours(png.rgba, item.width, item.height, kept, path.string());
  }
  // The limit keeps the copy loop inside the picture's palette. Entries past those the PNG gives
  // stay as IndexedPicture made them.
  if (png.palette.size() > kPaletteBytes) Refuse(path, "more than 256 palette entries");
  IndexedPicture picture(item.width, item.height);
  picture.pixels = std::move(png.indices);
  for (size_t i = 0; i < png.palette.size(); ++i) {
    // Each 8-bit component goes back to the DAC's 6-bit range.
    picture.palette[i] = base::DacFrom8Bit(png.palette[i]);
  }
  return picture;
}

std::vector<uint8_t> PackModule(const fs::path& path, const AssetItem& item) {
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  // The size must match exactly, with no padding or cutting, since the module item has a fixed
  // length.
  if (bytes.size() != item.size) {
    Refuse(path, std::to_string(bytes.size()) + " bytes; the module item holds exactly " +
                     std::to_string(item.size) + " (" + std::to_string(kModuleChannels) +
                     " channels, " + std::to_string(kPatternCount) + " patterns, " +
                     std::to_string(kModuleSampleBytes) + " sample bytes)");
  }
  return bytes;
}

std::vector<uint8_t> PackObject(const fs::path& path, const AssetItem& item) {
  const Mesh mesh = ReadObjFile(path);
  // Both counts must equal the item's, because the encoded block must fill the item's fixed size.
  if (mesh.faces.size() != item.faceCount || mesh.vertices.size() != item.vertexCount) {
    Refuse(path, std::to_string(mesh.faces.size()) + " triangles and " +
                     std::to_string(mesh.vertices.size()) + " vertices; " + std::string(item.name) +
                     " needs " + std::to_string(item.faceCount) + " and " +
                     std::to_string(item.vertexCount));
  }
  try {
    return EncodeObject(mesh);
  } catch (const std::out_of_range&) {
    Refuse(path, "a coordinate lies outside -32768..32767 after rounding");
  }
}

std::vector<uint8_t> PackPolarMap(const std::vector<fs::path>& sources) {
  // SourcesOf lists the angle PNG first and the radius PNG second.
  const std::vector<uint8_t> angle = pngio::ReadGreyPng(sources[0], kFrameWidth, kFrameHeight);
  const std::vector<uint8_t> radius = pngio::ReadGreyPng(sources[1], kFrameWidth, kFrameHeight);
  std::vector<uint8_t> map;
  map.reserve(2 * kFramePixels + 1);
  // Interleaved by pixel: pixel i gives byte 2i (angle) and byte 2i+1 (radius), so pixel 3 fills
  // bytes 6 and 7.
  for (size_t i = 0; i < kFramePixels; ++i) map.insert(map.end(), {angle[i], radius[i]});
  map.push_back(0);  // the byte after the map, which nothing reads
  return map;
}

// `packed` holds the file up to the item.
std::vector<uint8_t> PackItem(const AssetItem& item, const std::vector<fs::path>& sources,
                              std::span<const uint8_t> packed) {
  switch (item.kind) {
    case AssetKind::Module: return PackModule(sources[0], item);
    case AssetKind::Object: return PackObject(sources[0], item);
    case AssetKind::PolarMap: return PackPolarMap(sources);
    case AssetKind::RixImage: return EncodeRixImage(ReadPicture(sources[0], item, packed));
    case AssetKind::RawImage: return EncodeRawImage(ReadPicture(sources[0], item, packed));
  }
  return {};
}

}  // namespace

std::vector<fs::path> PackSources(const fs::path& directory) {
  std::vector<fs::path> all;
  for (const AssetItem& item : kAssetItems) {
    for (const fs::path& p : SourcesOf(item, directory)) all.push_back(p);
  }
  return all;
}

std::vector<uint8_t> PackAssetFolder(const fs::path& directory) {
  if (!fs::is_directory(directory)) Refuse(directory, "not a folder");
  // The region before the first item stays zero apart from the header text copied to its front.
  std::vector<uint8_t> file(kDataRegionStart, 0);
  const std::string header = AssetFileHeaderText();
  std::copy(header.begin(), header.end(), file.begin());
  struct Placed {
    const AssetItem* item;
    fs::path source;
  };
  std::vector<Placed> placed;
  for (const AssetItem& item : kAssetItems) {
    const std::vector<fs::path> sources = SourcesOf(item, directory);
    for (const fs::path& source : sources) {
      // Every source file must exist before any of it is read, so a missing file is named as
      // missing rather than failing inside a reader.
      if (!fs::is_regular_file(source))
        Refuse(source, "no such file (pack takes one file per item, named as extract names it)");
    }
    // The file so far is passed as `packed`, so KeptColours can read earlier items.
    const std::vector<uint8_t> bytes = PackItem(item, sources, file);
    if (bytes.size() != item.size)
      Refuse(sources[0], "packs to " + std::to_string(bytes.size()) + " bytes, not " +
                             std::to_string(item.size));
    file.insert(file.end(), bytes.begin(), bytes.end());
    // Only the first source is remembered for messages, so a polar map's problems name its angle
    // PNG.
    placed.push_back({&item, sources[0]});
  }
  // What the checker finds (a module's cells and samples, a mesh's normals) is
  // told against the file it came from, at its offset there.
  const std::vector<AssetProblem> problems = CheckAssetFile(file);
  if (!problems.empty()) {
    const AssetProblem& first = problems.front();
    for (const Placed& p : placed) {
      if (p.item->name != first.item) continue;
      const std::string more =
          problems.size() > 1 ? " (and " + std::to_string(problems.size() - 1) + " more)" : "";
      // The checker's offset is relative to the whole file, and subtracting the item's offset
      // makes it relative to the item. A problem at 70,100 in an item starting at 70,000 is told
      // as "offset 100".
      Refuse(p.source, "offset " + std::to_string(first.offset - p.item->offset) + ": " +
                           first.message + more);
    }
    // Used when the problem names no packed item.
    throw std::runtime_error(FormatProblem("packed file", first));
  }
  return file;
}

}  // namespace velmora::tools
