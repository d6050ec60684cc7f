/*
 * Checks the note-period table and the vibrato table against fixed values and rules. Each finetune
 * row's first and last periods must match UpperPeriod and LowerPeriod. Periods must fall note by
 * note, and each octave must be an exact doubling of the one above it. NearestNote must agree with
 * a linear scan for every row and for all 65,536 periods.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "music/period_table.h"
#include "music/vibrato_table.h"

namespace velmora {
namespace {

// Expected first and last period of one finetune row.
struct RowBounds {
  size_t row;
  uint16_t first;
  uint16_t last;
};

TEST(PeriodTable, EachRowStartsAndEndsAtItsBounds) {
  // Rows 8 to 15 start above row 0's 3424, so row 8's 3628 is the largest period checked here.
  const RowBounds cases[] = {
      {0, 3424, 14},  {1, 3400, 14},  {2, 3376, 14},  {3, 3352, 14},
      {4, 3328, 14},  {5, 3304, 14},  {6, 3280, 14},  {7, 3256, 13},
      {8, 3628, 15},  {9, 3600, 15},  {10, 3576, 15}, {11, 3548, 15},
      {12, 3524, 15}, {13, 3500, 14}, {14, 3472, 14}, {15, 3448, 14},
  };
  for (const RowBounds& c : cases) {
    EXPECT_EQ(PeriodTable[c.row].front(), c.first) << "row " << c.row;
    EXPECT_EQ(PeriodTable[c.row].back(), c.last) << "row " << c.row;
    EXPECT_EQ(UpperPeriod(static_cast<uint16_t>(c.row)), c.first);
    EXPECT_EQ(LowerPeriod(static_cast<uint16_t>(c.row)), c.last);
  }
}

TEST(PeriodTable, NotesFallAndOctavesHalve) {
  for (size_t row = 0; row < kFinetuneRows; ++row) {
    const PeriodRow& r = PeriodTable[row];
    for (size_t n = 1; n < kNotesPerRow; ++n) {
      ASSERT_LE(r[n], r[n - 1]) << "row " << row << " note " << n;
    }
    for (size_t n = 12; n < 36; ++n) {  // octaves above the computed one are exact doublings
      ASSERT_EQ(r[n - 12], 2 * r[n]) << "row " << row << " note " << n;
    }
    // Each semitone is about 1/12 octave: 856 and its neighbours for finetune 0.
    if (row == 0) {
      EXPECT_EQ(r[24], 856);
      EXPECT_EQ(r[36], 428);
      EXPECT_EQ(r[59], 113);
    }
  }
}

TEST(PeriodTable, NearestNoteFindsTheClosestPeriod) {
  const PeriodRow& r = PeriodTable[0];
  // 855 is 1 away from note 24's 856 and further from every other note, so it also maps to 24.
  EXPECT_EQ(NearestNote(r, 856), 24u);
  EXPECT_EQ(NearestNote(r, 855), 24u);
  // Periods beyond either end of the row map to the end note: 9999 to note 0, and 0 to the last
  // note.
  EXPECT_EQ(NearestNote(r, 9999), 0u);
  EXPECT_EQ(NearestNote(r, 0), kNotesPerRow - 1);
}

// The nearest note as the player always found it: a scan, the first of equally
// near notes winning.
size_t NearestNoteByScan(const PeriodRow& row, uint16_t period) {
  size_t best = 0;
  // Starting at UINT32_MAX lets note 0 always win the first comparison, and the strict < keeps the
  // earliest of equally near notes.
  uint32_t bestDistance = UINT32_MAX;
  for (size_t note = 0; note < row.size(); ++note) {
    // Subtracts the smaller value from the larger in 32 bits, so the distance never wraps.
    const uint32_t distance =
        row[note] > period ? uint32_t{row[note]} - period : uint32_t{period} - row[note];
    if (distance < bestDistance) {
      best = note;
      bestDistance = distance;
    }
  }
  return best;
}

TEST(PeriodTable, NearestNoteAgreesWithAScanForEveryRowAndPeriod) {
  for (const PeriodRow& row : PeriodTable) {
    // The counter is 32 bits so that the loop can reach 0xFFFF and still end; a 16-bit counter
    // would wrap to 0.
    for (uint32_t period = 0; period <= 0xFFFF; ++period) {
      ASSERT_EQ(NearestNote(row, static_cast<uint16_t>(period)),
                NearestNoteByScan(row, static_cast<uint16_t>(period)))
          << "period " << period;
    }
  }
}

TEST(VibratoTable, IsHalfASineScaledTo255) {
  for (size_t i = 0; i < VibratoTable.size(); ++i) {
    // Entry i is 255·sin(πi/32), rounded; for example, index 16 gives sin(π/2), which is 255.
    EXPECT_EQ(VibratoTable[i], std::lround(255.0 * std::sin(M_PI * static_cast<double>(i) / 32.0)))
        << i;
  }
}

}  // namespace
}  // namespace velmora
