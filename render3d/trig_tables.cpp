#include "render3d/trig_tables.h"

#include <numbers>

namespace velmora {
namespace {

// The tables are built at compile time, so they are constant-initialised and
// need no start-up step. sin and cos are taken only on [0, pi/4] (an eighth of
// a turn), where a short Taylor series in long double is exact far beyond the
// rounding the tables need; the rest follows by symmetry, so the quarter-turn
// entries come out exactly 0 and +-1.

constexpr long double Radians(int steps) {
  return 2.0L * std::numbers::pi_v<long double> * steps / kAngleSteps;
}

constexpr long double TaylorSin(long double x) {
  long double term = x;
  long double sum = x;
  for (int n = 1; n < 14; ++n) {
    term *= -x * x / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

constexpr long double TaylorCos(long double x) {
  long double term = 1.0L;
  long double sum = 1.0L;
  for (int n = 1; n < 14; ++n) {
    term *= -x * x / ((2 * n - 1) * (2 * n));
    sum += term;
  }
  return sum;
}

// sin of `steps` within a quarter turn (0..256).
constexpr long double QuarterSin(int steps) {
  return steps <= 128 ? TaylorSin(Radians(steps)) : TaylorCos(Radians(256 - steps));
}

// sin of any non-negative angle in steps.
constexpr long double Sine(int steps) {
  const int angle = steps % kAngleSteps;
  const int quarter = angle / 256;
  const int within = angle % 256;
  switch (quarter) {
    case 0: return QuarterSin(within);
    case 1: return QuarterSin(256 - within);
    case 2: return -QuarterSin(within);
    default: return -QuarterSin(256 - within);
  }
}

constexpr long double Cosine(int steps) { return Sine(steps + 256); }

constexpr int16_t RoundTo8(long double value) {
  const long double scaled = value * 256.0L;
  return static_cast<int16_t>(scaled < 0 ? -static_cast<int32_t>(-scaled + 0.5L)
                                         : static_cast<int32_t>(scaled + 0.5L));
}

constexpr int32_t TruncateTo16(long double value) {
  return static_cast<int32_t>(value * 65536.0L);  // conversion truncates towards zero
}

template <std::size_t N, typename T, typename F>
constexpr std::array<T, N> Tabulate(F entry) {
  std::array<T, N> table{};
  for (std::size_t i = 0; i < N; ++i) table[i] = entry(static_cast<int>(i));
  return table;
}

constexpr std::array<int16_t, 1024> BuildSinTab8() {
  auto table = Tabulate<1024, int16_t>([](int i) { return RoundTo8(Sine(i)); });
  table[916] = -158;  // the one entry that does not follow the rounding rule
  return table;
}

}  // namespace

constinit const std::array<int16_t, 1024> SinTab8 = BuildSinTab8();
constinit const std::array<int16_t, 1024> CosTab8 =
    Tabulate<1024, int16_t>([](int i) { return RoundTo8(Cosine(i)); });
constinit const std::array<int32_t, 1025> SinTab16 =
    Tabulate<1025, int32_t>([](int i) { return TruncateTo16(Sine(i)); });
constinit const std::array<int32_t, 1025> CosTab16 =
    Tabulate<1025, int32_t>([](int i) { return TruncateTo16(Cosine(i)); });

}  // namespace velmora
