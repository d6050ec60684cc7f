// Deterministic pseudo-random numbers and smooth noise for the procedural
// content. Written out here rather than taken from <random>, whose
// distributions differ between standard libraries.
#pragma once

#include <cstdint>

namespace velmora::tools {

class Xorshift32 {
 public:
  explicit Xorshift32(uint32_t seed) : state_(seed == 0 ? 0x9E3779B9u : seed) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  // Uniform in [-1, 1].
  double NextSigned() { return static_cast<double>(Next()) / 2147483647.5 - 1.0; }
  // Uniform in [0, 1).
  double NextUnit() { return static_cast<double>(Next()) / 4294967296.0; }

 private:
  uint32_t state_;
};

// A hash of a lattice point, for noise that needs no stored table.
uint32_t LatticeHash(int x, int y, uint32_t seed);

// Smooth value noise in [-1, 1]; wraps every `period` lattice cells in x and y.
double ValueNoise(double x, double y, int period, uint32_t seed);

// Octaves of ValueNoise, each of twice the frequency and half the amplitude;
// tileable over `period` cells of the first octave. Roughly in [-1, 1].
double FractalNoise(double x, double y, int period, int octaves, uint32_t seed);

}  // namespace velmora::tools
