/*
 * Writes every item of kAssetItems to its own file in a directory: RIX and raw pictures as indexed
 * PNGs, polar maps as two grey PNGs, objects as OBJ text, and modules as their raw bytes. Items
 * that run past the end of the file, and objects that ObjectProblems rejects or whose counts
 * differ from the layout, go to the skipped list and are not written. Each path is appended to
 * written before its file is made, so if writing throws, the last entry names the file that
 * failed. WriteBytes and WriteObj throw runtime_error when the stream fails.
 */
#include "assets/asset_extract.h"

#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "png/png_writer.h"
#include "render3d/object_format.h"
#include "services/asset_items.h"
#include "services/pictures.h"

namespace velmora::tools {

namespace {

int16_t Signed16(std::span<const uint8_t> b, size_t at) {
  return static_cast<int16_t>(b[at] | (b[at + 1] << 8));
}
uint16_t Unsigned16(std::span<const uint8_t> b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// A single check after writing catches both a failed open and a failed write.
void WriteBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error(path.string() + ": cannot write");
}

// Why an object cannot become an OBJ file: the renderer's first problem with
// it (a reference outside its arrays, counts beyond them), or counts other
// than the layout's.
std::optional<AssetProblem> ObjectSkip(std::span<const uint8_t> b, const AssetItem& item) {
  // Only the renderer's first problem is reported, at its absolute offset.
  const std::vector<ObjectProblem> problems = ObjectProblems(b);
  if (!problems.empty()) {
    return AssetProblem{std::string(item.name),
                        item.offset + static_cast<uint32_t>(problems.front().offset),
                        problems.front().what, true};
  }
  const size_t faces = Unsigned16(b, 0);
  const size_t vertices = Unsigned16(b, 2);
  // Matching counts mean the object can be written, so no reason is returned.
  if (faces == item.faceCount && vertices == item.vertexCount) return std::nullopt;
  return AssetProblem{std::string(item.name), item.offset,
                      "object has " + std::to_string(faces) + " faces and " +
                          std::to_string(vertices) + " vertices, the layout wants " +
                          std::to_string(item.faceCount) + " and " +
                          std::to_string(item.vertexCount)};
}

// Vertices, vertex normals and faces; the stored references are byte offsets.
void WriteObj(const std::filesystem::path& path, std::span<const uint8_t> b,
              const AssetItem& item) {
  std::ofstream out(path);
  const size_t faces = Unsigned16(b, 0);
  const size_t vertices = Unsigned16(b, 2);
  const size_t vertexStart = 64 + 18 * faces;
  // Vertex normals follow the face normals, which WriteObj does not output: vertices × 6 plus
  // faces × 6 past the vertices.
  const size_t vertexNormalStart = vertexStart + 6 * vertices + 6 * faces;
  out << "# " << item.name << ": " << faces << " faces, " << vertices << " vertices, distance "
      << Signed16(b, 4) << "\n";
  for (size_t i = 0; i < vertices; ++i) {
    const size_t at = vertexStart + 6 * i;
    out << "v " << Signed16(b, at) << ' ' << Signed16(b, at + 2) << ' ' << Signed16(b, at + 4)
        << '\n';
  }
  for (size_t i = 0; i < vertices; ++i) {
    const size_t at = vertexNormalStart + 6 * i;
    // Stored normals have length 4096, so dividing by 4096 gives unit vectors.
    out << "vn " << Signed16(b, at) / 4096.0 << ' ' << Signed16(b, at + 2) / 4096.0 << ' '
        << Signed16(b, at + 4) / 4096.0 << '\n';
  }
  for (size_t f = 0; f < faces; ++f) {
    const size_t at = 64 + 18 * f;
    out << 'f';
    // The references are byte offsets of 6-byte records, and OBJ counts from 1: offset 12 becomes
    // index 3, written as vertex//normal with no texture index.
    for (size_t k = 0; k < 3; ++k)
      out << ' ' << Unsigned16(b, at + 2 * k) / 6 + 1 << "//"
          << Unsigned16(b, at + 8 + 2 * k) / 6 + 1;
    out << '\n';
  }
  if (!out) throw std::runtime_error(path.string() + ": cannot write");
}

std::filesystem::path Named(const std::filesystem::path& dir, const AssetItem& item,
                            const char* suffix) {
  return dir / (std::string(item.name) + suffix);
}

}  // namespace

Extraction ExtractAssetFile(std::span<const uint8_t> file, const std::filesystem::path& directory) {
  // An existing directory is fine; files already in it are overwritten.
  std::filesystem::create_directories(directory);
  Extraction result;
  std::vector<std::filesystem::path>& written = result.written;
  for (const AssetItem& item : kAssetItems) {
    // Such items are skipped and the loop goes on, so one short item does not stop the rest.
    if (size_t{item.offset} + item.size > file.size()) {
      // The words of the check, which says the same of a short file.
      result.skipped.push_back({std::string(item.name), item.offset,
                                "item cut short: the file ends at " + std::to_string(file.size()),
                                true});
      continue;
    }
    const std::span<const uint8_t> bytes = file.subspan(item.offset, item.size);
    switch (item.kind) {
      case AssetKind::RixImage: {
        const RixImage image(bytes);
        // Appended before writing, so the list also names the file a throw came from.
        written.push_back(Named(directory, item, ".png"));
        pngio::WriteIndexedPng(written.back(), item.width, item.height, image.pixels(),
                               image.palette());
        break;
      }
      case AssetKind::RawImage: {
        const RawImage image(bytes);
        // A reader that takes 64,000 bytes finds the palette's first byte as the last pixel.
        std::vector<uint8_t> pixels(bytes.begin(),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(kFramePixels));
        written.push_back(Named(directory, item, ".png"));
        pngio::WriteIndexedPng(written.back(), item.width, item.height, pixels, image.palette());
        break;
      }
      case AssetKind::PolarMap: {
        // Polar map bytes come in pairs, angle at even offsets and radius at odd ones, so the item
        // holds 2 × kFramePixels bytes.
        std::vector<uint8_t> u(kFramePixels), v(kFramePixels);
        for (size_t i = 0; i < kFramePixels; ++i) {
          u[i] = bytes[2 * i];
          v[i] = bytes[2 * i + 1];
        }
        written.push_back(Named(directory, item, "_angle.png"));
        pngio::WriteGreyPng(written.back(), kFrameWidth, kFrameHeight, u);
        written.push_back(Named(directory, item, "_radius.png"));
        pngio::WriteGreyPng(written.back(), kFrameWidth, kFrameHeight, v);
        break;
      }
      case AssetKind::Object:
        // A skipped object writes nothing and leaves no entry in written.
        if (auto skip = ObjectSkip(bytes, item)) {
          result.skipped.push_back(std::move(*skip));
          break;
        }
        written.push_back(Named(directory, item, ".obj"));
        WriteObj(written.back(), bytes, item);
        break;
      case AssetKind::Module:
        written.push_back(Named(directory, item, ".mod"));
        // The module is copied unchanged.
        WriteBytes(written.back(), bytes);
        break;
    }
  }
  return result;
}

}  // namespace velmora::tools
