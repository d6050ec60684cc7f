/*
 * Checks an asset file against the item layout in kAssetItems: first the file's total size, then
 * each item that lies wholly inside the file, by kind (module, 3D object, RIX picture, raw picture
 * palette; polar maps need no check). Each item's checker reports through an ItemReport, which
 * turns item-relative offsets into absolute ones and keeps at most eight problems per item,
 * closing with one line that counts the rest. CheckAssetItem can also be called alone, provided
 * the file holds the whole item. FormatProblem turns one problem into a printable line, and
 * CountSyncCells counts the effect-7 cells in the patterns the song plays.
 */
#include "assets/asset_check.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "services/pictures.h"

namespace velmora::tools {

namespace {

constexpr size_t kMaxProblemsPerItem = 8;
// A MOD header: 20-byte title, 31 sample headers of 30 bytes, song length, restart byte, 128 order
// entries and a 4-byte signature: 20 + 930 + 2 + 128 + 4 = 1084.
constexpr size_t kModuleHeader = 1084;
// One pattern: 64 rows of 14 channels of 4-byte cells, 64 × 14 × 4 = 3584, matching the "14CH"
// signature.
constexpr size_t kModulePatternBytes = 3584;

uint16_t Little16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
int16_t LittleSigned16(std::span<const uint8_t> b, size_t at) { return static_cast<int16_t>(Little16(b, at)); }
// Module sample headers store their words high byte first, unlike the pictures and objects.
uint16_t Big16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>((b[at] << 8) | b[at + 1]); }

// Collects the problems of one item, giving each its absolute offset.
class ItemReport {
 public:
  ItemReport(const AssetItem& item, std::vector<AssetProblem>& out) : item_(item), out_(out) {}
  // Every problem is counted, but only the first kMaxProblemsPerItem are stored; the rest feed the
  // line Close adds.
  void Add(size_t relative, std::string message) {
    if (count_++ < kMaxProblemsPerItem) {
      out_.push_back({std::string(item_.name), item_.offset + static_cast<uint32_t>(relative), std::move(message)});
    }
  }
  // Must come after the last Add. With 11 problems, 8 are stored and this adds "3 more problems in
  // this item" at the item's own offset.
  void Close() {
    if (count_ > kMaxProblemsPerItem) {
      out_.push_back({std::string(item_.name), item_.offset,
                      std::to_string(count_ - kMaxProblemsPerItem) + " more problems in this item"});
    }
  }

