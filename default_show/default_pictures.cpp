#include "default_show/default_pictures.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "default_show/glyphs.h"
#include "default_show/noise.h"

namespace velmora::tools {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

uint8_t Index(double value, int first, int last) {
  const long i = std::lround(value);
  return static_cast<uint8_t>(std::clamp(static_cast<int>(i), first, last));
}

uint8_t Component(double value) {
  return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 63L));
}

// A hue wheel colour at full brightness scaled by `level` (0..1), 6-bit.
Rgb Hue(double turn, double level) {
  const double r = 0.5 + 0.5 * std::cos(kTwoPi * turn);
  const double g = 0.5 + 0.5 * std::cos(kTwoPi * (turn - 1.0 / 3.0));
  const double b = 0.5 + 0.5 * std::cos(kTwoPi * (turn - 2.0 / 3.0));
  return {Component(63.0 * r * level), Component(63.0 * g * level), Component(63.0 * b * level)};
}

// Sum of sines with whole numbers of periods over 256 texels, so it tiles.
double TiledWave(int x, int y, int fx, int fy, double phase) {
  return std::sin(kTwoPi * (fx * x + fy * y) / 256.0 + phase);
}

void FillVerticalGradient(IndexedPicture& picture, int y0, int y1, int first, int last) {
  for (int y = y0; y < y1; ++y) {
    const double t = static_cast<double>(y - y0) / std::max(1, y1 - y0 - 1);
    const uint8_t c =
        Index(first + t * (last - first), std::min(first, last), std::max(first, last));
    for (int x = 0; x < picture.width; ++x) picture.At(x, y) = c;
  }
}

void DrawFrame(IndexedPicture& picture, int inset, uint8_t colour) {
  for (int x = inset; x < picture.width - inset; ++x) {
    picture.At(x, inset) = colour;
    picture.At(x, picture.height - 1 - inset) = colour;
  }
  for (int y = inset; y < picture.height - inset; ++y) {
    picture.At(inset, y) = colour;
    picture.At(picture.width - 1 - inset, y) = colour;
  }
}

}  // namespace

IndexedPicture PaintWhirlPicture() {
  IndexedPicture p(256, 256);
  // Colour 64·level + hue: 64 hues at four brightness levels; colour 0 is black.
  constexpr int kHues = 64;
  constexpr std::array<double, 4> kLevels{0.22, 0.5, 0.78, 1.0};
  for (int level = 0; level < 4; ++level) {
    for (int hue = 0; hue < kHues; ++hue) {
      SetColour(p.palette, level * kHues + hue,
                Hue(static_cast<double>(hue) / kHues, kLevels[static_cast<size_t>(level)]));
    }
  }
  SetColour(p.palette, 0, {0, 0, 0});
  // Rows run outward and are bent into six petals by the scene, columns run
  // around and turn: rainbow rings that drift once around the turn, and
  // twelve soft lobes per ring that the turning carries round. Smooth shapes
  // (no hard edges) stay smooth when bent.
  for (int row = 0; row < 256; ++row) {
    for (int column = 0; column < 256; ++column) {
      const int hue = (row * kHues / 64 + column * kHues / 256) % kHues;
      const double lobes =
          0.5 + 0.5 * std::cos(kTwoPi * 12.0 * column / 256.0) * std::cos(kTwoPi * row / 32.0);
      const double fromCentre = std::clamp((row - 8) / 24.0, 0.0, 1.0);  // a dark heart
      const int level = std::clamp(static_cast<int>(4.0 * lobes * fromCentre), 0, 3);
      p.At(column, row) = static_cast<uint8_t>(level * kHues + hue);
    }
  }
  return p;
}

