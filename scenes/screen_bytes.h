// Single bytes into the 64 KB screen window, through the VGA's write path
// (chain-4 in mode 13h, the map mask in the unchained mode).
#pragma once

#include <cstdint>

#include "frame/machine.h"

namespace velmora {

inline void PutScreenByte(Machine& machine, uint32_t offset, uint8_t value) {
  machine.ScreenWrite(offset, &value, 1);
}

}  // namespace velmora