 private:
  // Both are references, so a report must not outlive the item or the output vector.
  const AssetItem& item_;
  std::vector<AssetProblem>& out_;
  size_t count_ = 0;
};

// Stops at the first value above the limit, so one bad palette yields one problem. With three
// bytes per colour, byte 7 is colour 2.
void CheckPalette(std::span<const uint8_t> palette, size_t at, ItemReport& report) {
  for (size_t i = 0; i < palette.size(); ++i) {
    if (palette[i] > kPaletteMaxValue) {
      report.Add(at + i, "palette value " + std::to_string(palette[i]) + " above 63 (colour " + std::to_string(i / 3) + ")");
      return;
    }
  }
}

// The offsets passed to Add are those of the header fields: magic at 0, size at 4, palette type at
// 8, storage type at 9.
void CheckRixImage(std::span<const uint8_t> bytes, const AssetItem& item, ItemReport& report) {
  const RixImage image(bytes);
  if (!image.HasMagic()) report.Add(0, "picture header lacks the magic \"RIX3\"");
  if (image.width() != item.width || image.height() != item.height) {
    report.Add(4, "picture is " + std::to_string(image.width()) + "x" + std::to_string(image.height()) + ", the layout wants " +
                      std::to_string(item.width) + "x" + std::to_string(item.height));
  }
  if (image.paletteType() != kRixPaletteType) report.Add(8, "palette type " + std::to_string(image.paletteType()) + ", not 0xAF");
  if (image.storageType() != kRixStoragePlain) report.Add(9, "storage type " + std::to_string(image.storageType()) + ", not 0 (plain)");
  CheckPalette(image.palette(), kRixHeaderBytes, report);
}

void CheckObject(std::span<const uint8_t> b, const AssetItem& item, ItemReport& report) {
  const uint16_t faces = Little16(b, 0);
  const uint16_t vertices = Little16(b, 2);
  if (faces != item.faceCount || vertices != item.vertexCount) {
    report.Add(0, "object has " + std::to_string(faces) + " faces and " + std::to_string(vertices) + " vertices, the layout wants " +
                      std::to_string(item.faceCount) + " and " + std::to_string(item.vertexCount));
    return;  // the arrays cannot be located
  }
  // Layout: a 64-byte header, 18 bytes per face, then 6-byte vertices, face normals and vertex
  // normals. With 10 faces and 20 vertices: vertices at 244, face normals at 364, vertex normals
  // at 424.
  const size_t vertexStart = 64 + 18 * size_t{faces};
  const size_t faceNormalStart = vertexStart + 6 * size_t{vertices};
  const size_t vertexNormalStart = faceNormalStart + 6 * size_t{faces};
  // References are byte offsets into a 6-byte-record array, so ref 18 means record 3 and is valid
  // only when the array has more than 3 records.
  const auto checkReference = [&](size_t at, size_t count, const char* what) {
    const uint16_t ref = Little16(b, at);
    if (ref % 6 != 0 || ref / 6 >= count) {
      report.Add(at, std::string(what) + " reference " + std::to_string(ref) + " is not a multiple of 6 below " + std::to_string(6 * count));
    }
  };
  for (size_t f = 0; f < faces; ++f) {
    const size_t at = 64 + 18 * f;
    // Each face holds three vertex references at +0, +2 and +4, a face normal at +6, and three
    // vertex normal references at +8, +10 and +12.
    for (size_t k = 0; k < 3; ++k) checkReference(at + 2 * k, vertices, "vertex");
    checkReference(at + 6, faces, "face normal");
    for (size_t k = 0; k < 3; ++k) checkReference(at + 8 + 2 * k, vertices, "vertex normal");
  }
  const auto checkNormals = [&](size_t start, size_t count, const char* what) {
    for (size_t i = 0; i < count; ++i) {
      const size_t at = start + 6 * i;
      const double x = LittleSigned16(b, at), y = LittleSigned16(b, at + 2), z = LittleSigned16(b, at + 4);
      // Comparing squared lengths avoids a square root; the bounds allow 8 units either side of
      // 4096.
      const double squared = x * x + y * y + z * z;
      // Rounding each component moves the length by a few units at most.
      if (squared < 4088.0 * 4088.0 || squared > 4104.0 * 4104.0) {
        report.Add(at, std::string(what) + " " + std::to_string(i) + " is not of length 4096");
      }
    }
  };
  checkNormals(faceNormalStart, faces, "face normal");
  checkNormals(vertexNormalStart, vertices, "vertex normal");
}

// Reads the song length at 950, orders from 952, the signature at 1080 and sample headers from 20
// without a size check, so it relies on the layout's item size covering the 1084-byte header.
void CheckModule(std::span<const uint8_t> b, ItemReport& report) {
  const uint8_t songLength = b[950];
  if (songLength == 0 || songLength > 128) report.Add(950, "song length " + std::to_string(songLength) + " outside 1..128");
  uint8_t highest = 0;
  // All 128 order entries count, not just the first songLength, so an unplayed entry can still
  // raise the pattern count.
  for (size_t i = 0; i < 128; ++i) highest = std::max(highest, b[952 + i]);
  const size_t patterns = size_t{highest} + 1;
  if (std::string_view(reinterpret_cast<const char*>(b.data() + 1080), 4) != "14CH") report.Add(1080, "signature is not \"14CH\"");
  size_t sampleBytes = 0;
  for (size_t i = 0; i < 31; ++i) {
    const size_t at = 20 + 30 * i;
    // Lengths and loop bounds are stored in 2-byte words and doubled here to bytes.
    const uint32_t length = 2u * Big16(b, at + 22);
    const uint32_t loopStart = 2u * Big16(b, at + 26);
    const uint32_t loopLength = 2u * Big16(b, at + 28);
    const std::string name = "sample " + std::to_string(i + 1);
    if (length > 65'534) report.Add(at + 22, name + " is longer than 65,534 bytes");
    if (b[at + 24] > 15) report.Add(at + 24, name + " has finetune " + std::to_string(b[at + 24]) + " above 15");
    if (b[at + 25] > 64) report.Add(at + 25, name + " has volume " + std::to_string(b[at + 25]) + " above 64");
    // Loops of 2 bytes or less are not checked.
    if (loopLength > 2 && loopStart + loopLength > length) report.Add(at + 26, name + "'s loop runs past its end");
    sampleBytes += length;
  }
  // The item must be exactly this size: one pattern and 1000 sample bytes give 1084 + 3584 + 1000
  // = 5668.
  const size_t expected = kModuleHeader + patterns * kModulePatternBytes + sampleBytes;
  // Returning here keeps the cell scan below from reading past the end of the item.
  if (patterns * kModulePatternBytes + kModuleHeader > b.size()) {
    report.Add(952, "order list names " + std::to_string(patterns) + " patterns; they do not fit the module");
    return;
  }
  if (expected != b.size()) {
    report.Add(kModuleHeader + patterns * kModulePatternBytes,
               std::to_string(patterns) + " patterns and " + std::to_string(sampleBytes) + " sample bytes make " +
                   std::to_string(expected) + " bytes, the item has " + std::to_string(b.size()));
  }
  for (size_t at = kModuleHeader; at < kModuleHeader + patterns * kModulePatternBytes; at += 4) {
    // The sample number's high nibble comes from byte 0 and its low nibble from byte 2's high
    // nibble: 0x10 and 0x3C give 0x13, sample 19.
    const unsigned sample = (b[at] & 0xF0u) | (b[at + 2] >> 4);
    if (sample > 31) report.Add(at, "cell names sample " + std::to_string(sample));
  }
  // Skipped when the song length was already reported, so a bad length is not also reported as a
  // missing sync.
  if (songLength >= 1 && songLength <= 128 && CountSyncCells(b) == 0) report.Add(kModuleHeader, "no sync cell (effect 7) in the song");
}

}  // namespace

// A pattern is scanned once for each order position that plays it, so a pattern played twice
// counts its sync cells twice. Positions whose pattern lies past the end are skipped, and a buffer
// shorter than the header gives 0.
int CountSyncCells(std::span<const uint8_t> b) {
  if (b.size() < kModuleHeader) return 0;
  const size_t songLength = std::min<size_t>(b[950], 128);
  int count = 0;
  for (size_t position = 0; position < songLength; ++position) {
    const size_t start = kModuleHeader + b[952 + position] * kModulePatternBytes;
    if (start + kModulePatternBytes > b.size()) continue;
    for (size_t at = start; at < start + kModulePatternBytes; at += 4) {
      // The effect number is the low nibble of a cell's third byte.
      if ((b[at + 2] & 0x0Fu) == 7) ++count;
    }
  }
  return count;
}

std::vector<AssetProblem> CheckAssetItem(std::span<const uint8_t> file, const AssetItem& item) {
  std::vector<AssetProblem> problems;
  ItemReport report(item, problems);
  // subspan requires the item to lie inside the file; CheckAssetFile ensures this, and direct
  // callers must too.
  const std::span<const uint8_t> bytes = file.subspan(item.offset, item.size);
  switch (item.kind) {
    case AssetKind::Module: CheckModule(bytes, report); break;
    case AssetKind::Object: CheckObject(bytes, item, report); break;
    case AssetKind::RixImage: CheckRixImage(bytes, item, report); break;
    // The raw palette follows the kRawPixelsStored pixel bytes, hence that starting offset.
    case AssetKind::RawImage: CheckPalette(RawImage(bytes).palette(), kRawPixelsStored, report); break;
    case AssetKind::PolarMap: break;  // every byte value is a valid angle and radius
  }
  report.Close();
  return problems;
}

std::vector<AssetProblem> CheckAssetFile(std::span<const uint8_t> file) {
  std::vector<AssetProblem> problems;
  // A wrong size is reported at the shorter of the two sizes, and checking goes on with the items
  // that still fit.
  if (file.size() != kAssetFileSize) {
    problems.push_back({"file", static_cast<uint32_t>(std::min<size_t>(file.size(), kAssetFileSize)),
                        "file has " + std::to_string(file.size()) + " bytes, the layout wants " + std::to_string(kAssetFileSize)});
  }
  for (const AssetItem& item : kAssetItems) {
    // Adding in size_t keeps offset plus size from wrapping.
    if (size_t{item.offset} + item.size > file.size()) {
      problems.push_back({std::string(item.name), item.offset, "item cut short: the file ends at " + std::to_string(file.size())});
      continue;
    }
    for (AssetProblem& p : CheckAssetItem(file, item)) problems.push_back(std::move(p));
  }
  return problems;
}

std::string FormatProblem(const std::string& fileName, const AssetProblem& p) {
  char offset[48];
  std::snprintf(offset, sizeof offset, "%u (0x%X)", static_cast<unsigned>(p.offset), static_cast<unsigned>(p.offset));
  // The item "file" marks whole-file problems and gets the shorter prefix.
  const std::string where = p.item == "file" ? "offset " : "item " + p.item + " at offset ";
  return fileName + ": " + where + offset + ": " + p.message;
}

}  // namespace velmora::tools
