// A small emulated PC for running scenes: an asset file, the arena and file
// state, the player's SyncFlag raised by a 1000 Hz timer interrupt on a
// schedule, and the images shown at each retrace.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "music/player.h"
#include "pc/pc.h"
#include "png/png_writer.h"
#include "scenes/scene_context.h"
#include "services/asset_items.h"
#include "services/pictures.h"
#include "services/service_state.h"

namespace velmora::testing {

// Per screen pixel (x, y) the angle u and radius v about (160, 100), by the
// map's rule: u = 128 atan2(-dx, -dy) / pi, v = 256 d / (d + 100), both rounded.
inline std::vector<uint8_t> RulePolarMap() {
  std::vector<uint8_t> map(128'000);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const double dx = x - 160;
      const double dy = y - 100;
      const double d = std::sqrt(dx * dx + dy * dy);
      const long u =
          (dx == 0 && dy == 0) ? 128 : std::lround(128.0 * std::atan2(-dx, -dy) / std::numbers::pi);
      const long v = std::lround(256.0 * d / (d + 100.0));
      const auto i = static_cast<size_t>(y * 320 + x);
      map[2 * i] = static_cast<uint8_t>(static_cast<unsigned long>(u) & 0xFFu);
      map[2 * i + 1] = static_cast<uint8_t>(v);
    }
  }
  return map;
}

// A value that differs for nearby (a, b, salt): a wrong row or column shows.
inline uint8_t Scramble(uint32_t a, uint32_t b, uint32_t salt) {
  uint32_t h = a * 0x9E3779B1u ^ (b + salt * 0x85EBCA77u) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x27D4EB2Fu;
  h ^= h >> 13;
  return static_cast<uint8_t>(h);
}

// Texel (row, column) of the test picture of an asset item.
inline uint8_t TestTexel(uint32_t salt, uint32_t row, uint32_t column) {
  return Scramble(row, column, salt);
}

// Component i of the test palette of an asset item: 6-bit values.
inline uint8_t TestPaletteByte(uint32_t salt, uint32_t i) {
  return static_cast<uint8_t>((i * 7 + salt * 13) % 64);
}

// An asset file of the full layout whose items the scene tests know: scrambled
// pictures, flat height maps, the polar map by its rule.
class TestAssetFile {
 public:
  TestAssetFile() : bytes_(kAssetFileSize, 0) {
    for (uint32_t n = 0; n < kAssetItems.size(); ++n) {
      const AssetItem& item = kAssetItems[n];
      if (item.kind == AssetKind::RixImage) FillRix(item, n);
      if (item.kind == AssetKind::RawImage) FillRaw(item, n);
    }
    const std::vector<uint8_t> map = RulePolarMap();
    std::copy(map.begin(), map.end(), bytes_.begin() + Item("polar_map").offset);
  }

  static const AssetItem& Item(std::string_view name) { return *FindAssetItem(name); }
  static uint32_t Salt(std::string_view name) {
    return static_cast<uint32_t>(&Item(name) - kAssetItems.data());
  }

  uint8_t* At(uint32_t offset) { return bytes_.data() + offset; }
  // The RawImage height map `name` set to `height` everywhere.
  void FillHeight(std::string_view name, uint8_t height) {
    std::fill_n(bytes_.begin() + Item(name).offset, kRawPixelsStored, height);
  }

  // Writes the file under a name of this process and returns its path.
  [[nodiscard]] std::string Write(const std::string& stem) const {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(::getpid()) + ".exe");
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes_.data()),
              static_cast<std::streamsize>(bytes_.size()));
    return path.string();
  }

 private:
  void FillRix(const AssetItem& item, uint32_t salt) {
    uint8_t* p = At(item.offset);
    std::copy(kRixMagic.begin(), kRixMagic.end(), p);
    p[4] = static_cast<uint8_t>(item.width);
    p[5] = static_cast<uint8_t>(item.width >> 8);
    p[6] = static_cast<uint8_t>(item.height);
    p[7] = static_cast<uint8_t>(item.height >> 8);
    p[8] = kRixPaletteType;
    p[9] = kRixStoragePlain;
    for (uint32_t i = 0; i < kPaletteBytes; ++i) p[kRixHeaderBytes + i] = TestPaletteByte(salt, i);
    uint8_t* pixels = p + kRixPixelsStart;
    for (uint32_t row = 0; row < item.height; ++row) {
      for (uint32_t column = 0; column < item.width; ++column) {
        pixels[row * item.width + column] = TestTexel(salt, row, column);
      }
    }
  }

  void FillRaw(const AssetItem& item, uint32_t salt) {
    uint8_t* p = At(item.offset);
    for (uint32_t i = 0; i < kRawPixelsStored; ++i) p[i] = static_cast<uint8_t>(i % 64);
    for (uint32_t i = 0; i < kPaletteBytes; ++i) p[kRawPixelsStored + i] = TestPaletteByte(salt, i);
  }

  std::vector<uint8_t> bytes_;
};

