// What each retrace costs when the picture is recorded: the VGA's planes,
// DAC and registers turned into an image, and the image's CRC for the frame log.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "pc/vga.h"
#include "pc/vga_font.h"
#include "pc/vga_presenter.h"

namespace pc {
namespace {

void FillPlanes(Vga& vga) {
  uint32_t x = 1;
  for (auto& plane : vga.planes) {
    for (auto& b : plane) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  }
}

Vga Mode13h() {
  Vga vga;
  VgaSetMode(vga, 0x13);
  FillPlanes(vga);
  return vga;
}

// The relief's mode: mode 13h unchained, byte addressing, 400 rows.
Vga Unchained320x400() {
  Vga vga = Mode13h();
  vga.seq[4] = 0x06;
  vga.crtc[0x14] = 0x00;
  vga.crtc[0x17] = 0xE3;
  vga.crtc[0x09] = 0x00;
  return vga;
}

Vga TextMode() {
  Vga vga;
  VgaSetMode(vga, 0x03);
  for (uint32_t i = 0; i < 2000; ++i) VgaTeletype(vga, static_cast<uint8_t>(' ' + i % 95));
  return vga;
}

void Present(benchmark::State& bench, const Vga& vga) {
  const VgaFont font = LoadVgaFont();
  ShownImage image;
  for (auto _ : bench) {
    PresentVga(vga, font, image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(image.pixels.size()));
}

void Crc(benchmark::State& bench, const Vga& vga) {
  const VgaFont font = LoadVgaFont();
  ShownImage image;
  PresentVga(vga, font, image);
  for (auto _ : bench) benchmark::DoNotOptimize(ShownImageCrc(image));
  bench.SetItemsProcessed(bench.iterations() * static_cast<int64_t>(image.pixels.size()));
}

void BM_PresentMode13h(benchmark::State& bench) { Present(bench, Mode13h()); }
void BM_PresentUnchained320x400(benchmark::State& bench) { Present(bench, Unchained320x400()); }
void BM_PresentText(benchmark::State& bench) { Present(bench, TextMode()); }
void BM_CrcMode13h(benchmark::State& bench) { Crc(bench, Mode13h()); }
void BM_CrcUnchained320x400(benchmark::State& bench) { Crc(bench, Unchained320x400()); }

BENCHMARK(BM_PresentMode13h);
BENCHMARK(BM_PresentUnchained320x400);
BENCHMARK(BM_PresentText);
BENCHMARK(BM_CrcMode13h);
BENCHMARK(BM_CrcUnchained320x400);

}  // namespace
}  // namespace pc

BENCHMARK_MAIN();
