#include "pc/scan_codes.h"

#include <cctype>
#include <string_view>

namespace pc {
namespace {

// Rows of the US layout with the make code of their first key.
struct KeyRow {
  uint8_t firstCode;
  std::string_view keys;
};

constexpr KeyRow kRows[] = {
    {0x02, "1234567890-="},
    {0x10, "qwertyuiop[]"},
    {0x1E, "asdfghjkl;'`"},
    {0x2B, "\\zxcvbnm,./"},
};

}  // namespace

std::optional<uint8_t> MakeCodeFor(char c) {
  switch (c) {
    case '\x1b': return 0x01;
    case '\r':
    case '\n': return 0x1C;
    case ' ': return 0x39;
    default: break;
  }
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const KeyRow& row : kRows) {
    const size_t at = row.keys.find(lower);
    if (at != std::string_view::npos) return static_cast<uint8_t>(row.firstCode + at);
  }
  return std::nullopt;
}

}  // namespace pc