IndexedPicture PaintSwirlPicture(int which) {
  IndexedPicture p(256, 256);
  if (which == 1) {
    // A cyclic ramp, so that the plasma's extremes meet without a seam.
    SetRamp(p.palette, 0, 63, {0, 0, 12}, {0, 40, 63});
    SetRamp(p.palette, 64, 127, {0, 40, 63}, {63, 63, 63});
    SetRamp(p.palette, 128, 191, {63, 63, 63}, {40, 10, 63});
    SetRamp(p.palette, 192, 255, {40, 10, 63}, {0, 0, 12});
  } else {
    SetRamp(p.palette, 0, 63, {8, 0, 0}, {63, 16, 0});
    SetRamp(p.palette, 64, 127, {63, 16, 0}, {63, 56, 8});
    SetRamp(p.palette, 128, 191, {63, 56, 8}, {40, 0, 24});
    SetRamp(p.palette, 192, 255, {40, 0, 24}, {8, 0, 0});
  }
  const int a = which == 1 ? 2 : 3;
  const int b = which == 1 ? 3 : 1;
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const double v =
          TiledWave(x, y, a, 0, 0.0) + TiledWave(x, y, 0, b, 1.0) + TiledWave(x, y, 1, 1, 2.0) +
          TiledWave(x, y, 2, -1, 0.5) +
          0.6 * FractalNoise(x / 32.0, y / 32.0, 8, 3, 17u + static_cast<uint32_t>(which));
      const double t = v / 4.6;  // about -1..1
      p.At(x, y) =
          static_cast<uint8_t>(static_cast<int>(std::floor((t + 1.0) * 128.0 * 1.5)) & 0xFF);
    }
  }
  return p;
}

IndexedPicture PaintTunnelPicture() {
  IndexedPicture p(256, 256);
  // 0..15 mortar, 16..255 fifteen brick tones of sixteen shades each.
  SetRamp(p.palette, 0, 15, {2, 2, 3}, {12, 11, 10});
  for (int tone = 0; tone < 15; ++tone) {
    const double warm = tone / 14.0;
    const Rgb dark{Component(10 + 8 * warm), Component(4 + 3 * warm), Component(3)};
    const Rgb light{Component(50 + 12 * warm), Component(22 + 14 * warm), Component(12 + 6 * warm)};
    SetRamp(p.palette, 16 + tone * 16, 31 + tone * 16, dark, light);
  }
  constexpr int kBrickRows = 16;     // around the tunnel
  constexpr int kBrickColumns = 32;  // outward
  for (int row = 0; row < 256; ++row) {
    const int course = row / kBrickRows;
    const int shift = (course % 2) * (kBrickColumns / 2);
    for (int column = 0; column < 256; ++column) {
      const int c = (column + shift) % 256;
      const int brick = c / kBrickColumns;
      const int inRow = row % kBrickRows;
      const int inColumn = c % kBrickColumns;
      const double grain = FractalNoise(column / 16.0, row / 16.0, 16, 3, 91u);
      if (inRow < 2 || inColumn < 2) {
        p.At(column, row) = Index(7.0 + 6.0 * grain, 0, 15);
        continue;
      }
      const int tone = static_cast<int>(LatticeHash(brick, course, 5u) % 15u);
      // Bricks are lit from one side: brighter towards their upper edge.
      const double shade = 11.0 - 0.45 * (inRow - 2) + 3.0 * grain - (inColumn > 29 ? 3.0 : 0.0);
      p.At(column, row) = static_cast<uint8_t>(
          16 + tone * 16 + std::clamp(static_cast<int>(std::lround(shade)), 0, 15));
    }
  }
  return p;
}

namespace {
// The palette that the environment texture and the water background share:
// 0 black, 1..63 pool and sky blues, 64..127 sea and sand, 128..159 sun glow,
// 160..175 dark tile for lettering.
Palette WaterPalette() {
  Palette palette{};
  SetRamp(palette, 1, 40, {0, 6, 24}, {14, 40, 60});
  SetRamp(palette, 41, 63, {14, 40, 60}, {60, 63, 63});
  SetRamp(palette, 64, 95, {0, 8, 14}, {4, 28, 36});
  SetRamp(palette, 96, 127, {30, 26, 14}, {60, 54, 36});
  SetRamp(palette, 128, 159, {60, 63, 63}, {63, 60, 30});
  SetRamp(palette, 160, 175, {0, 2, 12}, {4, 10, 30});
  return palette;
}
}  // namespace

