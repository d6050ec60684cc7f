#include "music/module_signature.h"

#include <cstdio>

#include "music/module_check.h"

namespace velmora {
namespace {

constexpr uint16_t kChannelsOfAShortFile = 4;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
uint16_t Digit(char c) { return static_cast<uint16_t>(c - '0'); }

std::optional<uint16_t> NonZero(uint16_t n) {
  return n == 0 ? std::nullopt : std::optional<uint16_t>(n);
}

}  // namespace

std::optional<uint16_t> ChannelsFromSignature(std::string_view s) {
  if (s.size() != 4) return std::nullopt;
  if (s == "M.K." || s == "M!K!" || s == "FLT4") return 4;
  if (IsDigit(s[0]) && s.substr(1) == "CHN") return NonZero(Digit(s[0]));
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

std::variant<uint16_t, ModuleProblem> ModuleChannels(std::span<const uint8_t> file,
                                                     std::optional<uint16_t> given) {
  if (given) return *given;
  if (file.size() < kModuleHeaderSize) return kChannelsOfAShortFile;
  const std::string_view signature(reinterpret_cast<const char*>(file.data()) + kSignatureOffset,
                                   4);
  if (auto channels = ChannelsFromSignature(signature)) return *channels;
  return ModuleProblem{kSignatureOffset,
                       "signature \"" + PrintableSignature(file) +
                           "\" gives no channel count; name it with --channels N"};
}

}  // namespace velmora
