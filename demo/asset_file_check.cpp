#include "demo/asset_file_check.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "demo/demo_settings.h"
#include "music/effects.h"
#include "music/module_check.h"
#include "music/pattern_cell.h"
#include "render3d/object_format.h"
#include "services/pictures.h"

namespace velmora {

namespace {

constexpr size_t kMaxProblemsPerItem = 8;
constexpr uint32_t kPatternBytes = kPatternRows * kDemoChannels * kCellBytes;
constexpr uint8_t kMaxSongLength = kOrderEntries;
constexpr uint8_t kMaxFinetune = 15;
constexpr uint8_t kMaxVolume = 64;
constexpr int64_t kNormalLength = 4096;
constexpr int64_t kNormalSlack = 8;

// Collects the problems of one item, giving each its absolute offset; keeps
// each item's first few, or only what stops the show.
class ItemReport {
 public:
  ItemReport(const AssetItem& item, CheckScope scope, std::vector<AssetProblem>& out)
      : item_(item), scope_(scope), out_(out) {}
  void Add(size_t relative, std::string message, bool stopsShow = false) {
    if (scope_ == CheckScope::WhatStopsTheShow && !stopsShow) return;
    if (count_++ < kMaxProblemsPerItem) {
      out_.push_back({std::string(item_.name), item_.offset + static_cast<uint32_t>(relative),
                      std::move(message), stopsShow});
    }
  }
  void Close() {
    if (count_ > kMaxProblemsPerItem) {
      out_.push_back({std::string(item_.name), item_.offset,
                      std::to_string(count_ - kMaxProblemsPerItem) + " more problems in this item",
                      scope_ == CheckScope::WhatStopsTheShow});
    }
  }

