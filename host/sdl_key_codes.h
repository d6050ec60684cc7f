// The keys of the window's keyboard as the PC's keyboard controller reports
// them: scan code set 1, by key position (so any layout types what a US
// keyboard at that place would).
#pragma once

#include <SDL_scancode.h>

#include <cstdint>
#include <optional>

namespace host {

struct Set1Key {
  uint8_t make;   // the break code is make | 80h
  bool extended;  // sent after an E0h prefix byte
};

// Nothing for keys a 101-key keyboard does not have.
std::optional<Set1Key> Set1KeyFor(SDL_Scancode key);

}  // namespace host
