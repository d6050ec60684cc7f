// The one check of an asset file against the demo's layout. The module is
// judged by the player's own check and the objects by the renderer's; the
// rest is what the layout promises of each item. velmora refuses what stops
// the show before its questions; velmora-assets check lists every problem;
// pack tells the first against the file it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "services/asset_items.h"

namespace velmora {

struct AssetProblem {
  std::string item;  // item name, or "file"
  uint32_t offset;   // absolute offset in the file where the problem lies
  std::string message;
  // The demo cannot run on it: the player cannot play the module, the
  // renderer cannot draw an object, or the file ends early. Anything else
  // still shows (a picture's header is never read; the DAC keeps a palette
  // value's low six bits).
  bool stopsShow = false;
};

enum class CheckScope {
  WholeLayout,       // every problem, each item's first few
  WhatStopsTheShow,  // only the problems that stop the show
};

// The problems found, item by item in file order; empty when the file fits.
[[nodiscard]] std::vector<AssetProblem> CheckAssetFile(std::span<const uint8_t> file,
                                                       CheckScope scope = CheckScope::WholeLayout);
// The same for a file of `fileSize` bytes of which `file` holds the first,
// at least all that the layout reads: a long file need not be read through.
[[nodiscard]] std::vector<AssetProblem> CheckAssetFile(std::span<const uint8_t> file,
                                                       uint64_t fileSize, CheckScope scope);

// The problems of one item (the file must hold the whole item).
[[nodiscard]] std::vector<AssetProblem> CheckAssetItem(std::span<const uint8_t> file,
                                                       const AssetItem& item,
                                                       CheckScope scope = CheckScope::WholeLayout);

// "FILE: item NAME at offset N (0xHEX): message", or "FILE: offset N (0xHEX): message"
// for the file as a whole.
[[nodiscard]] std::string FormatProblem(const std::string& fileName, const AssetProblem& problem);

// The bytes of the asset file at `path`, at most `limit` of them (kAssetFileSize
// is all that the layout reads). Throws
// std::runtime_error with one line "PATH: problem" when it is missing, a
// directory, not a regular file (a pipe would block the open) or unreadable.
[[nodiscard]] std::vector<uint8_t> ReadAssetFile(const std::string& path, size_t limit = SIZE_MAX);

// velmora's check before the show: empty when the demo can run on the file
// at `path`, else one line "PATH: problem" or "PATH: offset N: problem" for
// the first thing that stops the show.
[[nodiscard]] std::string CheckAssetFileForShow(const std::string& path);

// Number of cells with the sync effect in the patterns the song plays.
[[nodiscard]] int CountSyncCells(std::span<const uint8_t> module);

}  // namespace velmora
