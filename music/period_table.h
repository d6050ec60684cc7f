// Periods of the 96 notes (8 octaves of 12 semitones, highest period first)
// for each of the 16 finetune values; rows 8..15 stand for finetunes -8..-1.
// The replay takes its slide and vibrato bounds from the first and last entry
// of a row; the arpeggio walks the notes in between.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

inline constexpr size_t kFinetuneRows = 16;
inline constexpr size_t kNotesPerRow = 96;

using PeriodRow = std::array<uint16_t, kNotesPerRow>;

extern const std::array<PeriodRow, kFinetuneRows> PeriodTable;

// The row of a sample's finetune byte: its low four bits.
inline size_t FinetuneRowOf(uint16_t finetune) { return finetune & 0x0Fu; }

// The highest period of a row (upper bound) and the lowest (lower bound).
inline uint16_t UpperPeriod(uint16_t finetuneRow) {
  return PeriodTable[FinetuneRowOf(finetuneRow)][0];
}
inline uint16_t LowerPeriod(uint16_t finetuneRow) {
  return PeriodTable[FinetuneRowOf(finetuneRow)][kNotesPerRow - 1];
}

// The note of `row` whose period lies nearest `period` (the lower note on a tie).
size_t NearestNote(const PeriodRow& row, uint16_t period);

}  // namespace velmora
