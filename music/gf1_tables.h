// The tables that turn the replay's periods and volumes into GF1 register values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

inline constexpr size_t kFreqTableSize = 3629;

// Frequency control value per period: floor(floor(14,317,456 / p) / 134) kept
// in 16 bits (period 1 gives 106,846, of which 41,310 is kept). Entry 0 is 0:
// a period of 0 leaves the voice where it is.
constexpr std::array<uint16_t, kFreqTableSize> MakeFreqTable() {
  std::array<uint16_t, kFreqTableSize> table{};
  for (uint32_t p = 1; p < kFreqTableSize; ++p) {
    table[p] = static_cast<uint16_t>(14317456u / p / 134u);
  }
  return table;
}

inline constexpr std::array<uint16_t, kFreqTableSize> FreqTable = MakeFreqTable();

// GF1 volume levels for a scaled channel volume 0..64.
extern const std::array<uint16_t, 65> VolumeTable;

}  // namespace velmora