 private:
  const AssetItem& item_;
  CheckScope scope_;
  std::vector<AssetProblem>& out_;
  size_t count_ = 0;
};

void CheckPalette(std::span<const uint8_t> palette, size_t at, ItemReport& report) {
  for (size_t i = 0; i < palette.size(); ++i) {
    if (palette[i] > kPaletteMaxValue) {
      report.Add(at + i, "palette value " + std::to_string(palette[i]) + " above 63 (colour " +
                             std::to_string(i / 3) + ")");
      return;
    }
  }
}

void CheckRixImage(std::span<const uint8_t> bytes, const AssetItem& item, ItemReport& report) {
  const RixImage image(bytes);
  if (!image.HasMagic()) report.Add(0, "picture header lacks the magic \"RIX3\"");
  if (image.width() != item.width || image.height() != item.height) {
    report.Add(4, "picture is " + std::to_string(image.width()) + "x" +
                      std::to_string(image.height()) + ", the layout wants " +
                      std::to_string(item.width) + "x" + std::to_string(item.height));
  }
  if (image.paletteType() != kRixPaletteType) {
    report.Add(8, "palette type " + std::to_string(image.paletteType()) + ", not 0xAF");
  }
  if (image.storageType() != kRixStoragePlain) {
    report.Add(9, "storage type " + std::to_string(image.storageType()) + ", not 0 (plain)");
  }
  CheckPalette(image.palette(), kRixHeaderBytes, report);
}

// The normals the builder writes are of length 4096; rounding each component
// moves the length by a few units at most.
void CheckNormals(const uint8_t* block, size_t start, size_t count, const char* what,
                  ItemReport& report) {
  for (size_t i = 0; i < count; ++i) {
    const size_t at = start + kVectorRecordSize * i;
    const Vector16 n = Vector16::Read(block + at);
    const int64_t squared = int64_t{n.x} * n.x + int64_t{n.y} * n.y + int64_t{n.z} * n.z;
    if (squared < (kNormalLength - kNormalSlack) * (kNormalLength - kNormalSlack) ||
        squared > (kNormalLength + kNormalSlack) * (kNormalLength + kNormalSlack)) {
      report.Add(at, std::string(what) + " " + std::to_string(i) + " is not of length 4096");
    }
  }
}

// The renderer's check first: what it refuses stops the show. Then the
// layout's counts and the normals' lengths.
void CheckObjectItem(std::span<const uint8_t> block, const AssetItem& item, ItemReport& report) {
  for (const ObjectProblem& problem : ObjectProblems(block)) {
    report.Add(problem.offset, problem.what, true);
  }
  if (!ObjectFits(block)) return;  // the arrays cannot be located
  const ObjectHeader header(block.data());
  if (header.faceCount() != item.faceCount || header.vertexCount() != item.vertexCount) {
    report.Add(0, "object has " + std::to_string(header.faceCount()) + " faces and " +
                      std::to_string(header.vertexCount()) + " vertices, the layout wants " +
                      std::to_string(item.faceCount) + " and " + std::to_string(item.vertexCount));
    return;
  }
  CheckNormals(block.data(), header.faceNormalArray(), header.faceCount(), "face normal", report);
  CheckNormals(block.data(), header.vertexNormalArray(), header.vertexCount(), "vertex normal",
               report);
}

// The player's problem at `offset`, if its check found one there.
const ModuleProblem* ProblemAt(const std::vector<ModuleProblem>& problems, uint32_t offset) {
  for (const ModuleProblem& p : problems) {
    if (p.offset == offset) return &p;
  }
  return nullptr;
}

void CheckSamples(std::span<const uint8_t, kModuleHeaderSize> header,
                  const std::vector<ModuleProblem>& unplayable, ItemReport& report) {
  for (size_t i = 0; i < kSampleCount; ++i) {
    const uint32_t at = SampleHeaderOffset(i);
    const uint32_t length = 2u * ReadBe16(header, at + kSampleLengthField);
    const uint32_t loopStart = 2u * ReadBe16(header, at + kSampleLoopStartField);
    const uint32_t loopLength = 2u * ReadBe16(header, at + kSampleLoopLengthField);
    const uint8_t finetune = header[at + kSampleFinetuneField];
    const uint8_t volume = header[at + kSampleVolumeField];
    const std::string name = "sample " + std::to_string(i + 1);
    if (const ModuleProblem* p = ProblemAt(unplayable, at + kSampleLengthField)) {
      report.Add(p->offset, p->what, true);
    }
    if (finetune > kMaxFinetune) {
      report.Add(at + kSampleFinetuneField,
                 name + " has finetune " + std::to_string(finetune) + " above 15");
    }
    if (volume > kMaxVolume) {
      report.Add(at + kSampleVolumeField,
                 name + " has volume " + std::to_string(volume) + " above 64");
    }
    if (loopLength > 2 && loopStart + loopLength > length) {
      report.Add(at + kSampleLoopStartField, name + "'s loop runs past its end");
    }
  }
}

// The player's check of the header, then what the layout promises: 14
// channels, the module inside its item, cells that name samples, sync cells.
void CheckModuleItem(std::span<const uint8_t> module, ItemReport& report) {
  const auto header = module.first<kModuleHeaderSize>();
  const std::vector<ModuleProblem> unplayable = ModuleHeaderProblems(header, kDemoChannels);
  const uint8_t songLength = header[kSongLengthOffset];
  if (const ModuleProblem* p = ProblemAt(unplayable, kSongLengthOffset)) {
    report.Add(p->offset, p->what, true);
  } else if (songLength == 0) {
    report.Add(kSongLengthOffset, "song length 0 outside 1..128");
  }
  const std::string signature = std::to_string(kDemoChannels) + "CH";
  if (!std::equal(signature.begin(), signature.end(), header.begin() + kSignatureOffset)) {
    report.Add(kSignatureOffset, "signature is not \"" + signature + "\"");
  }
  CheckSamples(header, unplayable, report);

  const ModuleLayout layout = LayoutOf(header, kDemoChannels);
  if (layout.totalBytes > module.size()) {
    // The loader would read the items after it as music.
    report.Add(kOrderListOffset,
               "the module's " + std::to_string(layout.patternCount) + " patterns and " +
                   std::to_string(layout.sampleBytes) + " sample bytes need " +
                   std::to_string(layout.totalBytes) + " bytes, more than its item's " +
                   std::to_string(module.size()),
               true);
  } else if (layout.totalBytes < module.size()) {
    report.Add(kModuleHeaderSize + layout.patternBytes,
               std::to_string(layout.patternCount) + " patterns and " +
                   std::to_string(layout.sampleBytes) + " sample bytes make " +
                   std::to_string(layout.totalBytes) + " bytes, the item has " +
                   std::to_string(module.size()));
  }
  const size_t patternsEnd = size_t{kModuleHeaderSize} + layout.patternBytes;
  if (patternsEnd > module.size()) return;  // no pattern data to read
  for (size_t at = kModuleHeaderSize; at < patternsEnd; at += kCellBytes) {
    const Cell cell = DecodeCell(module.data() + at);
    if (cell.sample > kSampleCount) {
      report.Add(at, "cell names sample " + std::to_string(cell.sample));
    }
  }
  if (songLength >= 1 && songLength <= kMaxSongLength && CountSyncCells(module) == 0) {
    report.Add(kModuleHeaderSize, "no sync cell (effect 7) in the song");
  }
}

}  // namespace

int CountSyncCells(std::span<const uint8_t> module) {
  if (module.size() < kModuleHeaderSize) return 0;
  const size_t songLength = std::min<size_t>(module[kSongLengthOffset], kOrderEntries);
  int count = 0;
  for (size_t position = 0; position < songLength; ++position) {
    const size_t start =
        kModuleHeaderSize + module[kOrderListOffset + position] * size_t{kPatternBytes};
    if (start + kPatternBytes > module.size()) continue;
    for (size_t at = start; at < start + kPatternBytes; at += kCellBytes) {
      if (DecodeCell(module.data() + at).effect == kSync) ++count;
    }
  }
  return count;
}

std::vector<AssetProblem> CheckAssetItem(std::span<const uint8_t> file, const AssetItem& item,
                                         CheckScope scope) {
  std::vector<AssetProblem> problems;
  ItemReport report(item, scope, problems);
  const std::span<const uint8_t> bytes = file.subspan(item.offset, item.size);
  switch (item.kind) {
    case AssetKind::Module: CheckModuleItem(bytes, report); break;
    case AssetKind::Object: CheckObjectItem(bytes, item, report); break;
    case AssetKind::RixImage: CheckRixImage(bytes, item, report); break;
    case AssetKind::RawImage:
      CheckPalette(RawImage(bytes).palette(), kRawPixelsStored, report);
      break;
    case AssetKind::PolarMap: break;  // every byte value is a valid angle and radius
  }
  report.Close();
  return problems;
}

std::vector<AssetProblem> CheckAssetFile(std::span<const uint8_t> file, CheckScope scope) {
  return CheckAssetFile(file, file.size(), scope);
}

std::vector<AssetProblem> CheckAssetFile(std::span<const uint8_t> file, uint64_t fileSize,
                                         CheckScope scope) {
  std::vector<AssetProblem> problems;
  // A longer file still holds every item where the demo reads it.
  const bool endsEarly = fileSize < kAssetFileSize;
  if (fileSize != kAssetFileSize && (endsEarly || scope == CheckScope::WholeLayout)) {
    problems.push_back({"file", static_cast<uint32_t>(std::min<uint64_t>(fileSize, kAssetFileSize)),
                        "file has " + std::to_string(fileSize) + " bytes, the layout wants " +
                            std::to_string(kAssetFileSize),
                        endsEarly});
  }
  for (const AssetItem& item : kAssetItems) {
    if (size_t{item.offset} + item.size > file.size()) {
      problems.push_back({std::string(item.name), item.offset,
                          "item cut short: the file ends at " + std::to_string(file.size()), true});
      continue;
    }
    for (AssetProblem& p : CheckAssetItem(file, item, scope)) problems.push_back(std::move(p));
  }
  return problems;
}

std::string FormatProblem(const std::string& fileName, const AssetProblem& p) {
  char offset[48];
  std::snprintf(offset, sizeof offset, "%u (0x%X)", static_cast<unsigned>(p.offset),
                static_cast<unsigned>(p.offset));
  const std::string where = p.item == "file" ? "offset " : "item " + p.item + " at offset ";
  return fileName + ": " + where + offset + ": " + p.message;
}

std::vector<uint8_t> ReadAssetFile(const std::string& path, size_t limit) {
  namespace fs = std::filesystem;
  const auto refuse = [&path](const std::string& problem) {
    return std::runtime_error(path + ": " + problem);
  };
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || !fs::exists(status)) {
    throw refuse("no such file (build it with: velmora-assets build " + path + ")");
  }
  if (fs::is_directory(status)) throw refuse("is a directory, not an asset file");
  // A pipe or a device would block the open or never end.
  if (!fs::is_regular_file(status)) throw refuse("is not a regular file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw refuse("cannot be read");
  std::vector<uint8_t> bytes;
  char buffer[65536];
  while (bytes.size() < limit) {
    const size_t wanted = std::min(sizeof buffer, limit - bytes.size());
    in.read(buffer, static_cast<std::streamsize>(wanted));
    if (in.gcount() <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
  }
  if (in.bad()) throw refuse("cannot be read");
  return bytes;
}

std::string CheckAssetFileForShow(const std::string& path) {
  std::vector<uint8_t> file;
  try {
    file = ReadAssetFile(path, kAssetFileSize);  // what lies beyond, the demo never reads
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  const std::vector<AssetProblem> problems = CheckAssetFile(file, CheckScope::WhatStopsTheShow);
  if (problems.empty()) return {};
  return path + ": offset " + std::to_string(problems.front().offset) + ": " +
         problems.front().message;
}

}  // namespace velmora
