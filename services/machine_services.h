// The screen and console operations every scene uses, on top of the machine.
#pragma once

#include <cstdint>

#include "machine/machine.h"

namespace velmora {

inline constexpr uint8_t kTextMode = 0x03;
inline constexpr uint8_t kGraphicsMode = 0x13;
inline constexpr uint16_t kInputStatusPort = 0x3DA;
inline constexpr uint8_t kRetraceBit = 0x08;

// DOS print string: the text up to, not including, its "$".
void PrintString(Machine& machine, const char* text);
void SetVideoMode(Machine& machine, uint8_t mode);
// 256 colours of 6-bit red, green, blue, from colour 0.
void SetPalette(Machine& machine, const uint8_t* palette);
// Returns at the moment a vertical retrace begins.
void WaitRetraceStart(Machine& machine);
// Returns at the moment a vertical retrace ends.
void WaitRetraceEnd(Machine& machine);

}  // namespace velmora