IndexedPicture PaintEnvironmentTexture() {
  IndexedPicture p(256, 256);
  p.palette = WaterPalette();
  for (int row = 0; row < 256; ++row) {
    for (int column = 0; column < 256; ++column) {
      const double dx = (column - 128) / 128.0;
      const double dy = (row - 128) / 128.0;
      const double r = std::min(1.0, std::sqrt(dx * dx + dy * dy));
      // A sphere map: the middle is what lies behind the viewer, the rim
      // what lies behind the object. The horizon bends with the sphere.
      const double horizon = 0.18 * (1.0 - r * r);
      uint8_t colour;
      if (dy < horizon) {
        const double height = std::clamp((horizon - dy) / 1.2, 0.0, 1.0);
        const double cloud = FractalNoise(column / 24.0, row / 24.0, 64, 4, 7u);
        double level = 58.0 - 46.0 * height + (cloud > 0.15 ? 30.0 * (cloud - 0.15) : 0.0);
        colour = Index(level, 1, 63);
        const double sx = column - 92.0;
        const double sy = row - 70.0;
        const double sun = std::sqrt(sx * sx + sy * sy);
        if (sun < 26.0) colour = Index(128.0 + sun * 31.0 / 26.0, 128, 159);
      } else {
        const double depth = std::clamp((dy - horizon) / 1.1, 0.0, 1.0);
        const double wave = FractalNoise(column / 12.0, row / 6.0, 64, 3, 11u);
        colour = depth < 0.55 ? Index(93.0 - 50.0 * depth + 6.0 * wave, 64, 95)
                              : Index(100.0 + 40.0 * (depth - 0.55) + 6.0 * wave, 96, 127);
      }
      // The rim darkens like a curved mirror at grazing angles.
      if (r > 0.93)
        colour = colour >= 64 && colour < 96 ? Index(64.0 + (colour - 64) * 0.5, 64, 95) : colour;
      p.At(column, row) = colour;
    }
  }
  return p;
}

IndexedPicture PaintWaterBackground(const Palette& shared) {
  IndexedPicture p(320, 200);
  p.palette = shared;
  constexpr int kTile = 16;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Caustic light: bright threads where two wave fields meet.
      const double w1 = std::sin(x * 0.11 + std::sin(y * 0.07) * 2.0);
      const double w2 = std::sin(y * 0.13 + std::sin(x * 0.05) * 2.5);
      const double caustic = std::pow(1.0 - std::abs(w1 + w2) / 2.0, 6.0);
      const bool grout = x % kTile == 0 || y % kTile == 0;
      const double base = grout ? 12.0 : 30.0 + 4.0 * FractalNoise(x / 8.0, y / 8.0, 64, 2, 3u);
      p.At(x, y) = Index(base + 22.0 * caustic - y * 0.06, 1, 63);
    }
  }
  // The name laid in dark tiles across the pool floor.
  constexpr int kScale = 5;
  const int width = TextWidth("VELMORA", kScale);
  ForEachTextPixel("VELMORA", (320 - width) / 2, 82, kScale, [&](int x, int y) {
    if (p.Contains(x, y) && x % kTile != 0 && y % kTile != 0)
      p.At(x, y) = static_cast<uint8_t>(163 + (x / 4 + y / 4) % 5);
  });
  // The last pixel is not stored in a RawImage; keep it the colour a reader finds there.
  p.At(319, 199) = 0;
  return p;
}

IndexedPicture PaintPulseStill() {
  IndexedPicture p(320, 200);
  // 0 near black, 1..63 dusk gradient, 64..127 grid glow, 250.. lettering.
  SetColour(p.palette, 0, {2, 0, 4});
  SetRamp(p.palette, 1, 63, {2, 0, 8}, {40, 8, 30});
  SetRamp(p.palette, 64, 127, {20, 0, 30}, {63, 30, 63});
  SetRamp(p.palette, 128, 191, {63, 20, 30}, {63, 58, 16});
  SetColour(p.palette, 250, {63, 63, 63});
  SetColour(p.palette, 251, {10, 0, 16});
  SetColour(p.palette, 252, {63, 50, 20});
  FillVerticalGradient(p, 0, 120, 1, 63);
  // A sun half sunk behind the horizon, cut into bands, clear of the lettering above.
  for (int y = 74; y < 120; ++y) {
    if (y > 98 && (y / 3) % 2 == 0) continue;
    for (int x = 100; x < 220; ++x) {
      const double dx = x - 160.0;
      const double dy = y - 120.0;
      if (dx * dx + dy * dy < 46.0 * 46.0) p.At(x, y) = Index(128.0 + (120 - y) * 1.3, 128, 191);
    }
  }
  // A floor grid running to the horizon.
  for (int y = 120; y < 200; ++y) {
    const double depth = 2000.0 / (y - 110.0);
    for (int x = 0; x < 320; ++x) {
      const double wx = (x - 160.0) * depth / 200.0;
      // Lines centred on every 20 units across, as wide as the others at the centre too.
      const double across = std::fmod(wx + 10000.0, 20.0);
      const double half = 0.6 * depth / 30.0;
      const bool line = across < half || across > 20.0 - half || std::fmod(depth, 20.0) < 1.5;
      p.At(x, y) = line ? Index(127.0 - depth * 0.2, 64, 127) : 0;
    }
  }
  DrawTextCentred(p, "VELMORA", 10, 6, 250, 251);
  DrawTextCentred(p, "A DEMO, REBUILT", 58, 2, 252, 251);
  return p;
}

