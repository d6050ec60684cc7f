// One cell of the pattern data: four bytes per channel and row.
#pragma once

#include <cstdint>

namespace velmora {

struct Cell {
  uint8_t sample = 0;   // 0 none; 1..31 name a sample (the layout allows up to 255)
  uint16_t period = 0;  // 0 no note; 12 bits
  uint8_t effect = 0;   // 0..15
  uint8_t param = 0;
  friend bool operator==(const Cell&, const Cell&) = default;
};

inline Cell DecodeCell(const uint8_t* bytes) {
  Cell cell;
  cell.sample = static_cast<uint8_t>((bytes[0] & 0xF0u) + (bytes[2] >> 4));
  cell.period = static_cast<uint16_t>((bytes[0] & 0x0Fu) << 8 | bytes[1]);
  cell.effect = static_cast<uint8_t>(bytes[2] & 0x0Fu);
  cell.param = bytes[3];
  return cell;
}

}  // namespace velmora
