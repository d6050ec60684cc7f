// One frame of each scene's per-pixel work, through the scenes' own frame
// functions and the emulated PC the show runs on: the relief's combine and
// light, the whirl, the water step and refraction, the swirl and the tunnel.
// (The object scenes' frames are RenderObject: bench_render_object.)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "default_show/default_pictures.h"
#include "default_show/height_maps.h"
#include "default_show/polar_map.h"
#include "pc/pc.h"
#include "scenes/embossed_relief.h"
#include "scenes/polar_flows.h"
#include "scenes/polar_whirl.h"
#include "scenes/refraction.h"
#include "scenes/water_surface.h"
#include "services/machine_services.h"

namespace velmora {
namespace {

// A PC in mode 13h on the virtual clock, as the scenes find it.
struct Mode13 {
  Mode13() { SetVideoMode(machine, kGraphicsMode); }
  pc::Pc machine{pc::PcConfig{}};
};

// The relief's unchained 320x400 mode: only the memory mode matters to the
// write path.
struct UnchainedMode : Mode13 {
  UnchainedMode() {
    machine.Out8(0x3C4, 0x04);
    machine.Out8(0x3C5, 0x06);
  }
};

struct ReliefBuffers {
  ReliefBuffers() {
    base = tools::PaintBaseHeightMap().pixels;
    riseA = tools::PaintRisingHeightMap(2).pixels;
    riseB = tools::PaintRisingHeightMap(3).pixels;
    maps = {field.data(), base.data(), riseA.data(), riseB.data(), nullptr, nullptr};
  }
  std::vector<uint8_t> field = std::vector<uint8_t>(kMapBytes);
  std::vector<uint8_t> base, riseA, riseB;
  ReliefMaps maps{};
};

void BM_ReliefCombineHeights(benchmark::State& bench) {
  ReliefBuffers b;
  uint8_t rise = 0;
  for (auto _ : bench) {
    CombineHeights(b.maps, rise, static_cast<uint8_t>(kRiseTop - rise));
    benchmark::DoNotOptimize(b.field.data());
    rise = static_cast<uint8_t>((rise + 1) % kRiseTop);
  }
}
BENCHMARK(BM_ReliefCombineHeights);

void BM_ReliefDraw(benchmark::State& bench) {
  ReliefBuffers b;
  UnchainedMode pc;
  ReliefState state;
  CombineHeights(b.maps, 40, 20);
  for (auto _ : bench) {
    PlaceLight(state);
    DrawRelief(pc.machine, b.field.data(), state.LightX, state.LightY);
    state.LightPhase += 4;
  }
}
BENCHMARK(BM_ReliefDraw);

// The whirl, swirl and tunnel read the builder's polar map and pictures.
struct PolarBuffers {
  std::vector<uint8_t> polarMap = tools::BuildPolarMap();
  std::vector<uint8_t> texels;
};

void BM_WhirlFrame(benchmark::State& bench, bool reveal) {
  PolarBuffers b;
  b.texels = tools::PaintWhirlPicture().pixels;
  Mode13 pc;
  WhirlState state;
  state.RevealLimit = 100;
  const TexelPlaces places = WhirlPlaces(b.polarMap.data());
  for (auto _ : bench) DrawWhirlFrame(pc.machine, b.texels.data(), places, state, reveal);
}
void BM_WhirlFrame(benchmark::State& bench) { BM_WhirlFrame(bench, false); }
void BM_WhirlRevealFrame(benchmark::State& bench) { BM_WhirlFrame(bench, true); }
BENCHMARK(BM_WhirlFrame);
BENCHMARK(BM_WhirlRevealFrame);

void BM_SwirlFrame(benchmark::State& bench) {
  PolarBuffers b;
  b.texels = tools::PaintSwirlPicture(1).pixels;
  Mode13 pc;
  FlowState state;
  const TexelPlaces places = SwirlPlaces(b.polarMap.data());
  for (auto _ : bench) DrawSwirlFrame(pc.machine, b.texels.data(), places, state);
}
BENCHMARK(BM_SwirlFrame);

void BM_TunnelFrame(benchmark::State& bench) {
  PolarBuffers b;
  b.texels = tools::PaintTunnelPicture().pixels;
  Mode13 pc;
  FlowState state;
  const TexelPlaces places = TunnelPlaces(b.polarMap.data());
  for (auto _ : bench) DrawTunnelFrame(pc.machine, b.texels.data(), places, state);
}
BENCHMARK(BM_TunnelFrame);

// Two grids with waves running in them: a handful of drops, then steps.
struct Water {
  Water() {
    for (uint32_t n = 0; n < 8; ++n) StampDrop(a, DropPositions[n]);
    for (uint32_t n = 0; n < 60; ++n) Step();
  }
  void Step() {
    toggle ^= 1u;
    WaterStep(GridsForToggle(toggle, a, b));
  }
  // Odd addresses, as the arena may hand out.
  std::vector<uint8_t> bytesA = std::vector<uint8_t>(kWaterGridBytes + 1);
  std::vector<uint8_t> bytesB = std::vector<uint8_t>(kWaterGridBytes + 1);
  HeightGrid a{bytesA.data() + 1};
  HeightGrid b{bytesB.data() + 1};
  uint8_t toggle = 0;
};

void BM_WaterStep(benchmark::State& bench) {
  Water w;
  for (auto _ : bench) {
    w.Step();
    benchmark::DoNotOptimize(w.bytesA.data());
  }
}
BENCHMARK(BM_WaterStep);

void BM_WaterRefract(benchmark::State& bench) {
  Water w;
  const std::vector<uint8_t> target = tools::PaintEnvironmentTexture().pixels;  // any 64,000 bytes
  std::vector<uint8_t> output(kRenderTargetPixels);
  for (auto _ : bench) {
    Refract(w.a, target.data(), output.data());
    benchmark::DoNotOptimize(output.data());
  }
}
BENCHMARK(BM_WaterRefract);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
