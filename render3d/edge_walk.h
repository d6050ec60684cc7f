// The triangle edge walk shared by the three fillers: sort the corners by
// row, walk the long edge (top to bottom) and the short edge (top to middle,
// then middle to bottom) one row at a time, and hand each row's span to the
// filler. Rows are clipped to the frame here; columns by the filler.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "render3d/renderer.h"

namespace velmora {

struct ScreenPoint {
  int16_t x;
  int16_t y;
};

// Row start offsets of the frame, one past the last row included.
inline constexpr std::array<uint16_t, 201> RowOffsets = [] {
  std::array<uint16_t, 201> rows{};
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = static_cast<uint16_t>(320 * y);
  return rows;
}();

// Edges and interpolated values start just past the half (0.5333...).
inline constexpr uint16_t kStartFraction = 0x8888;

// A 16.16 value: a signed 16-bit integer part with a 16-bit fraction beside
// it. Adding a 16.16 slope to the packed 32 bits is exactly "fraction plus the
// slope's low half, integer plus its high half plus the carry", both wrapping.
struct Fixed16 {
  uint32_t bits;

  static Fixed16 Start(int16_t integer) {
    return Fixed16{(static_cast<uint32_t>(static_cast<uint16_t>(integer)) << 16) | kStartFraction};
  }
  [[nodiscard]] int16_t integer() const { return static_cast<int16_t>(bits >> 16); }
  [[nodiscard]] uint16_t fraction() const { return static_cast<uint16_t>(bits); }
  void setInteger(int16_t integer) {
    bits = (static_cast<uint32_t>(static_cast<uint16_t>(integer)) << 16) | (bits & 0xFFFFu);
  }
  void Step(int32_t slope) { bits += static_cast<uint32_t>(slope); }
  // `times` steps at once: repeated wrapping additions are one multiplication.
  void Advance(int32_t slope, uint32_t times) { bits += static_cast<uint32_t>(slope) * times; }
};

// trunc(difference x 65536 / rows), or 0 across no rows. The difference is a
// 16-bit value, so only its low 16 bits reach the 32-bit numerator; `rows` is
// never negative (the corners are sorted).
inline int32_t Slope16(int32_t difference, int32_t rows) {
  if (rows == 0) return 0;
  const auto numerator = static_cast<int32_t>(static_cast<uint32_t>(difference) << 16);
  return numerator / rows;
}

// A triangle with its corners sorted by row: top, middle, bottom.
struct SortedTriangle {
  ScreenPoint top;
  ScreenPoint middle;
  ScreenPoint bottom;
  int32_t dTM;  // short edge, top to middle
  int32_t dTB;  // long edge
  int32_t dMB;  // short edge, middle to bottom

  [[nodiscard]] int32_t rows() const { return bottom.y - top.y; }
  [[nodiscard]] int32_t upperRows() const { return middle.y - top.y; }  // h
};

// The three exchanges that order the corners by row; each corner's values
// move with it. Ties fall out of these exchanges alone.
template <typename Value>
void SortCornersByRow(std::array<ScreenPoint, 3>& points, std::array<Value, 3>& values) {
  const auto exchange = [&](std::size_t a, std::size_t b) {
    if (points[a].y > points[b].y) {
      std::swap(points[a], points[b]);
      std::swap(values[a], values[b]);
    }
  };
  exchange(0, 1);
  exchange(0, 2);
  exchange(1, 2);
}

inline SortedTriangle SetUpEdges(const std::array<ScreenPoint, 3>& sorted) {
  const auto slope = [](ScreenPoint p, ScreenPoint q) { return Slope16(q.x - p.x, q.y - p.y); };
  return SortedTriangle{sorted[0],
                        sorted[1],
                        sorted[2],
                        slope(sorted[0], sorted[1]),
                        slope(sorted[0], sorted[2]),
                        slope(sorted[1], sorted[2])};
}

// Width of the triangle at the middle corner's row, measured from the long
// edge (without the start fraction), rounded towards minus infinity.
inline int32_t MiddleRowWidth(const SortedTriangle& t) {
  const uint32_t longEdge = (static_cast<uint32_t>(static_cast<uint16_t>(t.top.x)) << 16) +
                            static_cast<uint32_t>(t.dTB) * static_cast<uint32_t>(t.upperRows());
  const uint32_t middle = static_cast<uint32_t>(static_cast<uint16_t>(t.middle.x)) << 16;
  return static_cast<int32_t>(middle - longEdge) >> 16;
}

// The per-pixel gradient of a value carried down the long edge at `rowSlope`:
// (middle value - long edge value at the middle row) / width, in 32 bits.
inline int32_t SpanGradient(int32_t topValue, int32_t middleValue, int32_t rowSlope,
                            const SortedTriangle& t, int32_t width) {
  if (width == 0) return 0;
  const uint32_t atLongEdge =
      (static_cast<uint32_t>(topValue) << 16) +
      static_cast<uint32_t>(rowSlope) * static_cast<uint32_t>(t.upperRows());
  const auto numerator =
      static_cast<int32_t>((static_cast<uint32_t>(middleValue) << 16) - atLongEdge);
  // Through 64 bits so that the one quotient that does not fit (-2^31 / -1)
  // wraps instead of trapping.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(numerator) / width));
}

// Walks rows `row`..`lastRow` of one half. Rows above the frame are stepped
// through in one go (wrapping additions add up exactly); the walk ends at row 200.
// Spans: void Span(int row, Fixed16& shortEdge, Fixed16 longEdge);
//        void StepLong(uint32_t times);  // the filler's long-edge values
template <typename Spans>
void WalkHalf(int& row, int lastRow, Fixed16& shortEdge, int32_t shortSlope, Fixed16& longEdge,
              int32_t longSlope, Spans& spans) {
  if (row < 0) {
    const int firstVisible = std::min(lastRow + 1, 0);
    if (firstVisible > row) {
      const auto skipped = static_cast<uint32_t>(firstVisible - row);
      shortEdge.Advance(shortSlope, skipped);
      longEdge.Advance(longSlope, skipped);
      spans.StepLong(skipped);
      row = firstVisible;
    }
  }
  for (; row <= lastRow && row < kScreenHeight; ++row) {
    spans.Span(row, shortEdge, longEdge);
    shortEdge.Step(shortSlope);
    longEdge.Step(longSlope);
    spans.StepLong(1);
  }
}

// Every row from the top corner to the bottom one, the middle row in the upper
// half unless the top is flat. Entering the lower half the short edge jumps to
// the middle corner's column and keeps its fraction, so the lower half of the
// short edge runs one row behind the line from middle to bottom.
template <typename Spans>
void WalkTriangle(const SortedTriangle& t, Spans& spans) {
  Fixed16 shortEdge = Fixed16::Start(t.top.x);
  Fixed16 longEdge = Fixed16::Start(t.top.x);
  int row = t.top.y;
  if (t.top.y != t.middle.y) WalkHalf(row, t.middle.y, shortEdge, t.dTM, longEdge, t.dTB, spans);
  shortEdge.setInteger(t.middle.x);
  WalkHalf(row, t.bottom.y, shortEdge, t.dMB, longEdge, t.dTB, spans);
}

}  // namespace velmora
