#include "music/module_check.h"

#include <algorithm>

#include "music/channel_record.h"

namespace velmora {
namespace {

constexpr uint32_t kMaxSongLength = 128;

std::string Plural(uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

uint32_t SampleHeaderOffset(size_t index) { return 20u + 30u * static_cast<uint32_t>(index); }

uint16_t ReadBe16(std::span<const uint8_t> bytes, uint32_t offset) {
  return static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1u]);
}

ModuleLayout LayoutOf(std::span<const uint8_t, kModuleHeaderSize> header, uint16_t channels) {
  ModuleLayout layout;
  const auto orders = header.subspan(kOrderListOffset, kOrderEntries);
  layout.patternCount = uint32_t{*std::max_element(orders.begin(), orders.end())} + 1u;
  layout.patternBytes = layout.patternCount * kPatternRows * channels * kCellBytes;
  for (size_t i = 0; i < kSampleCount; ++i) {
    layout.sampleBytes += 2u * ReadBe16(header, SampleHeaderOffset(i) + kSampleLengthField);
  }
  layout.totalBytes = uint64_t{kModuleHeaderSize} + layout.patternBytes + layout.sampleBytes;
  return layout;
}

std::vector<ModuleProblem> ModuleHeaderProblems(std::span<const uint8_t, kModuleHeaderSize> header,
                                                uint16_t channels) {
  if (channels == 0 || channels > kMaxChannels) {
    return {ModuleProblem{kSignatureOffset, Plural(channels, "channel", "channels") +
                                                ": the card has voices for 1 to 32"}};
  }
  std::vector<ModuleProblem> problems;
  const uint8_t songLength = header[kSongLengthOffset];
  if (songLength > kMaxSongLength) {
    problems.push_back({kSongLengthOffset, "song length " + std::to_string(songLength) +
                                               " is above 128, the size of the order list"});
  }
  uint32_t cardAddress = 0;
  for (size_t i = 0; i < kSampleCount; ++i) {
    const uint32_t at = SampleHeaderOffset(i) + kSampleLengthField;
    const uint32_t length = 2u * ReadBe16(header, at);
    if (length > kMaxSampleBytes) {
      problems.push_back({at, "sample " + std::to_string(i + 1) + " is " +
                                  Plural(length, "byte", "bytes") +
                                  " long; the player holds at most 65534 bytes per sample"});
    } else if (cardAddress + length > kCardMemoryBytes) {
      problems.push_back({at, "sample " + std::to_string(i + 1) + " ends at card address " +
                                  std::to_string(cardAddress + length) +
                                  ", beyond the card's 1048576 bytes of memory"});
    }
    cardAddress += length;
  }
  return problems;
}

std::optional<ModuleProblem> CheckModuleHeader(std::span<const uint8_t, kModuleHeaderSize> header,
                                               uint16_t channels) {
  std::vector<ModuleProblem> problems = ModuleHeaderProblems(header, channels);
  if (problems.empty()) return std::nullopt;
  return std::move(problems.front());
}

std::optional<ModuleProblem> CheckModuleFile(std::span<const uint8_t> file, uint16_t channels) {
  if (file.size() < kModuleHeaderSize) {
    return ModuleProblem{static_cast<uint32_t>(file.size()),
                         "the file ends inside the 1084-byte module header"};
  }
  const auto header = file.first<kModuleHeaderSize>();
  if (auto problem = CheckModuleHeader(header, channels)) return problem;
  const ModuleLayout layout = LayoutOf(header, channels);
  const uint64_t patternsEnd = uint64_t{kModuleHeaderSize} + layout.patternBytes;
  if (file.size() < patternsEnd) {
    return ModuleProblem{static_cast<uint32_t>(file.size()),
                         "the file ends inside the pattern data (" +
                             Plural(layout.patternCount, "pattern", "patterns") +
                             " end at offset " + std::to_string(patternsEnd) + ")"};
  }
  if (file.size() < layout.totalBytes) {
    return ModuleProblem{static_cast<uint32_t>(file.size()),
                         "the file ends inside the sample data (the samples end at offset " +
                             std::to_string(layout.totalBytes) + ")"};
  }
  return std::nullopt;
}

std::string ModuleProblemLine(const std::string& file, uint32_t moduleOffset,
                              const ModuleProblem& problem) {
  return file + ": offset " + std::to_string(uint64_t{moduleOffset} + problem.offset) + ": " +
         problem.what;
}

}  // namespace velmora
