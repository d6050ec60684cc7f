// How fast the GF1 mixer renders: voice-samples per second with 14 voices
// playing looped 8-bit samples at different pitches, volumes and pans.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "pc/gf1_mixer.h"
#include "pc/gf1_state.h"

namespace {

constexpr uint32_t kVoices = 14;

pc::Gf1State PlayingState(bool ramping) {
  pc::Gf1State s;
  uint32_t x = 1;
  for (auto& b : s.memory) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  s.global.reset = pc::kGf1ResetRun | pc::kGf1ResetDac;
  s.global.mixControl = 0x08;
  s.global.activeVoices = 0xC0 | (kVoices - 1);
  for (uint32_t n = 0; n < kVoices; ++n) {
    pc::Gf1Voice& v = s.voices[n];
    const uint32_t start = n * 0x10000u;
    v.loopStart = start << 10;
    v.end = (start + 20000u + n * 1000u) << 10;
    v.position = v.loopStart;
    v.frequency = static_cast<uint16_t>(300 + n * 97);
    v.level = static_cast<uint16_t>(0xC00 + n * 0x20);
    v.pan = static_cast<uint8_t>(n);
    v.control = pc::kGf1Loop;
    if (ramping) {
      // A slow up-and-down ramp, stepping every frame, that never stops.
      v.rampRate = 0x01;
      v.rampStart = 0x80;
      v.rampEnd = 0xF0;
      v.rampControl = pc::kGf1Loop | pc::kGf1Bidirectional;
    }
  }
  return s;
}

void Mix(benchmark::State& bench, bool ramping) {
  pc::Gf1State s = PlayingState(ramping);
  int16_t out[2 * pc::kGf1MixBlock];
  for (auto _ : bench) {
    pc::Gf1Mix(s, out, pc::kGf1MixBlock);
    benchmark::DoNotOptimize(out);
  }
  const auto voiceSamples = static_cast<double>(bench.iterations()) * pc::kGf1MixBlock * kVoices;
  bench.counters["voice_samples"] = benchmark::Counter(voiceSamples, benchmark::Counter::kIsRate);
}

void BM_Gf1Mix14Voices(benchmark::State& bench) { Mix(bench, false); }
void BM_Gf1Mix14VoicesRamping(benchmark::State& bench) { Mix(bench, true); }

BENCHMARK(BM_Gf1Mix14Voices);
BENCHMARK(BM_Gf1Mix14VoicesRamping);

}  // namespace

BENCHMARK_MAIN();
