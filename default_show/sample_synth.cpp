/*
 * Synthesises the 31 instruments of the default show's module as signed 8-bit samples. Each
 * generator builds a floating-point Signal. Finish then scales it to a peak of 118, applies the
 * edge ramps and pads it to an even byte count. In the looped tones from LoopedTone and
 * Atmosphere, every partial makes whole cycles per loop, so the loop repeats without a seam.
 * SynthesizeInstruments builds thirty fixed sounds first and gives the atmosphere whatever room is
 * left in the module's sample area.
 */
#include "default_show/sample_synth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <numeric>
#include <stdexcept>

#include "default_show/noise.h"

namespace velmora::tools {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kPeak = 118.0;

using Signal = std::vector<double>;

size_t Samples(double seconds) {
  // Halves the duration, rounds it and doubles it, giving an even count that fits the module's
  // 16-bit word lengths.
  return static_cast<size_t>(std::lround(seconds * kSampleRate / 2.0)) * 2;
}
double Time(size_t n) { return static_cast<double>(n) / kSampleRate; }

// A sound that plays once starts from and ends at silence, so that the voice
// neither jumps on at its first byte nor stops with a step at its last.
double EdgeGain(size_t n, size_t length, bool looped) {
  constexpr size_t kRampIn = 16;  // about a millisecond
  constexpr size_t kRampOut = 512;
  // Every sound fades in over 16 samples. Only one-shot sounds fade out, using a raised cosine
  // over the last min(512, length / 4) samples that reaches exactly 0 at the final sample.
  double gain = n < kRampIn ? static_cast<double>(n) / kRampIn : 1.0;
  if (!looped) {
    // For lengths below 4, out is 0 and the condition below never holds, so the division by out is
    // never reached.
    const size_t out = std::min(kRampOut, length / 4);
    if (n + out >= length)
      gain *= 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(length - 1 - n) /
                                   static_cast<double>(out));
  }
  return gain;
}

SynthSample Finish(std::string name, const Signal& signal, uint8_t volume, int rootNote = 60,
                   uint32_t loopStart = 0, uint32_t loopLength = 0) {
  // The loudest value maps to 118, inside the int8 range. Starting peak at 1e-9 lets a silent
  // signal divide safely and come out as zeros.
  double peak = 1e-9;
  for (double s : signal) peak = std::max(peak, std::abs(s));
  // The loop points pass through as byte offsets; EncodeModule halves them into words.
  SynthSample sample{std::move(name), {}, loopStart, loopLength, volume, rootNote};
  sample.data.reserve(signal.size());
  for (size_t n = 0; n < signal.size(); ++n)
    sample.data.push_back(static_cast<int8_t>(
        std::lround(signal[n] * EdgeGain(n, signal.size(), loopLength > 0) * kPeak / peak)));
  // An odd length gets one zero byte so that the word count is exact.
  if (sample.data.size() % 2 != 0) sample.data.push_back(0);
  return sample;
}

// A one-pole low-pass: a small coefficient is a low cutoff.
class LowPass {
 public:
  explicit LowPass(double coefficient) : a_(coefficient) {}
  // Moves the output a fraction a of the way toward the input on each call. Elsewhere, x - low(x)
  // uses this as the matching high-pass.
  double operator()(double x) { return y_ += a_ * (x - y_); }
  void set(double coefficient) { a_ = coefficient; }

 private:
  double a_;
  double y_ = 0.0;
};

// Uses 1 - e^(-2π f / rate), which lies between 0 and 1 and is closer to 1 for higher cutoffs.
double CutoffCoefficient(double hertz) { return 1.0 - std::exp(-kTwoPi * hertz / kSampleRate); }

// Metallic noise: six square waves at inharmonic ratios, as cymbals are often made.
double Metal(double t, double base) {
  static constexpr double kRatios[6] = {1.0, 1.4826, 1.8003, 2.5459, 2.6303, 3.8968};
  double sum = 0.0;
  // The sign of each sine gives a ±1 square wave, so the average of the six stays in [-1, 1].
  for (double r : kRatios) sum += std::sin(kTwoPi * base * r * t) >= 0.0 ? 1.0 : -1.0;
  return sum / 6.0;
}

