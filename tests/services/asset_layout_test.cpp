// The asset file's item table and the two picture views.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "services/asset_items.h"
#include "services/pictures.h"

namespace velmora {
namespace {

// Each offset is the previous item's offset plus its size, so the items sit end to end: 0x5B4A +
// 574,996 = 0x9215E, where object_mapped starts.
TEST(AssetItems, OffsetsAndSizesAsLaidOut) {
  struct Expected {
    const char* name;
    uint32_t offset;  // given in hex, as the layout lists them
    uint32_t size;
  };
  const Expected table[] = {
      {"module", 0x5B4A, 574'996},           {"object_mapped", 0x9215E, 30'784},
      {"object_pulse", 0x9999E, 26'176},     {"height_map_2", 0x9FFDE, 64'767},
      {"height_map_4", 0xAFCDD, 64'767},     {"height_map_3", 0xBF9DC, 64'767},
      {"polar_map", 0xCF6DB, 128'001},       {"pulse_background", 0xEEADC, 64'778},
      {"height_map_base", 0xFE7E6, 64'767},  {"pulse_still", 0x10E4E5, 64'778},
      {"relief_closing", 0x11E1EF, 128'778}, {"flow_still_1", 0x13D8F9, 64'778},
      {"water_texture", 0x14D603, 66'314},   {"swirl_2", 0x15D90D, 66'314},
      {"swirl_1", 0x16DC17, 66'314},         {"tunnel", 0x17DF21, 66'314},
      {"whirl", 0x18E22B, 66'314},           {"water_background", 0x19E535, 64'767},
      {"flow_still_2", 0x1AE234, 64'778},
  };
  ASSERT_EQ(std::size(table), kAssetItems.size());
  for (size_t i = 0; i < kAssetItems.size(); ++i) {
    // Failures name the item, since an index alone is hard to match to the table.
    SCOPED_TRACE(table[i].name);
    EXPECT_EQ(kAssetItems[i].name, table[i].name);
    EXPECT_EQ(kAssetItems[i].offset, table[i].offset);
    EXPECT_EQ(kAssetItems[i].size, table[i].size);
    // These sizes are a 10-byte header, a 768-byte palette and width × height pixels: 320 × 400
    // gives 128,778, as listed for relief_closing.
    if (kAssetItems[i].kind == AssetKind::RixImage) {
      EXPECT_EQ(kAssetItems[i].size, RixImageBytes(kAssetItems[i].width, kAssetItems[i].height));
    }
    if (kAssetItems[i].kind == AssetKind::RawImage) {
      // Raw pictures all take 63,999 pixel bytes plus a 768-byte palette, 64,767 bytes in all.
      EXPECT_EQ(kAssetItems[i].size, kRawImageBytes);
    }
    if (kAssetItems[i].kind == AssetKind::Object) {
      EXPECT_EQ(kAssetItems[i].size,
                64u + 24u * kAssetItems[i].faceCount + 12u * kAssetItems[i].vertexCount);
    }
  }
  // 0x11E1EF is 1,171,951; the scene reads from 10 bytes in, past the header.
  EXPECT_EQ(FindAssetItem("relief_closing")->offset + 10, 1'171'961u);
  // An unknown name gives a null pointer.
  EXPECT_EQ(FindAssetItem("no such item"), nullptr);
}

// A RixImage with a recognisable palette and pixels.
std::vector<uint8_t> SampleRixImage(uint16_t width, uint16_t height) {
  // The magic comes first, then width and height with the low byte first, then the palette-type
  // and storage-type bytes that the view reports.
  std::vector<uint8_t> b{'R',
                         'I',
                         'X',
                         '3',
                         static_cast<uint8_t>(width & 0xFF),
                         static_cast<uint8_t>(width >> 8),
                         static_cast<uint8_t>(height & 0xFF),
                         static_cast<uint8_t>(height >> 8),
                         0xAF,
                         0};
  // Palette bytes stay below 64.
  for (size_t i = 0; i < kPaletteBytes; ++i) b.push_back(static_cast<uint8_t>(i % 64));
  // Widening to size_t before multiplying keeps a large width × height from overflowing int.
  for (size_t i = 0; i < size_t{width} * height; ++i) b.push_back(static_cast<uint8_t>(i * 7 + 3));
  return b;
}

TEST(RixImageView, HeaderPaletteAndPixels) {
  const std::vector<uint8_t> bytes = SampleRixImage(256, 256);
  const RixImage image(bytes);
  EXPECT_TRUE(image.HasMagic());
  EXPECT_EQ(image.width(), 256);
  EXPECT_EQ(image.height(), 256);
  EXPECT_EQ(image.paletteType(), 0xAF);
  EXPECT_EQ(image.storageType(), 0);
  ASSERT_EQ(image.palette().size(), 768u);
  // The view points into the caller's bytes rather than copying them: the palette sits at 10 and
  // the pixels at 10 + 768 = 778.
  EXPECT_EQ(image.palette().data(), bytes.data() + 10);
  ASSERT_EQ(image.pixels().size(), 65'536u);
  EXPECT_EQ(image.pixels().data(), bytes.data() + 778);
  std::vector<uint8_t> damaged = bytes;
  // One wrong magic byte makes HasMagic fail, yet the view is still built.
  damaged[3] = '4';
  EXPECT_FALSE(RixImage(damaged).HasMagic());
  // 777 bytes is one short of header plus palette, so construction throws.
  EXPECT_THROW(RixImage(std::span<const uint8_t>(bytes).first(777)), std::length_error);
}

// The relief scene reads its closing picture from 10 bytes into the item:
// palette and pixels land in two buffers with no header.
TEST(RixImageView, TallPictureReadFromTenBytesIn) {
  const AssetItem& item = *FindAssetItem("relief_closing");
  std::vector<uint8_t> file(item.offset, 0);
  const std::vector<uint8_t> picture = SampleRixImage(320, 400);
  // 10 + 768 + 320 × 400 = 128,778, the item's listed size.
  ASSERT_EQ(picture.size(), item.size);
  file.insert(file.end(), picture.begin(), picture.end());
  const size_t from = 1'171'961;
  const std::vector<uint8_t> palette(file.begin() + from, file.begin() + from + 768);
  // These are two headerless reads: 768 palette bytes from offset + 10, then 320 × 400 pixels.
  const std::vector<uint8_t> pixels(file.begin() + from + 768, file.begin() + from + 768 + 128'000);
  const RixImage view(std::span<const uint8_t>(file).subspan(item.offset, item.size));
  EXPECT_TRUE(
      std::equal(palette.begin(), palette.end(), view.palette().begin(), view.palette().end()));
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), view.pixels().begin(), view.pixels().end()));
}

TEST(RawImageView, PaletteFollowsTheLastStoredPixel) {
  std::vector<uint8_t> bytes(kRawImageBytes);
  // The pixels are all 200 and the palette cycles through 0 to 63, so the boundary between them
  // shows in the values.
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(i < kRawPixelsStored ? 200 : (i - kRawPixelsStored) % 64);
  bytes[kRawPixelsStored] = 0;  // the palette's first byte
  const RawImage image(bytes);
  EXPECT_EQ(image.pixels().size(), 63'999u);
  EXPECT_EQ(image.palette().size(), 768u);
  // There is no header: the palette starts straight after the 63,999th pixel.
  EXPECT_EQ(image.palette().data(), bytes.data() + 63'999);

  // The base map is read as 63,999 bytes: the 64,000th byte of its buffer stays as it was.
  std::vector<uint8_t> heightField(kFramePixels, 0xEE);
  std::copy(image.pixels().begin(), image.pixels().end(), heightField.begin());
  EXPECT_EQ(heightField[63'998], 200);
  // Only 63,999 bytes were copied, so index 63,999 keeps its 0xEE fill.
  EXPECT_EQ(heightField[63'999], 0xEE);
  // A 64,000-byte read instead finds the palette's first byte as the last pixel.
  EXPECT_EQ(bytes[63'999], image.palette()[0]);
  // One byte short of 64,767 throws.
  EXPECT_THROW(RawImage(std::span<const uint8_t>(bytes).first(64'766)), std::length_error);
}

}  // namespace
}  // namespace velmora
