/*
 * Paints the relief scene's height maps as 320x200 pictures whose pixel values are heights. The
 * base map stretches fractal noise plus a dune wave onto kBaseHeightMin..kBaseHeightMax and uses
 * the relief palette. Each rising map starts as a boolean mask of an emblem. InsideDistance turns
 * the mask into a chamfer distance from the outside, and Bevel maps that distance through a
 * quarter sine to heights 0..63 in the grey palette, so edges slope up and interiors are flat.
 */
#include "default_show/height_maps.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "default_show/glyphs.h"
#include "default_show/noise.h"

namespace velmora::tools {

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// Colours 96 and 192 are each written by two ramps; the later ramp starts with the same colour, so
// the join has no step.
Palette ReliefPalette() {
  Palette palette{};
  SetRamp(palette, 0, 96, {0, 0, 0}, {0, 8, 36});
  SetRamp(palette, 96, 192, {0, 8, 36}, {16, 36, 63});
  SetRamp(palette, 192, 255, {16, 36, 63}, {63, 63, 63});
  return palette;
}

// Palette for looking at a height map: grey by height.
Palette GreyPalette() {
  Palette palette{};
  SetRamp(palette, 0, 255, {0, 0, 0}, {63, 63, 63});
  return palette;
}

// Chamfer distance (in 1/3 pixel) from each inside pixel to the outside.
std::vector<int> InsideDistance(const std::vector<bool>& inside) {
  // kFar marks a pixel not yet reached. Every real chamfer cost in a 320x200 picture is far
  // smaller, so the first relax through a reached neighbour replaces it.
  constexpr int kFar = 1 << 20;
  std::vector<int> d(inside.size());
  for (size_t i = 0; i < inside.size(); ++i) d[i] = inside[i] ? kFar : 0;
  auto at = [&](int x, int y) -> int& { return d[static_cast<size_t>(y * kWidth + x)]; };
  // A neighbour beyond the picture counts as outside at distance 0, so the picture border acts as
  // an edge and a mask touching it still bevels there.
  auto relax = [&](int x, int y, int nx, int ny, int cost) {
    if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight) {
      at(x, y) = std::min(at(x, y), cost);
      return;
    }
    at(x, y) = std::min(at(x, y), at(nx, ny) + cost);
  };
  // The forward pass looks only at neighbours already finished in raster order (left and the row
  // above), and the backward pass mirrors it. Together they give each pixel the least 3-4 chamfer
  // cost to an outside pixel. Example: an inside pixel whose left neighbour is outside gets 3, one
  // pixel.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      relax(x, y, x - 1, y, 3);
      relax(x, y, x, y - 1, 3);
      relax(x, y, x - 1, y - 1, 4);
      relax(x, y, x + 1, y - 1, 4);
    }
  }
  for (int y = kHeight - 1; y >= 0; --y) {
    for (int x = kWidth - 1; x >= 0; --x) {
      relax(x, y, x + 1, y, 3);
      relax(x, y, x, y + 1, 3);
      relax(x, y, x + 1, y + 1, 4);
      relax(x, y, x - 1, y + 1, 4);
    }
  }
  return d;
}

// A bevelled plateau: 0 outside, rising to 63 within `slope` pixels of the edge.
IndexedPicture Bevel(const std::vector<bool>& inside, double slope) {
  IndexedPicture map(kWidth, kHeight);
  map.palette = GreyPalette();
  const std::vector<int> distance = InsideDistance(inside);
  for (size_t i = 0; i < distance.size(); ++i) {
    // Example with slope 3: the outermost stroke pixel has distance 3, one pixel, so h =
    // 63·sin(π/6) = 31.5 and it stores 32. The next pixel stores 55, and the third reaches 63.
    // Outside pixels have distance 0 and stay 0.
    const double pixels = distance[i] / 3.0;
    const double h = 63.0 * std::sin(std::min(1.0, pixels / slope) * std::numbers::pi / 2.0);
    map.pixels[i] =
        static_cast<uint8_t>(std::clamp(std::lround(h), 0L, static_cast<long>(kRisingHeightMax)));
  }
  return map;
}