// A cymbal-like hiss: high-passed noise and metal, shaped by `envelope`.
Signal Cymbal(size_t length, uint32_t seed, double metalBase, double metalMix,
              const std::function<double(double)>& envelope) {
  Xorshift32 random(seed);
  LowPass low(CutoffCoefficient(4000.0));
  Signal s(length);
  for (size_t n = 0; n < length; ++n) {
    const double t = Time(n);
    // metalMix blends noise with the metal tone; 0.5 gives equal parts.
    const double raw = (1.0 - metalMix) * random.NextSigned() + metalMix * Metal(t, metalBase);
    // Subtracting the 4 kHz low-pass leaves only the high band, which the envelope then shapes.
    s[n] = (raw - low(raw)) * envelope(t);
  }
  return s;
}

Signal DrumTone(size_t length, double fromHz, double toHz, double sweep, double decay,
                double clickLevel, uint32_t seed) {
  Xorshift32 random(seed);
  Signal s(length);
  double phase = 0.0;
  for (size_t n = 0; n < length; ++n) {
    const double t = Time(n);
    // The frequency falls from fromHz toward toHz with time constant sweep. The phase is
    // accumulated instead of computed as f × t, so the changing frequency never makes the waveform
    // jump.
    const double f = toHz + (fromHz - toHz) * std::exp(-t / sweep);
    phase += kTwoPi * f / kSampleRate;
    // A noise click over the first 4 ms that fades linearly to zero.
    const double click = t < 0.004 ? clickLevel * random.NextSigned() * (1.0 - t / 0.004) : 0.0;
    s[n] = std::sin(phase) * std::exp(-t / decay) + click;
  }
  return s;
}

SynthSample Kick() {
  return Finish("kick", DrumTone(Samples(0.35), 160.0, 45.0, 0.035, 0.16, 0.5, 1u), 64);
}

SynthSample Snare() {
  Xorshift32 random(2u);
  LowPass low(CutoffCoefficient(900.0));
  Signal s(Samples(0.40));
  for (size_t n = 0; n < s.size(); ++n) {
    const double t = Time(n);
    const double tone =
        (std::sin(kTwoPi * 185.0 * t) + 0.5 * std::sin(kTwoPi * 330.0 * t)) * std::exp(-t / 0.05);
    const double x = random.NextSigned();
    // A short two-sine body that decays in 50 ms, under high-passed noise that lasts longer.
    s[n] = 0.7 * tone + 0.9 * (x - low(x)) * std::exp(-t / 0.11);
  }
  return Finish("snare", s, 56);
}

SynthSample Clap() {
  Xorshift32 random(3u);
  LowPass low(CutoffCoefficient(700.0));
  LowPass high(CutoffCoefficient(5000.0));
  Signal s(Samples(0.35));
  for (size_t n = 0; n < s.size(); ++n) {
    const double t = Time(n);
    // A tail that holds for 30 ms and then decays, plus three bursts starting at 0, 11 and 22 ms,
    // each with a 6 ms time constant.
    double envelope = std::exp(-std::max(0.0, t - 0.03) / 0.09) * 0.6;
    for (double start : {0.0, 0.011, 0.022}) {
      if (t >= start) envelope += std::exp(-(t - start) / 0.006);
    }
    const double x = random.NextSigned();
    // x - low(x) removes the band below about 700 Hz, and the 5 kHz low-pass named high trims the
    // top, leaving a band of noise.
    s[n] = high(x - low(x)) * envelope;
  }
  return Finish("clap", s, 52);
}

SynthSample ClosedHat() {
  return Finish(
      "closed hat",
      Cymbal(Samples(0.12), 4u, 410.0, 0.5, [](double t) { return std::exp(-t / 0.025); }), 40);
}
SynthSample OpenHat() {
  return Finish("open hat",
                Cymbal(Samples(0.50), 5u, 410.0, 0.5, [](double t) { return std::exp(-t / 0.2); }),
                38);
}
SynthSample Crash() {
  return Finish("crash",
                Cymbal(Samples(2.0), 6u, 320.0, 0.35,
                       [](double t) { return std::exp(-t / 0.6) * std::min(1.0, t / 0.002); }),
                48);
}
SynthSample Ride() {
  Signal s =
      Cymbal(Samples(1.2), 7u, 620.0, 0.7, [](double t) { return 0.6 * std::exp(-t / 0.45); });
  for (size_t n = 0; n < s.size(); ++n)
    s[n] += 0.35 * std::sin(kTwoPi * 2650.0 * Time(n)) * std::exp(-Time(n) / 0.3);
  return Finish("ride", s, 36);
}
SynthSample LowTom() {
  return Finish("low tom", DrumTone(Samples(0.6), 150.0, 85.0, 0.08, 0.22, 0.3, 8u), 56);
}
SynthSample HighTom() {
  return Finish("high tom", DrumTone(Samples(0.45), 240.0, 150.0, 0.06, 0.17, 0.3, 9u), 54);
}
SynthSample Shaker() {
  return Finish("shaker",
                Cymbal(Samples(0.15), 10u, 500.0, 0.1,
                       [](double t) { return std::min(1.0, t / 0.02) * std::exp(-t / 0.04); }),
                30);
}

