#include "music/module_signature.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "music/module_check.h"

namespace velmora {
namespace {

constexpr uint16_t kChannelsOfAShortFile = 4;
constexpr uint16_t kSoundtrackerChannels = 4;

// A 15-sample module's fields, where the 31-sample layout has sample 16's header.
constexpr uint32_t kSoundtrackerSongLength = 470;
constexpr uint32_t kSoundtrackerOrders = 472;
constexpr uint32_t kSoundtrackerPatterns = 64;  // the most its order list may name
constexpr uint32_t kMaxSampleWords = 0x7FFF;    // what the player holds (kMaxSampleBytes)
constexpr uint32_t kMaxVolume = 64;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
uint16_t Digit(char c) { return static_cast<uint16_t>(c - '0'); }

std::optional<uint16_t> NonZero(uint16_t n) {
  return n == 0 ? std::nullopt : std::optional<uint16_t>(n);
}

std::string_view Text(std::span<const uint8_t> bytes, size_t offset, size_t length) {
  if (bytes.size() < offset + length) return {};
  return {reinterpret_cast<const char*>(bytes.data()) + offset, length};
}

struct Magic {
  size_t offset;
  std::string_view bytes;
  const char* name;
};

// Strong magics only: each is matched before the MOD signature is doubted.
constexpr std::array<Magic, 9> kForeignMagics = {{
    {0, "Extended Module: ", "a FastTracker 2 module (XM)"},
    {44, "SCRM", "a Scream Tracker 3 module (S3M)"},
    {0, "IMPM", "an Impulse Tracker module (IT)"},
    {0, "MMD0", "a MED or OctaMED module (MED)"},
    {0, "MMD1", "a MED or OctaMED module (MED)"},
    {0, "MMD2", "a MED or OctaMED module (MED)"},
    {0, "MMD3", "a MED or OctaMED module (MED)"},
    {0, "MED\x04", "a MED module (MED)"},
    {0, "MTM", "a MultiTracker module (MTM)"},
}};

// Composer 669's two magic letters are weak: they count with a sample count
// and a pattern count in range after the 108-byte message, and only in a file
// without a MOD signature.
std::optional<ForeignModule> Composer669(std::span<const uint8_t> head) {
  constexpr size_t kSampleCountAt = 110;
  constexpr size_t kPatternCountAt = 111;
  const std::string_view magic = Text(head, 0, 2);
  if ((magic == "if" || magic == "JN") && head.size() > kPatternCountAt &&
      head[kSampleCountAt] <= 64 && head[kPatternCountAt] <= 128) {
    return ForeignModule{"a Composer 669 module (669)"};
  }
  return std::nullopt;
}

std::string SignatureName(std::span<const uint8_t> head) {
  return "MOD, signature \"" + PrintableSignature(head) + "\"";
}

}  // namespace

std::optional<uint16_t> ChannelsFromSignature(std::string_view s) {
  if (s.size() != 4) return std::nullopt;
  if (s == "M.K." || s == "M!K!" || s == "FLT4") return 4;
  if (s == "FLT8" || s == "CD81" || s == "OKTA" || s == "OCTA") return 8;
  if (IsDigit(s[0]) && s.substr(1) == "CHN") return NonZero(Digit(s[0]));
  if (s.substr(0, 3) == "TDZ" && IsDigit(s[3])) return NonZero(Digit(s[3]));
  if (IsDigit(s[0]) && IsDigit(s[1]) && s.substr(2) == "CH") {
    return NonZero(static_cast<uint16_t>(Digit(s[0]) * 10 + Digit(s[1])));
  }
  return std::nullopt;
}

std::string PrintableSignature(std::span<const uint8_t> file) {
  std::string text;
  for (uint32_t i = kSignatureOffset; i < kSignatureOffset + 4 && i < file.size(); ++i) {
    const uint8_t b = file[i];
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      text += static_cast<char>(b);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      text += hex;
    }
  }
  return text;
}

std::optional<ForeignModule> ForeignFormat(std::span<const uint8_t> head) {
  for (const Magic& m : kForeignMagics) {
    if (Text(head, m.offset, m.bytes.size()) == m.bytes) return ForeignModule{m.name};
  }
  return std::nullopt;
}

bool LooksLikeSoundtracker(std::span<const uint8_t> head, uint64_t fileSize) {
  if (head.size() < kSoundtrackerHeaderSize) return false;
  const uint8_t songLength = head[kSoundtrackerSongLength];
  if (songLength == 0 || songLength > kOrderEntries) return false;
  const auto orders = head.subspan(kSoundtrackerOrders, kOrderEntries);
  const uint8_t highest = *std::max_element(orders.begin(), orders.end());
  if (highest >= kSoundtrackerPatterns) return false;
  uint64_t sampleBytes = 0;
  for (size_t i = 0; i < kSoundtrackerSamples; ++i) {
    const uint32_t at = SampleHeaderOffset(i);
    const uint32_t words = ReadBe16(head, at + kSampleLengthField);
    if (words > kMaxSampleWords || head[at + kSampleVolumeField] > kMaxVolume ||
        head[at + kSampleFinetuneField] > 0x0F) {
      return false;
    }
    sampleBytes += 2u * words;
  }
  const uint64_t patternBytes = (uint64_t{highest} + 1u) * kPatternRows * 4u * kCellBytes;
  return fileSize >= kSoundtrackerHeaderSize + patternBytes + sampleBytes;
}

std::variant<ModuleFormat, ForeignModule, ModuleProblem> RecogniseModule(
    std::span<const uint8_t> head, uint64_t fileSize, std::optional<uint16_t> given) {
  const std::string_view signature = Text(head, kSignatureOffset, 4);
  const std::optional<uint16_t> signed_ = ChannelsFromSignature(signature);
  if (signed_ && !given) {
    const ModuleLayoutKind layout =
        signature == "FLT8" ? ModuleLayoutKind::Flt8 : ModuleLayoutKind::Mod31;
    return ModuleFormat{layout, *signed_, SignatureName(head)};
  }
  if (auto foreign = ForeignFormat(head)) return *foreign;
  if (auto foreign = Composer669(head)) return *foreign;
  if (given) return ModuleFormat{ModuleLayoutKind::Mod31, *given, SignatureName(head)};
  if (LooksLikeSoundtracker(head, fileSize)) {
    return ModuleFormat{ModuleLayoutKind::Soundtracker15, kSoundtrackerChannels,
                        "15-sample Soundtracker module"};
  }
  if (head.size() < kModuleHeaderSize) {
    return ModuleFormat{ModuleLayoutKind::Mod31, kChannelsOfAShortFile, "MOD"};
  }
  return ModuleProblem{kSignatureOffset,
                       "signature \"" + PrintableSignature(head) +
                           "\" gives no channel count; name it with --channels N"};
}

}  // namespace velmora