IndexedPicture PaintPulseBackground() {
  IndexedPicture p(320, 200);
  // 0..64 the object's brightness ramp: the renderer adds the light (0..64)
  // to colour 0. 65..127 night blues, 128..191 ring glow, 192..255 stars.
  SetRamp(p.palette, 0, 24, {4, 0, 0}, {40, 6, 0});
  SetRamp(p.palette, 24, 48, {40, 6, 0}, {63, 40, 4});
  SetRamp(p.palette, 48, 64, {63, 40, 4}, {63, 63, 56});
  SetRamp(p.palette, 65, 127, {0, 0, 6}, {10, 14, 34});
  SetRamp(p.palette, 128, 191, {10, 14, 34}, {30, 50, 63});
  SetRamp(p.palette, 192, 255, {30, 30, 40}, {63, 63, 63});
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const double dx = x - 160.0;
      const double dy = (y - 100.0) * 1.2;
      const double r = std::sqrt(dx * dx + dy * dy);
      const double glow = 65.0 + 50.0 * std::exp(-r / 140.0);
      const double ring = std::exp(-std::pow((r - 120.0) / 5.0, 2.0)) +
                          0.6 * std::exp(-std::pow((r - 150.0) / 3.0, 2.0));
      p.At(x, y) =
          ring > 0.25 ? Index(128.0 + 63.0 * std::min(1.0, ring), 128, 191) : Index(glow, 65, 127);
    }
  }
  Xorshift32 random(1234u);
  for (int i = 0; i < 260; ++i) {
    const int x = static_cast<int>(random.Next() % 320u);
    const int y = static_cast<int>(random.Next() % 200u);
    const auto c = static_cast<uint8_t>(192u + random.Next() % 64u);
    p.At(x, y) = c;
    if (c > 240) {
      if (x > 0) p.At(x - 1, y) = 200;
      if (x < 319) p.At(x + 1, y) = 200;
      if (y > 0) p.At(x, y - 1) = 200;
      if (y < 199) p.At(x, y + 1) = 200;
    }
  }
  return p;
}