// Harmonic partials of a looped tone. The attack blends from the `attack`
// amplitudes to the `steady` ones; from the loop start on the sound repeats
// exactly every loop, since every partial makes whole cycles within it.
struct Voice {
  int cyclesPerLoop;  // whole cycles of the fundamental in one loop
  // Amplitude of this voice relative to the others.
  double level;
  // Phase offset in radians, multiplied by the harmonic number for each partial.
  double phase;
};

SynthSample LoopedTone(std::string name, size_t attackLength, size_t loopLength,
                       const std::vector<Voice>& voices,
                       const std::function<double(int harmonic, double attackProgress)>& amplitude,
                       int harmonics, uint8_t volume, int rootNote, double fadeIn) {
  // The loop is the final loopLength samples, starting right after the attack.
  const size_t length = attackLength + loopLength;
  Signal s(length, 0.0);
  for (size_t n = 0; n < length; ++n) {
    // progress runs from 0 to 1 across the attack and stays at 1 in the loop, where amplitude
    // gives the steady values.
    const double progress =
        n < attackLength ? static_cast<double>(n) / static_cast<double>(attackLength) : 1.0;
    // fadeIn is in seconds, and the gain rises linearly until then.
    const double gain = std::min(1.0, Time(n) / fadeIn);
    double sum = 0.0;
    for (const Voice& v : voices) {
      for (int h = 1; h <= harmonics; ++h) {
        const double a = amplitude(h, progress);
        if (a == 0.0) continue;
        // Each partial advances harmonic × cyclesPerLoop whole cycles per loop. With 16 cycles in
        // a 4096-sample loop, harmonic 3 makes 48.
        const double cycles = static_cast<double>(h * v.cyclesPerLoop) * static_cast<double>(n) /
                              static_cast<double>(loopLength);
        sum += v.level * a * std::sin(kTwoPi * cycles + v.phase * h);
      }
    }
    s[n] = sum * gain;
  }
  // The loop starts at byte attackLength and runs to the end, because its length is exactly
  // loopLength.
  return Finish(std::move(name), s, volume, rootNote, static_cast<uint32_t>(attackLength),
                static_cast<uint32_t>(loopLength));
}

// The gain is 1 / (1 + (h / cutoff)²), which is 0.5 at h = cutoff and falls off above it.
double SoftLowPass(int h, double cutoff) { return 1.0 / (1.0 + std::pow(h / cutoff, 2.0)); }

// Each harmonic is weighted by 1/h, and the cutoff closes from 14 to 5 harmonics over the attack.
SynthSample Bass() {
  // 256-byte cycles: C2 at period 214. A filter that closes after the attack.
  return LoopedTone(
      "bass", 2048, 4096, {{16, 1.0, 0.0}},
      [](int h, double p) { return SoftLowPass(h, 14.0 - 9.0 * p) / h; }, 28, 60, 36, 0.002);
}

// 8 cycles in a 2048-sample loop is also 256 samples per cycle, the same pitch and root note as
// Bass, with only three harmonics.
SynthSample SubBass() {
  return LoopedTone(
      "sub bass", 2048, 2048, {{8, 1.0, 0.0}},
      [](int h, double) {
        return h == 1 ? 1.0 : h == 2 ? 0.35 : h == 3 ? 0.12 : 0.0;
      },
      3, 60, 36, 0.004);
}

// 512 cycles in 32768 samples is 64 samples per cycle. The 510 and 514 voices drift against it by
// two cycles per loop each way, yet still repeat exactly every loop.
SynthSample WarmPad() {
  return LoopedTone(
      "warm pad", 4096, 32768, {{512, 1.0, 0.0}, {510, 0.8, 1.3}, {514, 0.8, 2.1}},
      [](int h, double) { return SoftLowPass(h, 4.0) / h; }, 14, 40, 60, 0.2);
}

