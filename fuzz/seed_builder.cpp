// velmora-fuzz-seeds DIR: writes the seed corpus of every fuzz target into
// DIR/<target>/, from the default asset file's items and from small modules
// made here. Deterministic: the same files on every run.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "default_show/asset_builder.h"
#include "default_show/module_file.h"
#include "demo/demo_settings.h"
#include "music/module_check.h"
#include "services/asset_items.h"
#include "services/pictures.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Values that a FuzzedDataProvider hands out from the end of its input, in the
// order it consumes them; Append puts them behind the front bytes.
class ProviderTail {
 public:
  // A value of `bytes` bytes, as ConsumeIntegralInRange(min, ...) reads it back.
  ProviderTail& Value(int64_t value, int64_t min, int bytes) {
    const auto raw = static_cast<uint64_t>(value - min);
    for (int i = bytes - 1; i >= 0; --i) tail_.push_back(static_cast<uint8_t>(raw >> (8 * i)));
    return *this;
  }
  ProviderTail& U8(uint8_t v) { return Value(v, 0, 1); }
  ProviderTail& I16(int16_t v) { return Value(v, -32768, 2); }
  Bytes Append(Bytes front) const {
    front.insert(front.end(), tail_.rbegin(), tail_.rend());
    return front;
  }

 private:
  Bytes tail_;
};

class SeedWriter {
 public:
  explicit SeedWriter(fs::path root) : root_(std::move(root)) {}
  void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
    const fs::path dir = root_ / target;
    fs::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    ++count_;
  }
  int count() const { return count_; }

 private:
  fs::path root_;
  int count_ = 0;
};

std::span<const uint8_t> ItemBytes(const Bytes& file, const velmora::AssetItem& item) {
  return std::span<const uint8_t>(file).subspan(item.offset, item.size);
}

// asset_file: item index, flags, 24-bit offset in the item, then the patch.
Bytes AssetPatch(size_t item, uint8_t flags, uint32_t at, std::span<const uint8_t> patch) {
  Bytes seed{static_cast<uint8_t>(item), flags, static_cast<uint8_t>(at),
             static_cast<uint8_t>(at >> 8), static_cast<uint8_t>(at >> 16)};
  seed.insert(seed.end(), patch.begin(), patch.end());
  return seed;
}

void AssetFileSeeds(SeedWriter& out, const Bytes& file) {
  for (size_t i = 0; i < velmora::kAssetItems.size(); ++i) {
    const velmora::AssetItem& item = velmora::kAssetItems[i];
    const auto bytes = ItemBytes(file, item);
    const std::string name(item.name);
    // The start of each item: headers, palettes, face records, the module's sample table.
    out.Write("asset_file", name + "_start",
              AssetPatch(i, 0, 0, bytes.first(std::min<size_t>(bytes.size(), 1200))));
    if (item.kind == velmora::AssetKind::RawImage) {
      out.Write("asset_file", name + "_palette",
                AssetPatch(i, 0, velmora::kRawPixelsStored - 4,
                           bytes.subspan(velmora::kRawPixelsStored - 4, 200)));
    }
  }
  const Bytes nothing;
  out.Write("asset_file", "truncated_in_whirl", AssetPatch(16, 1, 100, nothing));
  out.Write("asset_file", "whole_file",
            AssetPatch(0, 2, 950, ItemBytes(file, velmora::AssetNamed("module")).subspan(950, 4)));
}

// The default module cut down to its first `patterns` patterns and the first
// `sampleWords` words of every sample, loops kept inside: real cells and
// real sample headers in a few kilobytes.
Bytes SmallDefaultModule(const Bytes& file, uint8_t patterns, uint16_t sampleWords) {
  const auto module = ItemBytes(file, velmora::AssetNamed("module"));
  const velmora::ModuleLayout layout =
      velmora::LayoutOf(module.first<velmora::kModuleHeaderSize>(), velmora::kDemoChannels);
  Bytes small(module.begin(), module.begin() + velmora::kModuleHeaderSize);
  small[velmora::kSongLengthOffset] = patterns;
  small[velmora::kRestartOffset] = 0;
  for (uint32_t p = 0; p < velmora::kOrderEntries; ++p) {
    small[velmora::kOrderListOffset + p] = p < patterns ? static_cast<uint8_t>(p) : 0;
  }
  const size_t patternBytes = size_t{layout.patternBytes} / layout.patternCount;
  small.insert(small.end(), module.begin() + velmora::kModuleHeaderSize,
               module.begin() + static_cast<std::ptrdiff_t>(velmora::kModuleHeaderSize +
                                                            patterns * patternBytes));
  size_t sampleAt = velmora::kModuleHeaderSize + layout.patternBytes;
  for (size_t i = 0; i < velmora::kSampleCount; ++i) {
    uint8_t* h = small.data() + velmora::SampleHeaderOffset(i);
    const uint16_t words = velmora::ReadBe16(small, velmora::SampleHeaderOffset(i) + 22);
    const uint16_t kept = std::min(words, sampleWords);
    const auto be = [](uint8_t* at, uint16_t v) {
      at[0] = static_cast<uint8_t>(v >> 8);
      at[1] = static_cast<uint8_t>(v);
    };
    be(h + 22, kept);
    be(h + 26, 0);
    be(h + 28, kept > 4 ? static_cast<uint16_t>(kept / 2) : 1);
    small.insert(small.end(), module.begin() + static_cast<std::ptrdiff_t>(sampleAt),
                 module.begin() + static_cast<std::ptrdiff_t>(sampleAt + 2u * kept));
    sampleAt += 2u * words;
  }
  return small;
}

