// RenderObject on the two default objects as their scenes draw them: the
// 1,024-face object environment-mapped, the 860-face object flat-shaded.
// Angles move on every call, so the timing covers every side of the object.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "default_show/meshes.h"
#include "render3d/face_order.h"
#include "render3d/renderer.h"

namespace velmora {
namespace {

std::vector<uint8_t> Texture() {
  std::vector<uint8_t> item(kTextureAssetSize);
  for (std::size_t i = 0; i < 65536; ++i)
    item[kTexelDataOffset + i] = static_cast<uint8_t>(i ^ (i >> 8));
  return item;
}

struct Setup {
  std::vector<uint8_t> object;
  std::vector<uint8_t> frame = std::vector<uint8_t>(kFrameSize, 0);
  std::vector<uint8_t> texture = Texture();
  std::unique_ptr<RendererState> state = std::make_unique<RendererState>();
  RenderParams params;
};

// The 1,024-face object environment-mapped, as its scene draws it.
void SetUpEnvMapObject(Setup& s) {
  s.object = tools::EncodeObject(tools::MappedObjectMesh());
  SetObjectDistance(s.object, 5800);
  SetObjectShading(s.object, static_cast<int16_t>(ShadingMode::EnvMap));
  s.params.target = s.frame.data();
  s.params.envTexture = s.texture.data();
}

int16_t Angle(int64_t i, int rate) { return static_cast<int16_t>((i * rate) & 1023); }

void BM_RenderObject_EnvMap_1024Faces(benchmark::State& bench) {
  Setup s;
  SetUpEnvMapObject(s);
  int64_t i = 0;
  for (auto _ : bench) {
    s.params.objectAngles = {Angle(i, 4), Angle(i, 3), Angle(i, 5)};
    RenderObject(*s.state, s.params, s.object);
    benchmark::DoNotOptimize(s.frame.data());
    ++i;
  }
  bench.SetItemsProcessed(bench.iterations() * 1024);  // faces
}
BENCHMARK(BM_RenderObject_EnvMap_1024Faces);

void BM_RenderObject_Flat_860Faces(benchmark::State& bench) {
  Setup s;
  s.object = tools::EncodeObject(tools::PulseObjectMesh());
  SetObjectShading(s.object, static_cast<int16_t>(ShadingMode::Flat));
  s.params.target = s.frame.data();
  int64_t i = 0;
  for (auto _ : bench) {
    // The pulse: the distance swings 1,400..2,799 while object and light turn apart.
    SetObjectDistance(s.object, static_cast<int16_t>(1400 + (i * 37) % 1400));
    s.params.objectAngles = {256, Angle(i, 2), 0};
    s.params.lightAngles = {768, Angle(-i, 2), 0};
    RenderObject(*s.state, s.params, s.object);
    benchmark::DoNotOptimize(s.frame.data());
    ++i;
  }
  bench.SetItemsProcessed(bench.iterations() * 860);
}
BENCHMARK(BM_RenderObject_Flat_860Faces);

// The depth keys of the 1,024-face object over 256 turns, as SortFaces builds
// them before it sorts: read back through the order the sort left.
std::vector<std::vector<int16_t>> ShowKeys() {
  Setup s;
  SetUpEnvMapObject(s);
  std::vector<std::vector<int16_t>> frames;
  for (int64_t i = 0; i < 256; ++i) {
    s.params.objectAngles = {Angle(i, 4), Angle(i, 3), Angle(i, 5)};
    RenderObject(*s.state, s.params, s.object);
    std::vector<int16_t> keys(1024);
    for (std::size_t k = 0; k < keys.size(); ++k) {
      keys[s.state->FaceOrder[k] / kFaceRecordSize] = s.state->DepthKeys[k];
    }
    frames.push_back(std::move(keys));
  }
  return frames;
}

void BM_SortKeys_1024Faces(benchmark::State& bench) {
  const auto frames = ShowKeys();
  std::vector<int16_t> keys(1024);
  std::vector<uint16_t> order(1024);
  std::size_t f = 0;
  for (auto _ : bench) {
    keys = frames[f++ % frames.size()];
    for (std::size_t k = 0; k < order.size(); ++k)
      order[k] = static_cast<uint16_t>(kFaceRecordSize * k);
    SortKeys(keys, order);
    benchmark::DoNotOptimize(order.data());
  }
  bench.SetItemsProcessed(bench.iterations() * 1024);
}
BENCHMARK(BM_SortKeys_1024Faces);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
