#include "music/module_conversion.h"

#include <algorithm>

#include "music/module_check.h"

namespace velmora {
namespace {

constexpr uint32_t kSoundtrackerSampleHeaders = kSoundtrackerSamples * 30u;
constexpr uint32_t kSoundtrackerSong = 20u + kSoundtrackerSampleHeaders;  // song length
constexpr uint32_t kQuarterBytes = kPatternRows * 4u * kCellBytes;        // 4 channels

// Bytes of a 15-sample module's header after the sample headers: song
// length, tempo, order list.
constexpr uint32_t kSoundtrackerSongBytes = 2u + kOrderEntries;

std::vector<uint8_t> FromSoundtracker(std::span<const uint8_t> file) {
  const auto take = [&file](uint32_t from, uint32_t count) {
    return file.subspan(std::min<size_t>(from, file.size()),
                        std::min<size_t>(count, file.size() - std::min<size_t>(from, file.size())));
  };
  // The patterns and samples after the header, as they are.
  const auto rest = take(kSoundtrackerHeaderSize, UINT32_MAX);
  std::vector<uint8_t> out(kModuleHeaderSize + rest.size(), 0);
  std::copy(rest.begin(), rest.end(), out.begin() + kModuleHeaderSize);
  const auto headers = take(0, kSoundtrackerSong);
  std::copy(headers.begin(), headers.end(), out.begin());
  for (size_t i = 0; i < kSoundtrackerSamples; ++i) {
    const uint32_t at = SampleHeaderOffset(i) + kSampleLoopStartField;
    const uint16_t words = static_cast<uint16_t>(ReadBe16(out, at) / 2u);
    out[at] = static_cast<uint8_t>(words >> 8);
    out[at + 1u] = static_cast<uint8_t>(words);
  }
  const auto song = take(kSoundtrackerSong, kSoundtrackerSongBytes);
  std::copy(song.begin(), song.end(), out.begin() + kSongLengthOffset);
  out[kRestartOffset] = 0;
  std::copy_n("M.K.", 4, out.begin() + kSignatureOffset);
  return out;
}

uint8_t HighestOrder(std::span<const uint8_t> orders) {
  return *std::max_element(orders.begin(), orders.end());
}

std::vector<uint8_t> FromFlt8(std::span<const uint8_t> file) {
  std::vector<uint8_t> out(file.begin(), file.begin() + kModuleHeaderSize);
  for (size_t i = 0; i < kOrderEntries; ++i) out[kOrderListOffset + i] /= 2u;
  const uint32_t patterns =
      HighestOrder(std::span(out).subspan(kOrderListOffset, kOrderEntries)) + 1u;
  // Pattern p's rows: 16 bytes of block 2p, then 16 of block 2p + 1.
  constexpr uint32_t kHalfRow = 4u * kCellBytes;
  for (uint32_t p = 0; p < patterns; ++p) {
    for (uint32_t row = 0; row < kPatternRows; ++row) {
      for (uint32_t half = 0; half < 2; ++half) {
        const uint64_t from =
            kModuleHeaderSize + uint64_t{2u * p + half} * kQuarterBytes + uint64_t{row} * kHalfRow;
        if (from + kHalfRow > file.size()) return out;  // cut short: the check reports it
        out.insert(out.end(), file.begin() + static_cast<ptrdiff_t>(from),
                   file.begin() + static_cast<ptrdiff_t>(from + kHalfRow));
      }
    }
  }
  const uint64_t samples = kModuleHeaderSize + uint64_t{2u * patterns} * kQuarterBytes;
  if (samples < file.size()) {
    out.insert(out.end(), file.begin() + static_cast<ptrdiff_t>(samples), file.end());
  }
  return out;
}

}  // namespace

uint64_t StoredModuleBytes(std::span<const uint8_t> head, const ModuleFormat& format) {
  if (head.size() < kModuleHeaderSize) return head.size();
  const std::span<const uint8_t, kModuleHeaderSize> header(head.data(), kModuleHeaderSize);
  switch (format.layout) {
    case ModuleLayoutKind::Mod31: return LayoutOf(header, format.channels).totalBytes;
    case ModuleLayoutKind::Flt8: {
      // Every 8-channel pattern is two 4-channel ones.
      const uint32_t blocks =
          2u * (HighestOrder(header.subspan(kOrderListOffset, kOrderEntries)) / 2u + 1u);
      return uint64_t{kModuleHeaderSize} + uint64_t{blocks} * kQuarterBytes +
             LayoutOf(header, format.channels).sampleBytes;
    }
    case ModuleLayoutKind::Soundtracker15: {
      const uint32_t patterns =
          HighestOrder(head.subspan(kSoundtrackerSong + 2u, kOrderEntries)) + 1u;
      uint64_t bytes = kSoundtrackerHeaderSize + uint64_t{patterns} * kQuarterBytes;
      for (size_t i = 0; i < kSoundtrackerSamples; ++i) {
        bytes += 2u * ReadBe16(head, SampleHeaderOffset(i) + kSampleLengthField);
      }
      return bytes;
    }
  }
  return head.size();
}

std::vector<uint8_t> ToPlayerLayout(std::span<const uint8_t> file, const ModuleFormat& format) {
  if (format.layout == ModuleLayoutKind::Soundtracker15) return FromSoundtracker(file);
  if (format.layout == ModuleLayoutKind::Flt8 && file.size() >= kModuleHeaderSize) {
    return FromFlt8(file);
  }
  return {file.begin(), file.end()};
}

std::variant<ModuleFormat, std::string> RecogniseOrRefuse(std::span<const uint8_t> head,
                                                          uint64_t fileSize,
                                                          std::optional<uint16_t> given,
                                                          const std::string& name) {
  const auto recognised = RecogniseModule(head, fileSize, given);
  if (const auto* problem = std::get_if<ModuleProblem>(&recognised)) {
    return ModuleProblemLine(name, 0, *problem);
  }
  if (const auto* foreign = std::get_if<ForeignModule>(&recognised)) {
    return name + ": " + foreign->name + "; velmora-mod plays MOD-layout modules";
  }
  return std::get<ModuleFormat>(recognised);
}

std::variant<std::vector<uint8_t>, std::string> LayOutForPlayer(std::span<const uint8_t> file,
                                                                const ModuleFormat& format,
                                                                const std::string& name) {
  std::vector<uint8_t> bytes = ToPlayerLayout(file, format);
  if (const auto problem = CheckModuleFile(bytes, format.channels)) {
    return ModuleProblemLine(name, 0, *problem);
  }
  return bytes;
}

}  // namespace velmora
