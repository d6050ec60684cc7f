// Renders one object into a 320x200 picture, the way a scene would, for the
// people who make or change objects: `velmora-assets preview`.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "render3d/renderer.h"

namespace velmora::tools {

struct PreviewSettings {
  Angles angles{0, 0, 0};       // objectAngles, 0..1023
  Angles lightAngles{0, 0, 0};  // lightAngles, 0..1023
  Triple16 offset{0, 0, 0};
  std::optional<int16_t> distance;  // written into the header; else the stored one
  int16_t shading = 0;              // written into the header, as a scene does
  // A 256x256 picture item, set as both envTexture and mapTexture; when empty,
  // a built-in checkerboard.
  std::span<const uint8_t> texture;
  uint8_t background = 0;                     // the frame is filled with this index first...
  std::span<const uint8_t> backgroundPixels;  // ...or with these 64,000 indices
  std::span<const uint8_t> palette;           // 768 6-bit values; when empty, a grey ramp
};

struct PreviewImage {
  std::vector<uint8_t> pixels;  // 64,000 indices, exactly as RenderObject left them
  std::array<uint8_t, 768> palette;
};

// Throws std::runtime_error with the load-time check's line when the object
// is refused; `blockOffset` (where the block lies in its file) is added to the
// offsets that line names.
PreviewImage RenderPreview(std::span<const uint8_t> object, const PreviewSettings& settings,
                           std::size_t blockOffset = 0);

// Palette-indexed 8-bit PNG, 6-bit values widened as v x 255 / 63 rounded.
void WritePreviewPng(const std::filesystem::path& path, const PreviewImage& image);
// The 64,000 indices, nothing else.
void WritePreviewRaw(const std::filesystem::path& path, const PreviewImage& image);

// The command line: items of an asset file named by their offsets, or an OBJ file.
struct PreviewOptions {
  std::string assetFile;  // needed for --object, --texture, --background-picture, --palette
  std::optional<uint32_t> objectOffset;
  std::string objFile;
  std::optional<uint32_t> textureOffset;
  std::optional<uint32_t> backgroundPictureOffset;
  std::optional<uint32_t> paletteOffset;
  std::string pngFile;
  std::string rawFile;
  PreviewSettings settings;  // its spans are filled from the items above
};

// Loads, checks, renders and writes. The palette, unless named, is the
// texture's, else the background picture's, else the grey ramp. Throws
// std::runtime_error with one line naming the file, offset and problem.
void RunPreview(PreviewOptions options);

}  // namespace velmora::tools
