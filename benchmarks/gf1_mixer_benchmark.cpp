// How fast the GF1 mixer renders: voice-samples per second with 14 voices
// playing looped 8-bit samples at different pitches, volumes and pans, and
// the clip of the sums, under each VELMORA_CPU cap this CPU has a target for
// (the benchmark's name ends in the cap).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "pc/gf1_mix_run.h"
#include "pc/gf1_mixer.h"
#include "pc/gf1_state.h"
#include "pc/simd_choice.h"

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

void Mix(benchmark::State& bench, pc::SimdCap cap, bool ramping) {
  pc::SetSimdCap(cap);
  bench.SetLabel(pc::SimdTargetName());
  pc::Gf1State s = PlayingState(ramping);
  pc::Gf1MixSums sums;
  int16_t out[2 * pc::kGf1MixBlock];
  for (auto _ : bench) {
    pc::Gf1Mix(s, sums, out, pc::kGf1MixBlock);
    benchmark::DoNotOptimize(out);
  }
  const auto voiceSamples = static_cast<double>(bench.iterations()) * pc::kGf1MixBlock * kVoices;
  bench.counters["voice_samples"] = benchmark::Counter(voiceSamples, benchmark::Counter::kIsRate);
}

void Clip(benchmark::State& bench, pc::SimdCap cap) {
  pc::SetSimdCap(cap);
  bench.SetLabel(pc::SimdTargetName());
  int32_t left[pc::kGf1MixBlock];
  int32_t right[pc::kGf1MixBlock];
  for (uint32_t i = 0; i < pc::kGf1MixBlock; ++i) {
    left[i] = static_cast<int32_t>(i * 977u % 90000u) - 45000;
    right[i] = 45000 - static_cast<int32_t>(i * 631u % 90000u);
  }
  int16_t out[2 * pc::kGf1MixBlock];
  for (auto _ : bench) {
    pc::Gf1ClipSums(left, right, out, pc::kGf1MixBlock);
    benchmark::DoNotOptimize(out);
  }
  bench.SetItemsProcessed(bench.iterations() * int64_t{pc::kGf1MixBlock});
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const pc::SimdCap cap : pc::DistinctSimdCaps()) {
    const std::string name(pc::SimdCapName(cap));
    benchmark::RegisterBenchmark(("BM_Gf1Mix14Voices/" + name).c_str(),
                                 [cap](benchmark::State& bench) { Mix(bench, cap, false); });
    benchmark::RegisterBenchmark(("BM_Gf1Mix14VoicesRamping/" + name).c_str(),
                                 [cap](benchmark::State& bench) { Mix(bench, cap, true); });
    benchmark::RegisterBenchmark(("BM_Gf1ClipSums/" + name).c_str(),
                                 [cap](benchmark::State& bench) { Clip(bench, cap); });
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