SynthSample Strings() {
  // Four detuned voices spread around 512 cycles per loop, each with its own phase.
  return LoopedTone(
      "strings", 4096, 32768, {{511, 1.0, 0.4}, {513, 1.0, 2.0}, {509, 0.7, 1.1}, {515, 0.7, 2.7}},
      [](int h, double) { return SoftLowPass(h, 9.0) / h; }, 20, 40, 60, 0.2);
}

SynthSample Choir() {
  // Partials weighted by three vowel formants of an open "ah".
  const double f0 = kSampleRate / 64.0;
  return LoopedTone(
      "choir", 4096, 32768, {{512, 1.0, 0.0}, {511, 0.9, 0.7}, {513, 0.9, 1.9}},
      [f0](int h, double) {
        const double f = h * f0;
        auto peak = [f](double centre, double width) {
          return std::exp(-std::pow((f - centre) / width, 2.0));
        };
        // The 0.15 / h floor keeps every harmonic audible, and the three Gaussian peaks lift the
        // harmonics near 800, 1150 and 2900 Hz.
        return 0.15 / h + peak(800.0, 200.0) + 0.6 * peak(1150.0, 180.0) +
               0.25 * peak(2900.0, 300.0);
      },
      16, 38, 60, 0.15);
}

SynthSample SquareLead() {
  return LoopedTone(
      "square lead", 1024, 4096, {{64, 1.0, 0.0}},
      [](int h, double p) { return h % 2 == 1 ? SoftLowPass(h, 12.0 - 4.0 * p) / h : 0.0; }, 19, 48,
      60, 0.003);
}

SynthSample SawLead() {
  // The second voice runs one cycle per loop faster, so the two beat exactly once per 16384-sample
  // loop.
  return LoopedTone(
      "saw lead", 2048, 16384, {{256, 1.0, 0.0}, {257, 0.7, 1.0}},
      [](int h, double p) { return SoftLowPass(h, 12.0 - 5.0 * p) / h; }, 24, 44, 60, 0.004);
}

SynthSample Organ() {
  return LoopedTone(
      "organ", 1024, 8192, {{128, 1.0, 0.0}},
      [](int h, double) {
        // Only harmonics 1, 2, 3, 4, 6 and 8 sound, and harmonics is 8, so the loop ends at the
        // last one.
        switch (h) {
          case 1: return 1.0;
          case 2: return 0.7;
          case 3: return 0.5;
          case 4: return 0.4;
          case 6: return 0.25;
          case 8: return 0.2;
          default: return 0.0;
        }
      },
      8, 40, 60, 0.01);
}

SynthSample GlassPad() {
  return LoopedTone(
      "glass pad", 4096, 16384, {{256, 1.0, 0.0}, {257, 0.8, 0.5}},
      [](int h, double) {
        // harmonics is 7, so harmonic 7 is the highest partial evaluated.
        return h == 1 ? 1.0 : h == 2 ? 0.4 : h == 4 ? 0.3 : h == 7 ? 0.1 : 0.0;
      },
      7, 40, 60, 0.24);
}

SynthSample Pluck() {
  // Plucked string: a burst of noise circulating in a 64-sample delay line.
  Xorshift32 random(11u);
  std::vector<double> line(64);
  // The line starts as noise. Each pass averages neighbours and scales by 0.996, so high
  // frequencies fade first and the whole tone decays.
  for (double& v : line) v = random.NextSigned();
  Signal s(Samples(1.0));
  size_t at = 0;
  for (size_t n = 0; n < s.size(); ++n) {
    const size_t next = (at + 1) % line.size();
    // Read before being overwritten, so the output is the line as it stood one pass earlier.
    const double out = line[at];
    line[at] = 0.996 * 0.5 * (line[at] + line[next]);
    at = next;
    s[n] = out;
  }
  return Finish("pluck", s, 52);
}

SynthSample Bell() {
  // One cycle every 64 samples.
  const double f = kSampleRate / 64.0;
  Signal s(Samples(2.0));
  for (size_t n = 0; n < s.size(); ++n) {
    const double t = Time(n);
    // The carrier is frequency-modulated at 3.5 times its own frequency. The index falls from 3,
    // so the tone starts bright and becomes purer as it decays.
    const double index = 3.0 * std::exp(-t / 0.5);
    s[n] = std::sin(kTwoPi * f * t + index * std::sin(kTwoPi * 3.5 * f * t)) * std::exp(-t / 0.7) *
           std::min(1.0, t / 0.002);
  }
  return Finish("bell", s, 40);
}

