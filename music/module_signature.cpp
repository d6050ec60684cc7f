#include "music/module_signature.h"

namespace velmora {
namespace {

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

}  // namespace velmora