// Short samples and cells that reach the bounds the row engine clamps.
Bytes EdgeModule(uint16_t channels, const char* signature) {
  velmora::tools::ModuleFile m;
  m.title = "velmora test";
  m.signature = signature;
  m.songLength = 3;
  m.order[1] = 1;
  for (auto& header : m.samples) header.loopLengthWords = 0;  // no sample, no loop
  for (size_t s = 0; s < 4; ++s) {
    for (size_t i = 0; i < 64; ++i) m.sampleData.push_back(static_cast<uint8_t>(i * (s + 3)));
    m.samples[s] = {"", 32, static_cast<uint8_t>(s * 5), 64, 4, 20};
  }
  const size_t patternBytes = size_t{64} * channels * 4;
  m.patterns.resize(2 * patternBytes);
  const auto put = [&](size_t pattern, size_t row, size_t channel, velmora::tools::Cell cell) {
    velmora::tools::StoreCell(&m.patterns[pattern * patternBytes + (row * channels + channel) * 4],
                              cell);
  };
  const uint16_t c = static_cast<uint16_t>(channels - 1u);
  put(0, 0, 0, {1, 428, 0xF, 3});                 // speed 3
  put(0, 1, 0, {2, 856, 0x3, 0x10});              // portamento
  put(0, 2, 1 % channels, {3, 4095, 0x4, 0x3F});  // a period above the table, vibrato
  put(0, 3, c, {40, 300, 0xA, 0x0F});             // a sample number above 31, volume slide
  put(0, 4, 0, {4, 113, 0xE, 0x93});              // retrigger
  put(0, 5, c, {1, 1712, 0x9, 0xFF});             // sample offset past the end
  put(0, 6, 0, {0, 0, 0x7, 0});                   // sync
  put(0, 7, 0, {0, 0, 0xD, 0x99});                // break to a row above 63
  put(1, 0, 0, {1, 200, 0x1, 0xFF});              // slide up past the table
  put(1, 1, 0, {1, 3000, 0x2, 0xFF});             // slide down past the table
  put(1, 2, 0, {1, 0, 0xC, 0xFF});                // volume above 64
  put(1, 3, 0, {1, 0, 0xE, 0x61});                // loop
  put(1, 4, 0, {1, 0, 0xB, 0x7F});                // jump past the song
  return velmora::tools::WriteModuleFile(m);
}

void ModuleSeeds(SeedWriter& out, const Bytes& file) {
  // module_player: byte 0 is music on (bit 0) and the master volume (bits 1-7).
  const uint8_t musicOn = 45 << 1 | 1;
  const Bytes small = SmallDefaultModule(file, 2, 64);
  Bytes seed{musicOn};
  seed.insert(seed.end(), small.begin(), small.end());
  out.Write("module_player", "default_cut", seed);
  seed[0] = 45 << 1;
  out.Write("module_player", "default_cut_music_off", seed);
  const Bytes edge = EdgeModule(14, "14CH");
  seed = {musicOn};
  seed.insert(seed.end(), edge.begin(), edge.end());
  out.Write("module_player", "edge_cells", seed);

  // mod_channels: byte 0's top bit names the channels (low five bits + 1) instead of the signature.
  const struct {
    const char* name;
    uint16_t channels;
    const char* signature;
    uint8_t option;
  } kinds[] = {{"mk", 4, "M.K.", 0},
               {"six", 6, "6CHN", 0},
               {"fourteen", 14, "14CH", 0},
               {"thirty_two", 32, "32CH", 0},
               {"unknown", 5, "ABCD", 0x80 | 4}};
  for (const auto& k : kinds) {
    const Bytes module = EdgeModule(k.channels, k.signature);
    seed = {k.option};
    seed.insert(seed.end(), module.begin(), module.end());
    out.Write("mod_channels", k.name, seed);
  }
  seed = {0};
  seed.insert(seed.end(), small.begin(), small.end());
  out.Write("mod_channels", "default_cut", seed);
}