// A written asset file that is removed again when the test is done.
class WrittenAssetFile {
 public:
  WrittenAssetFile(const TestAssetFile& file, const std::string& stem) : path(file.Write(stem)) {}
  ~WrittenAssetFile() { std::filesystem::remove(path); }
  WrittenAssetFile(const WrittenAssetFile&) = delete;
  WrittenAssetFile& operator=(const WrittenAssetFile&) = delete;
  const std::string path;
};

// Keeps what the monitor showed: the latest image and, on request, every
// image as a PNG.
class ShownFrames : public pc::PcHost {
 public:
  [[nodiscard]] bool WantsImages() const override { return true; }
  void Retrace(uint64_t frame, pc::Ticks at, const pc::ShownImage* image) override {
    last = *image;
    ++count;
    lastAt = at;
    if (onRetrace) onRetrace(frame, *image);
    if (!pngDir.empty()) {
      char name[48];
      std::snprintf(name, sizeof name, "/%s_%06llu.png", pngStem.c_str(),
                    static_cast<unsigned long long>(frame));
      pngio::WriteIndexedPng(pngDir + name, image->width, image->height, image->pixels,
                             image->palette, pngio::Compression::Fast);
    }
  }
  pc::ShownImage last;
  uint64_t count = 0;
  pc::Ticks lastAt = 0;
  std::function<void(uint64_t, const pc::ShownImage&)> onRetrace;
  std::string pngDir;  // empty: no PNGs
  std::string pngStem = "frame";
};

// A PC with the scene's world around it. SyncFlag is raised by the timer
// interrupt at the milliseconds given to RaiseSyncAt.
class SceneRig {
 public:
  explicit SceneRig(const std::string& assetPath)
      : machine(Config(assetPath)), services(ServicesFor(machine)) {
    machine.SetHost(&shown);
  }

  // Millisecond ticks from now on; SyncFlag := 1 at each listed tick.
  void RaiseSyncAt(std::vector<uint32_t> atMilliseconds) {
    schedule = std::move(atMilliseconds);
    machine.SetTimerVector(CpuMode::Protected, {Tick, this});
    machine.Out8(0x43, 0x36);
    machine.Out8(0x40, 0xA9);  // 1193: about 1000 Hz
    machine.Out8(0x40, 0x04);
  }

  pc::Pc machine;
  ServiceState services;
  PlayerState player;
  SceneContext context{machine, services, player};
  ShownFrames shown;
  std::vector<uint32_t> schedule;
  uint32_t milliseconds = 0;
  std::vector<pc::Ticks> raisedAt;

 private:
  static pc::PcConfig Config(const std::string& assetPath) {
    pc::PcConfig config;
    config.files["VELMORA.EXE"] = assetPath;
    return config;
  }

  static void Tick(void* context) {
    auto* rig = static_cast<SceneRig*>(context);
    ++rig->milliseconds;
    for (const uint32_t at : rig->schedule) {
      if (at == rig->milliseconds) {
        rig->player.SyncFlag = 1;
        rig->raisedAt.push_back(rig->machine.Now());
      }
    }
    rig->machine.Out8(0x20, 0x20);
  }
};

// Where to write PNGs of scene frames: the directory in VELMORA_SCENE_FRAMES, or none.
inline std::string SceneFramesDir() {
  const char* dir = std::getenv("VELMORA_SCENE_FRAMES");
  if (dir == nullptr || *dir == '\0') return {};
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace velmora::testing