// std::remainder folds the angle into one sector, and t runs from 0 at a tip to 1 midway between
// tips; the allowed radius shrinks linearly from `outer` to `inner`. For six points with no turn,
// at 30° t = 1, so the limit there is `inner`.
bool InStar(double dx, double dy, double outer, double inner, int points, double turn) {
  const double r = std::sqrt(dx * dx + dy * dy);
  const double a = std::atan2(dy, dx) + turn;
  const double sector = 2.0 * std::numbers::pi / points;
  const double t = std::abs(std::remainder(a, sector)) / (sector / 2.0);  // 0 at a point, 1 between
  return r <= outer + (inner - outer) * t;
}

std::vector<bool> RingAndStarMask() {
  std::vector<bool> inside(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double dx = x - 160.0;
      const double dy = y - 100.0;
      const double r = std::sqrt(dx * dx + dy * dy);
      // The ring (70..88) and the star (tips at 60) are separate shapes with a gap between them,
      // so each gets its own bevelled edge.
      inside[static_cast<size_t>(y * kWidth + x)] =
          (r > 70.0 && r < 88.0) || InStar(dx, dy, 60.0, 26.0, 6, 0.0);
    }
  }
  return inside;
}

std::vector<bool> NameMask() {
  std::vector<bool> inside(kWidth * kHeight);
  constexpr int kScale = 7;
  const int width = TextWidth("VELMORA", kScale);
  // Seven glyph rows at scale 7 are 49 pixels tall; starting at 100 − 24 = 76 puts them on rows
  // 76..124, centred on row 100. Pixels falling outside the picture are dropped.
  ForEachTextPixel("VELMORA", (kWidth - width) / 2, 100 - 7 * kScale / 2, kScale,
                   [&](int x, int y) {
                     if (x >= 0 && y >= 0 && x < kWidth && y < kHeight)
                       inside[static_cast<size_t>(y * kWidth + x)] = true;
                   });
  // A bar above and below frames the name.
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 30; x < 290; ++x) {
      if ((y >= 40 && y < 48) || (y >= 152 && y < 160))
        inside[static_cast<size_t>(y * kWidth + x)] = true;
    }
  }
  return inside;
}

std::vector<bool> FourStarsMask() {
  std::vector<bool> inside(kWidth * kHeight);
  const double centres[4][2] = {{160, 40}, {80, 100}, {240, 100}, {160, 160}};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      bool in = false;
      // The turn of π/4 puts each star's four tips on the diagonals.
      for (const auto& c : centres)
        in = in || InStar(x - c[0], y - c[1], 34.0, 13.0, 4, std::numbers::pi / 4.0);
      const double dx = std::abs(x - 160.0);
      const double dy = std::abs(y - 100.0);
      in = in || (dx / 50.0 + dy / 34.0 <= 1.0 && dx / 50.0 + dy / 34.0 >= 0.6);
      inside[static_cast<size_t>(y * kWidth + x)] = in;
    }
  }
  return inside;
}

}  // namespace

IndexedPicture PaintBaseHeightMap() {
  IndexedPicture map(kWidth, kHeight);
  map.palette = ReliefPalette();
  std::vector<double> raw(static_cast<size_t>(kWidth * kHeight));
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double dunes =
          0.35 * std::sin(x * 0.045 + 1.3 * std::sin(y * 0.03)) * std::cos(y * 0.05);
      raw[static_cast<size_t>(y * kWidth + x)] =
          FractalNoise(x / 48.0, y / 48.0, 1024, 5, 2024u) + dunes;
    }
  }
  // Min and max of the raw field stretch it onto kBaseHeightMin..kBaseHeightMax: the lowest sample
  // becomes 67 and the highest 124.
  const auto [lo, hi] = std::minmax_element(raw.begin(), raw.end());
  const double low = *lo;
  const double span = *hi - *lo;
  for (size_t i = 0; i < raw.size(); ++i) {
    const double h = kBaseHeightMin + (raw[i] - low) / span * (kBaseHeightMax - kBaseHeightMin);
    map.pixels[i] = static_cast<uint8_t>(std::lround(h));
  }
  return map;
}

IndexedPicture PaintRisingHeightMap(int which) {
  // Cases 2 and 3 pick their masks; any other value, 4 included, gives the four stars. The slope
  // sets how many pixels each bevel climbs before it flattens at 63.
  switch (which) {
    case 2: return Bevel(RingAndStarMask(), 8.0);
    case 3: return Bevel(NameMask(), 3.0);  // strokes are seven pixels wide
    default: return Bevel(FourStarsMask(), 6.0);
  }
}

}  // namespace velmora::tools
