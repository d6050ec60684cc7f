// The 31 instruments of the default module, synthesized as signed 8-bit
// samples. Together they fill the module's sample area exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::tools {

inline constexpr size_t kModuleSampleBytes = 473'560;

// A note at period 214 plays a sample at this rate (bytes per second); every
// sample is synthesized for it.
inline constexpr double kSampleRate = 3'578'900.0 / 214.0;

struct SynthSample {
  std::string name;
  std::vector<int8_t> data;  // even length
  uint32_t loopStart = 0;    // bytes, even; no loop when loopLength is 0
  uint32_t loopLength = 0;
  uint8_t volume = 64;
  int rootNote = 60;  // MIDI note heard at period 214
};

// Slot numbers (1..31) of the instruments, as the composer uses them.
enum Instrument : uint8_t {
  kKick = 1,
  kSnare,
  kClap,
  kClosedHat,
  kOpenHat,
  kCrash,
  kRide,
  kLowTom,
  kHighTom,
  kShaker,
  kBass,
  kSubBass,
  kWarmPad,
  kStrings,
  kChoir,
  kSquareLead,
  kSawLead,
  kPluck,
  kBell,
  kMarimba,
  kDrip,
  kRiser,
  kReverseCymbal,
  kImpact,
  kOrgan,
  kGlassPad,
  kBrass,
  kArpSynth,
  kCowbell,
  kRim,
  kAtmosphere,
};

// Slot 1 first; the lengths add up to kModuleSampleBytes.
std::vector<SynthSample> SynthesizeInstruments();

}  // namespace velmora::tools
