// A small world for the scenes that animate by the timer: an emulated PC with
// an asset file holding only the items under test, the frame's arena and
// files, and a 1000 Hz timer interrupt that raises SyncFlag at chosen
// interrupts and calls TickHook at its end, as the player does.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "music/player.h"
#include "pc/pc.h"
#include "render3d/object_format.h"
#include "scenes/scene_context.h"
#include "scenes/scene_renderer.h"
#include "services/asset_items.h"
#include "services/memory_arena.h"
#include "services/service_state.h"

namespace velmora::testing {

// A palette whose colour i is (i/4, i/4, 63 - i/4) rotated by `shift`.
inline std::vector<uint8_t> RampPalette(uint8_t shift) {
  std::vector<uint8_t> p(768);
  for (uint32_t i = 0; i < 256; ++i) {
    const auto v = static_cast<uint8_t>(((i + shift) & 255u) / 4u);
    p[3 * i] = v;
    p[3 * i + 1] = static_cast<uint8_t>(63 - v);
    p[3 * i + 2] = static_cast<uint8_t>((v * 2u) & 63u);
  }
  return p;
}

// A 320x200 picture of `pixel(x, y)` as a RixImage item.
template <typename F>
std::vector<uint8_t> MakeRixPicture(const std::vector<uint8_t>& palette, F pixel) {
  std::vector<uint8_t> item(778 + 64000, 0);
  const char magic[4] = {'R', 'I', 'X', '3'};
  for (size_t i = 0; i < 4; ++i) item[i] = static_cast<uint8_t>(magic[i]);
  WriteU16(item.data() + 4, 320);
  WriteU16(item.data() + 6, 200);
  item[8] = 0xAF;
  std::copy(palette.begin(), palette.end(), item.begin() + 10);
  for (uint32_t y = 0; y < 200; ++y) {
    for (uint32_t x = 0; x < 320; ++x) item[778 + y * 320 + x] = static_cast<uint8_t>(pixel(x, y));
  }
  return item;
}

// A RawImage item: 63,999 pixels of `pixel(x, y)`, then the palette.
template <typename F>
std::vector<uint8_t> MakeRawPicture(const std::vector<uint8_t>& palette, F pixel) {
  std::vector<uint8_t> item;
  for (uint32_t k = 0; k < 63'999; ++k)
    item.push_back(static_cast<uint8_t>(pixel(k % 320, k / 320)));
  item.insert(item.end(), palette.begin(), palette.end());
  return item;
}

// An asset file of the full layout, zeros except the items placed in it.
class TempAssetFile {
 public:
  TempAssetFile() : bytes_(kAssetFileSize, 0) {
    static int serial = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("velmora_scene_assets_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
  }
  ~TempAssetFile() { std::filesystem::remove(path_); }
  TempAssetFile(const TempAssetFile&) = delete;
  TempAssetFile& operator=(const TempAssetFile&) = delete;

  void Place(std::string_view item, const std::vector<uint8_t>& data) {
    const AssetItem* at = FindAssetItem(item);
    std::copy(data.begin(), data.end(), bytes_.begin() + at->offset);
  }
  [[nodiscard]] std::string Write() const {
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes_.data()),
              static_cast<std::streamsize>(bytes_.size()));
    return path_.string();
  }

 private:
  std::vector<uint8_t> bytes_;
  std::filesystem::path path_;
};

// Every retrace's image, kept only as far as a test asks.
class ImageLog final : public pc::PcHost {
 public:
  struct Shown {
    pc::Ticks at;
    uint32_t crc;
    std::vector<uint8_t> pixels;  // kept when keepPixels
    std::array<uint8_t, 768> palette;
  };
  bool keepPixels = true;
  std::vector<Shown> shown;

  [[nodiscard]] bool WantsImages() const override { return true; }
  void Retrace(uint64_t, pc::Ticks at, const pc::ShownImage* image) override {
    if (image == nullptr) return;
    shown.push_back({at, pc::ShownImageCrc(*image),
                     keepPixels ? image->pixels : std::vector<uint8_t>{}, image->palette});
  }
};

class TickSceneHarness {
 public:
  // syncAt: the timer interrupts (counted from 1) at which SyncFlag is raised.
  TickSceneHarness(const std::string& assetPath, std::vector<uint32_t> syncAt)
      : machine_(Config(assetPath)), syncAt_(std::move(syncAt)) {
    std::sort(syncAt_.begin(), syncAt_.end());
    services = ServicesFor(machine_);
    machine_.SetHost(&images);
    machine_.SetTimerVector(CpuMode::Protected, {Interrupt, this});
    machine_.Out8(0x43, 0x36);  // channel 0, divisor 1193: about 1000 Hz
    machine_.Out8(0x40, 0xA9);
    machine_.Out8(0x40, 0x04);
  }

  pc::Pc& machine() { return machine_; }
  uint32_t interrupts() const { return interrupts_; }
  // The interrupt at which tick routine installations were first seen.
  uint32_t firstHookedInterrupt() const { return firstHooked_; }

  ServiceState services;
  PlayerState player;
  SceneContext context{machine_, services, player};
  ImageLog images;
  std::unique_ptr<SceneRenderer> renderer = std::make_unique<SceneRenderer>();

 private:
  static pc::PcConfig Config(const std::string& assetPath) {
    pc::PcConfig config;
    config.files["VELMORA.EXE"] = assetPath;
    config.timeLimit = 30ull * pc::kPitHz;  // a scene that never ends fails, not hangs
    return config;
  }
  static void Interrupt(void* context) {
    auto* self = static_cast<TickSceneHarness*>(context);
    self->machine_.Out8(0x20, 0x20);
    ++self->interrupts_;
    if (std::binary_search(self->syncAt_.begin(), self->syncAt_.end(), self->interrupts_)) {
      self->player.SyncFlag = 1;
    }
    if (self->player.TickHook != NoOpTick && self->firstHooked_ == 0) {
      self->firstHooked_ = self->interrupts_;
    }
    self->player.TickHook(self->player.TickHookContext);
  }

  pc::Pc machine_;
  std::vector<uint32_t> syncAt_;
  uint32_t interrupts_ = 0;
  uint32_t firstHooked_ = 0;
};

// Interrupts first, every `spacing`, `count` of them.
inline std::vector<uint32_t> EventSchedule(uint32_t first, uint32_t spacing, uint32_t count) {
  std::vector<uint32_t> at;
  for (uint32_t i = 0; i < count; ++i) at.push_back(first + i * spacing);
  return at;
}

}  // namespace velmora::testing