SynthSample Marimba() {
  const double f = kSampleRate / 64.0;
  Signal s(Samples(0.8));
  for (size_t n = 0; n < s.size(); ++n) {
    const double t = Time(n);
    // The fourth harmonic dies within about 30 ms and marks the strike, while the fundamental
    // rings for longer.
    s[n] = (std::sin(kTwoPi * f * t) * std::exp(-t / 0.25) +
            0.3 * std::sin(kTwoPi * 4.0 * f * t) * std::exp(-t / 0.03)) *
           std::min(1.0, t / 0.001);
  }
  return Finish("marimba", s, 50);
}

SynthSample Drip() {
  Signal s(Samples(0.25));
  double phase = 0.0;
  for (size_t n = 0; n < s.size(); ++n) {
    const double t = Time(n);
    // The frequency rises from 500 Hz toward 1900 Hz with a 30 ms time constant.
    const double f = 500.0 + 1400.0 * (1.0 - std::exp(-t / 0.03));
    phase += kTwoPi * f / kSampleRate;
    s[n] = std::sin(phase) * std::exp(-t / 0.05) * std::min(1.0, t / 0.001);
  }
  return Finish("drip", s, 44);
}

SynthSample Riser() {
  Xorshift32 random(12u);
  // The coefficient 0.01 is replaced on the first sample by the swept one.
  LowPass low(0.01);
  Signal s(Samples(2.0));
  const double total = Time(s.size());
  for (size_t n = 0; n < s.size(); ++n) {
    const double progress = Time(n) / total;
    // The cutoff sweeps from 200 Hz toward 6000 Hz (200 × 30), while the level rises with the
    // square of progress.
    low.set(CutoffCoefficient(200.0 * std::pow(30.0, progress)));
    s[n] = low(random.NextSigned()) * progress * progress;
  }
  return Finish("riser", s, 40);
}

SynthSample ReverseCymbal() {
  const size_t length = Samples(2.0);
  const double total = Time(length);
  return Finish(
      "reverse cymbal",
      Cymbal(length, 13u, 320.0, 0.3, [total](double t) { return std::exp(-(total - t) / 0.5); }),
      40);
}

SynthSample Impact() {
  Xorshift32 random(14u);
  LowPass low(CutoffCoefficient(300.0));
  // A clickLevel of 0 leaves a plain sweep from 70 Hz to 32 Hz, with low-passed rumble added
  // below.
  Signal s = DrumTone(Samples(1.5), 70.0, 32.0, 0.2, 0.5, 0.0, 15u);
  for (size_t n = 0; n < s.size(); ++n)
    s[n] += 0.8 * low(random.NextSigned()) * std::exp(-Time(n) / 0.35);
  return Finish("impact", s, 60);
}

SynthSample Brass() {
  const double f = kSampleRate / 64.0;
  Signal s(Samples(0.6));
  for (size_t n = 0; n < s.size(); ++n) {
    const double t = Time(n);
    // open rises over 50 ms and then decays, moving the soft cutoff between 1 and 10 harmonics, so
    // the tone brightens on the attack.
    const double open = std::min(1.0, t / 0.05) * std::exp(-t / 0.4);
    double sum = 0.0;
    for (int h = 1; h <= 16; ++h)
      sum += std::sin(kTwoPi * h * f * t) * SoftLowPass(h, 1.0 + 9.0 * open) / h;
    s[n] = sum * std::min(1.0, t / 0.02) * std::exp(-t / 0.35);
  }
  return Finish("brass", s, 46);
}

SynthSample ArpSynth() {
  const double f = kSampleRate / 64.0;
  Signal s(Samples(0.4));
  for (size_t n = 0; n < s.size(); ++n) {
    const double t = Time(n);
    // Odd harmonics only, with the cutoff falling from 12 toward 2 harmonics over a 50 ms time
    // constant.
    const double cutoff = 2.0 + 10.0 * std::exp(-t / 0.05);
    double sum = 0.0;
    for (int h = 1; h <= 15; h += 2)
      sum += std::sin(kTwoPi * h * f * t) * SoftLowPass(h, cutoff) / h;
    s[n] = sum * std::exp(-t / 0.12) * std::min(1.0, t / 0.001);
  }
  return Finish("arp synth", s, 44);
}