void RenderObjectSeeds(SeedWriter& out, const Bytes& file) {
  // Raw blocks: the two default objects, drawn in every mode from a few angles.
  const int16_t distances[] = {1518, 997};
  for (size_t o = 0; o < 2; ++o) {
    const velmora::AssetItem& item = velmora::kAssetItems[1 + o];
    const auto bytes = ItemBytes(file, item);
    for (int16_t shading = 0; shading <= 4; ++shading) {
      ProviderTail tail;
      tail.U8(1);  // the block as it is
      for (int16_t a : {int16_t(256), int16_t(100), int16_t(60)}) tail.I16(a);  // objectAngles
      for (int16_t a : {int16_t(0), int16_t(30), int16_t(0)}) tail.I16(a);      // lightAngles
      for (int k = 0; k < 3; ++k) tail.I16(0);                                  // pivot
      for (int k = 0; k < 3; ++k) tail.I16(0);                                  // offset
      for (int16_t v : {int16_t(0), int16_t(0), int16_t(4096)}) tail.I16(v);    // lightVector
      tail.I16(static_cast<int16_t>(distances[o] * 4)).I16(shading).U8(0x0F);   // all slots
      out.Write("render_object", std::string(item.name) + "_shading" + std::to_string(shading),
                tail.Append(Bytes(bytes.begin(), bytes.end())));
    }
  }
  // Built objects: a small tetrahedron-like block from the references the builder draws.
  ProviderTail tail;
  tail.U8(0);
  for (int16_t a : {int16_t(10), int16_t(20), int16_t(30), int16_t(0), int16_t(0), int16_t(0),
                    int16_t(0), int16_t(0), int16_t(0), int16_t(0), int16_t(0), int16_t(3000),
                    int16_t(0), int16_t(0), int16_t(4096)}) {
    tail.I16(a);
  }
  tail.I16(3000).I16(4).U8(0x0F);
  tail.Value(4, 1, 2).Value(4, 1, 2).Value(0, 0, 1);  // 4 faces, 4 vertices, Flat
  const Bytes vertices{0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFC, 0x00, 0x04, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04};
  for (int f = 0; f < 4; ++f) {
    for (int k = 0; k < 7; ++k) tail.Value(static_cast<int64_t>(((f + k) % 4) << 4 | 1), 0, 2);
    tail.U8(static_cast<uint8_t>(16 * f));
  }
  out.Write("render_object", "built_small", tail.Append(vertices));
}

void FillerSeeds(SeedWriter& out) {
  struct Triangle {
    const char* name;
    int16_t corners[6];
  };
  const Triangle triangles[] = {
      {"left_half", {0, 0, 10, 10, 0, 20}},
      {"flat_top", {10, 10, 10, 20, 20, 10}},
      {"above_frame", {100, -50, 200, 120, 40, 60}},
      {"below_frame", {10, 150, 300, 260, 40, 199}},
      {"wide", {-20, 5, 400, 6, 100, 90}},
      {"one_row", {5, 5, 6, 5, 5, 6}},
      {"far_corners", {-32768, -32768, 32767, 100, 0, 32767}},
  };
  for (const Triangle& t : triangles) {
    for (uint8_t filler = 0; filler < 3; ++filler) {
      ProviderTail tail;
      tail.U8(static_cast<uint8_t>(filler << 1));
      for (int16_t v : t.corners) tail.I16(v);
      if (filler == 0) tail.U8(7);
      if (filler == 1) tail.U8(10).U8(30).U8(10);
      if (filler == 2) {
        for (int16_t v :
             {int16_t(0), int16_t(0), int16_t(250), int16_t(5), int16_t(-10), int16_t(300)})
          tail.I16(v);
      }
      out.Write("fillers", std::string(t.name) + "_" + std::to_string(filler), tail.Append({}));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-fuzz-seeds DIR\n");
    return 2;
  }
  const Bytes file = velmora::tools::BuildDefaultAssetFile();
  SeedWriter out(argv[1]);
  AssetFileSeeds(out, file);
  ModuleSeeds(out, file);
  RenderObjectSeeds(out, file);
  FillerSeeds(out);
  std::printf("velmora-fuzz-seeds: %d seeds in %s\n", out.count(), argv[1]);
  return 0;
}
