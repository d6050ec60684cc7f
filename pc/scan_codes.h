// Scan code set 1 of a US keyboard: the make code of the key that types a character.
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

// The make code for a printable character (letters in either case), Enter,
// Esc or space; nothing for characters without a key of their own.
std::optional<uint8_t> MakeCodeFor(char c);
inline constexpr uint8_t BreakCode(uint8_t make) { return static_cast<uint8_t>(make | 0x80); }

}  // namespace pc