SynthSample Cowbell() {
  LowPass low(CutoffCoefficient(400.0));
  Signal s(Samples(0.3));
  for (size_t n = 0; n < s.size(); ++n) {
    const double t = Time(n);
    // Two square waves at 540 and 800 Hz, each ±0.5, are summed and then high-passed at 400 Hz.
    const double x = (std::sin(kTwoPi * 540.0 * t) >= 0 ? 0.5 : -0.5) +
                     (std::sin(kTwoPi * 800.0 * t) >= 0 ? 0.5 : -0.5);
    s[n] = (x - low(x)) * std::exp(-t / 0.07);
  }
  return Finish("cowbell", s, 34);
}

SynthSample Rim() {
  Xorshift32 random(16u);
  Signal s(Samples(0.08));
  for (size_t n = 0; n < s.size(); ++n) {
    const double t = Time(n);
    // A 1700 Hz tone with noise, decaying with a 12 ms time constant.
    s[n] = (std::sin(kTwoPi * 1700.0 * t) + 0.4 * random.NextSigned()) * std::exp(-t / 0.012);
  }
  return Finish("rim", s, 40);
}

// A breathy cloud of partials that each make whole cycles within the loop.
SynthSample Atmosphere(size_t length) {
  constexpr size_t kAttack = 2048;
  // The first 2048 samples fade in and the rest loops. At least 512 loop samples are required.
  if (length < kAttack + 512) throw std::logic_error("no room left for the atmosphere sample");
  const size_t loop = length - kAttack;
  Xorshift32 random(17u);
  struct Partial {
    double cycles, level, phase;
  };
  std::vector<Partial> partials;
  // One cycle per loop equals hzPerCycle Hz, so rounding hz / hzPerCycle snaps each partial to a
  // frequency that repeats exactly per loop.
  const double hzPerCycle = kSampleRate / static_cast<double>(loop);
  for (int i = 0; i < 48; ++i) {
    // The product of two uniform values leans toward 0, so more partials lie near 150 Hz than near
    // 1550 Hz.
    const double hz = 150.0 + 1400.0 * random.NextUnit() * random.NextUnit();
    partials.push_back(
        {std::round(hz / hzPerCycle), 0.3 + random.NextUnit(), kTwoPi * random.NextUnit()});
  }
  Signal s(length);
  for (size_t n = 0; n < length; ++n) {
    double sum = 0.0;
    for (const Partial& p : partials)
      sum += p.level *
             std::sin(kTwoPi * p.cycles * static_cast<double>(n) / static_cast<double>(loop) +
                      p.phase);
    // Only a linear fade over the attack. Finish adds no fade-out, because this sample loops.
    s[n] = sum * std::min(1.0, static_cast<double>(n) / static_cast<double>(kAttack));
  }
  return Finish("atmosphere", s, 36, 60, static_cast<uint32_t>(kAttack),
                static_cast<uint32_t>(loop));
}

}  // namespace

std::vector<SynthSample> SynthesizeInstruments() {
  // This order is the sample numbering, because EncodeModule puts samples[i] into header i.
  // Atmosphere comes last so it can take exactly the bytes the others leave.
  std::vector<SynthSample> samples{Kick(),       Snare(),   Clap(),          ClosedHat(), OpenHat(),
                                   Crash(),      Ride(),    LowTom(),        HighTom(),   Shaker(),
                                   Bass(),       SubBass(), WarmPad(),       Strings(),   Choir(),
                                   SquareLead(), SawLead(), Pluck(),         Bell(),      Marimba(),
                                   Drip(),       Riser(),   ReverseCymbal(), Impact(),    Organ(),
                                   GlassPad(),   Brass(),   ArpSynth(),      Cowbell(),   Rim()};
  const size_t used =
      std::accumulate(samples.begin(), samples.end(), size_t{0},
                      [](size_t sum, const SynthSample& s) { return sum + s.data.size(); });
  // The atmosphere fills the remaining space. If fewer than 2560 bytes are left, Atmosphere itself
  // throws.
  if (used >= kModuleSampleBytes)
    throw std::logic_error("instruments exceed the module's sample area");
  samples.push_back(Atmosphere(kModuleSampleBytes - used));
  // Checked after the atmosphere is added, because its size depends on all the others.
  for (const SynthSample& s : samples) {
    if (s.data.size() > 65'534)
      throw std::logic_error("sample longer than 65,534 bytes: " + s.name);
  }
  return samples;
}

}  // namespace velmora::tools
