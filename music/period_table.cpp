#include "music/period_table.h"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {

// The third octave (period 856 at its first note for finetune 0) is computed
// in equal-tempered steps, a semitone per note and an eighth of a semitone
// per finetune step, rounded to whole periods. The other octaves are that
// octave times 4, 2, 1/2 ... 1/32, rounded half up, so that each octave is
// an exact doubling of the next wherever whole periods allow.
constexpr double kReferencePeriod = 856.0;
constexpr int kSemitones = 12;
constexpr int kOctaves = 8;
constexpr int kReferenceOctave = 2;

int SignedFinetune(size_t row) {
  return row < 8 ? static_cast<int>(row) : static_cast<int>(row) - 16;
}

PeriodRow MakeRow(size_t row) {
  PeriodRow periods{};
  const double eighths = static_cast<double>(SignedFinetune(row)) / 8.0;
  for (int semitone = 0; semitone < kSemitones; ++semitone) {
    const double exact =
        kReferencePeriod * std::exp2(-(eighths + static_cast<double>(semitone)) / kSemitones);
    const auto reference = static_cast<uint32_t>(std::lround(exact));
    for (int octave = 0; octave < kOctaves; ++octave) {
      uint32_t period = 0;
      if (octave <= kReferenceOctave) {
        period = reference << (kReferenceOctave - octave);
      } else {
        const int shift = octave - kReferenceOctave;
        period = (reference + (1u << (shift - 1))) >> shift;
      }
      periods[static_cast<size_t>(octave * kSemitones + semitone)] = static_cast<uint16_t>(period);
    }
  }
  return periods;
}

std::array<PeriodRow, kFinetuneRows> MakePeriodTable() {
  std::array<PeriodRow, kFinetuneRows> table{};
  for (size_t row = 0; row < kFinetuneRows; ++row) table[row] = MakeRow(row);
  return table;
}

}  // namespace

const std::array<PeriodRow, kFinetuneRows> PeriodTable = MakePeriodTable();

// Periods fall from note to note, so the nearest lies on one side or the
// other of where `period` would go; of equal periods the first counts.
size_t NearestNote(const PeriodRow& row, uint16_t period) {
  const auto firstAtOrBelow = [&row](uint16_t value) {
    return static_cast<size_t>(
        std::partition_point(row.begin(), row.end(), [value](uint16_t p) { return p > value; }) -
        row.begin());
  };
  const size_t below = firstAtOrBelow(period);
  if (below == 0) return 0;
  const uint16_t above = row[below - 1];
  if (below == row.size() || above - period <= period - row[below]) return firstAtOrBelow(above);
  return below;
}

}  // namespace velmora
