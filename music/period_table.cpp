#include "music/period_table.h"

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

int SignedFinetune(size_t row) { return row < 8 ? static_cast<int>(row) : static_cast<int>(row) - 16; }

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

size_t NearestNote(const PeriodRow& row, uint16_t period) {
  size_t best = 0;
  uint32_t bestDistance = UINT32_MAX;
  for (size_t note = 0; note < row.size(); ++note) {
    const uint32_t distance =
        row[note] > period ? uint32_t{row[note]} - period : uint32_t{period} - row[note];
    if (distance < bestDistance) {
      best = note;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace velmora