IndexedPicture PaintReliefClosing() {
  IndexedPicture p(320, 400);
  // 0..63 sky from night to dawn, 64..95 sun, 96..159 four mountain ranges
  // (range 0 the nearest and darkest), 160..191 lake, 250.. lettering.
  SetRamp(p.palette, 0, 31, {0, 0, 6}, {20, 8, 34});
  SetRamp(p.palette, 32, 63, {20, 8, 34}, {63, 30, 12});
  SetRamp(p.palette, 64, 95, {63, 40, 10}, {63, 63, 40});
  for (int range = 0; range < 4; ++range) {
    const double haze = range / 3.0;  // far ranges take the sky's colour
    SetRamp(p.palette, 96 + range * 16, 111 + range * 16,
            {Component(2 + 30 * haze), Component(1 + 10 * haze), Component(6 + 22 * haze)},
            {Component(8 + 40 * haze), Component(4 + 16 * haze), Component(14 + 24 * haze)});
  }
  SetRamp(p.palette, 160, 191, {0, 1, 6}, {44, 24, 24});
  SetColour(p.palette, 250, {63, 63, 63});
  SetColour(p.palette, 251, {8, 2, 14});
  constexpr int kHorizon = 300;
  FillVerticalGradient(p, 0, kHorizon, 0, 63);
  for (int y = 170; y < kHorizon; ++y) {
    for (int x = 150; x < 250; ++x) {
      const double r = std::hypot(x - 200.0, y - 215.0);
      if (r < 42.0) p.At(x, y) = Index(95.0 - r * 0.7, 64, 95);
    }
  }
  // Ranges from the farthest to the nearest, each lower on the screen.
  for (int range = 3; range >= 0; --range) {
    const double base = 292.0 - range * 22.0;
    for (int x = 0; x < 320; ++x) {
      const double ridge = base - 70.0 * std::abs(FractalNoise(x / 60.0, range * 3.0, 1024, 5,
                                                               40u + static_cast<uint32_t>(range)));
      for (int y = std::max(0, static_cast<int>(ridge)); y < kHorizon; ++y) {
        const double shade =
            15.0 - (y - ridge) * 0.3 + 2.0 * FractalNoise(x / 6.0, y / 6.0, 1024, 2, 9u);
        p.At(x, y) = static_cast<uint8_t>(96 + range * 16 +
                                          std::clamp(static_cast<int>(std::lround(shade)), 0, 15));
      }
    }
  }
  // The lake mirrors sky, sun and hills, broken by ripples, darker towards the viewer.
  for (int y = kHorizon; y < 400; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int ripple = static_cast<int>(std::lround(2.5 * std::sin(y * 0.9 + x * 0.06)));
      const int mirror = std::clamp(2 * kHorizon - y + ripple, 0, kHorizon - 1);
      const uint8_t above = p.At(std::clamp(x + ripple, 0, 319), mirror);
      const int range = (above - 96) / 16;  // the hills' range, for colours 96 and up
      const double level = above < 64   ? above / 2.0
                           : above < 96 ? 24.0 + (above - 64) / 4.0
                                        : 2.0 + range * 3.0;
      p.At(x, y) = static_cast<uint8_t>(
          160 + std::clamp(static_cast<int>(level) - (y - kHorizon) / 10, 0, 31));
    }
  }
  DrawTextCentred(p, "VELMORA", 60, 7, 250, 251);
  return p;
}

namespace {
IndexedPicture CreditsCanvas() {
  IndexedPicture p(320, 200);
  SetRamp(p.palette, 0, 63, {0, 0, 0}, {10, 4, 24});
  SetRamp(p.palette, 64, 127, {10, 4, 24}, {40, 30, 63});
  SetColour(p.palette, 250, {63, 63, 63});
  SetColour(p.palette, 251, {4, 0, 10});
  SetColour(p.palette, 252, {63, 52, 20});
  SetColour(p.palette, 253, {30, 50, 63});
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const double v =
          20.0 + 25.0 * (y / 200.0) + 8.0 * FractalNoise(x / 40.0, y / 40.0, 64, 3, 77u);
      p.At(x, y) = Index(v, 0, 63);
    }
  }
  DrawFrame(p, 4, 90);
  DrawFrame(p, 6, 70);
  return p;
}
}  // namespace

IndexedPicture PaintCreditsStill() {
  IndexedPicture p = CreditsCanvas();
  DrawTextCentred(p, "VELMORA", 18, 5, 250, 251);
  DrawTextCentred(p, "CODE", 70, 2, 252, 251);
  DrawTextCentred(p, "THE VELMORA TEAM", 88, 2, 250, 251);
  DrawTextCentred(p, "MUSIC AND PICTURES", 114, 2, 252, 251);
  DrawTextCentred(p, "MADE BY THE VELMORA TEAM'S CODE", 132, 1, 253, 251);
  DrawTextCentred(p, "EVERY PIXEL AND NOTE GENERATED", 146, 1, 253, 251);
  DrawTextCentred(p, "14 CHANNELS - 5 SCENES - 1 FILE", 170, 1, 250, 251);
  return p;
}

IndexedPicture PaintFarewellStill() {
  IndexedPicture p = CreditsCanvas();
  for (int i = 0; i < 3; ++i) {
    const double r = 60.0 + i * 14.0;
    for (int a = 0; a < 720; ++a) {
      const double t = kTwoPi * a / 720.0;
      const int x = static_cast<int>(std::lround(160.0 + r * 1.2 * std::cos(t)));
      const int y = static_cast<int>(std::lround(100.0 + r * 0.8 * std::sin(t)));
      if (p.Contains(x, y)) p.At(x, y) = static_cast<uint8_t>(100 + i * 9);
    }
  }
  DrawTextCentred(p, "THANK YOU", 56, 4, 252, 251);
  DrawTextCentred(p, "FOR WATCHING", 96, 3, 250, 251);
  DrawTextCentred(p, "VELMORA", 140, 2, 253, 251);
  return p;
}

}  // namespace velmora::tools
