// What a scene's copy of its 320x200 picture to the screen costs: a mode 13h
// write of 64,000 bytes through chain-4 with every plane enabled, under each
// instruction-set cap this CPU has a target for; and the unchained write of
// one plane, which is a plain copy whatever the cap.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/simd_choice.h"
#include "pc/vga.h"

namespace {

constexpr uint32_t kPicture = 320 * 200;

std::vector<uint8_t> Picture() {
  std::vector<uint8_t> bytes(kPicture);
  uint32_t x = 1;
  for (auto& b : bytes) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  return bytes;
}

void Write(benchmark::State& bench, pc::Vga& vga, pc::SimdCap cap) {
  pc::SetSimdCap(cap);
  bench.SetLabel(pc::SimdTargetName());
  const std::vector<uint8_t> picture = Picture();
  for (auto _ : bench) {
    pc::VgaScreenWrite(vga, 0, picture.data(), kPicture);
    benchmark::DoNotOptimize(vga.planes[3].data());
    benchmark::ClobberMemory();
  }
  bench.SetBytesProcessed(bench.iterations() * int64_t{kPicture});
}

void Mode13h(benchmark::State& bench, pc::SimdCap cap) {
  pc::Vga vga;
  pc::VgaSetMode(vga, 0x13);
  Write(bench, vga, cap);
}

void UnchainedPlane(benchmark::State& bench) {
  pc::Vga vga;
  pc::VgaSetMode(vga, 0x13);
  vga.seq[4] = 0x06;  // chain-4 off
  vga.seq[2] = 0x01;  // one plane
  Write(bench, vga, pc::SimdCap::kBest);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  for (const pc::SimdCap cap : pc::DistinctSimdCaps()) {
    benchmark::RegisterBenchmark(
        ("BM_ScreenWriteMode13h/" + std::string(pc::SimdCapName(cap))).c_str(),
        [cap](benchmark::State& bench) { Mode13h(bench, cap); });
  }
  benchmark::RegisterBenchmark("BM_ScreenWriteUnchainedPlane", UnchainedPlane);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
