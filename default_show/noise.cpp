/*
 * Hashes integer lattice points to pseudo-random values and blends them into smooth, tileable 2D
 * noise. LatticeValue wraps coordinates by the period before hashing. ValueNoise interpolates the
 * four surrounding values, and FractalNoise sums octaves of it.
 */
#include "default_show/noise.h"

#include <cmath>

namespace velmora::tools {

uint32_t LatticeHash(int x, int y, uint32_t seed) {
  // Unsigned arithmetic wraps, so negative coordinates and overflowing products are well defined.
  uint32_t h =
      seed ^ (static_cast<uint32_t>(x) * 0x8DA6B343u) ^ (static_cast<uint32_t>(y) * 0xD8163841u);
  h ^= h >> 13;
  h *= 0x85EBCA6Bu;
  h ^= h >> 16;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

namespace {
double LatticeValue(int x, int y, int period, uint32_t seed) {
  // Also wraps negatives: x = -1 with period 4 gives (-1 % 4 + 4) % 4 = 3. The period must be
  // positive.
  const int wx = ((x % period) + period) % period;
  const int wy = ((y % period) + period) % period;
  // Maps hash 0 to -1 and 4294967295 to 1.
  return static_cast<double>(LatticeHash(wx, wy, seed)) / 2147483647.5 - 1.0;
}
// 3t² - 2t³ has zero slope at 0 and 1, so neighbouring cells join without creases.
double Smooth(double t) { return t * t * (3.0 - 2.0 * t); }
}  // namespace

double ValueNoise(double x, double y, int period, uint32_t seed) {
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  const int ix = static_cast<int>(fx);
  const int iy = static_cast<int>(fy);
  const double tx = Smooth(x - fx);
  const double ty = Smooth(y - fy);
  const double a = LatticeValue(ix, iy, period, seed);
  const double b = LatticeValue(ix + 1, iy, period, seed);
  const double c = LatticeValue(ix, iy + 1, period, seed);
  const double d = LatticeValue(ix + 1, iy + 1, period, seed);
  const double top = a + (b - a) * tx;
  const double bottom = c + (d - c) * tx;
  return top + (bottom - top) * ty;
}

double FractalNoise(double x, double y, int period, int octaves, uint32_t seed) {
  double sum = 0.0;
  double amplitude = 1.0;
  double norm = 0.0;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * ValueNoise(x, y, period, seed + static_cast<uint32_t>(o) * 7919u);
    norm += amplitude;
    x *= 2.0;
    y *= 2.0;
    // Doubling the period along with the frequency keeps every octave tiling over the same span of
    // the input coordinates.
    period *= 2;
    amplitude *= 0.5;
  }
  // Dividing by the summed amplitudes (1.75 for three octaves) keeps the weighted average in [-1,
  // 1]. octaves must be at least 1 so norm is not zero.
  return sum / norm;
}

}  // namespace velmora::tools
