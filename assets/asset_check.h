// Validation of any asset file against the layout of its items.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "services/asset_items.h"

namespace velmora::tools {

struct AssetProblem {
  std::string item;  // item name, or "file"
  uint32_t offset;   // absolute offset in the file where the problem lies
  std::string message;
};

// Every problem found, in file order; empty when the file fits the layout.
std::vector<AssetProblem> CheckAssetFile(std::span<const uint8_t> file);

// The problems of one item (the file must hold the whole item).
std::vector<AssetProblem> CheckAssetItem(std::span<const uint8_t> file, const AssetItem& item);

// "FILE: item NAME at offset N (0xHEX): message", or "FILE: offset N (0xHEX): message"
// for the file as a whole.
std::string FormatProblem(const std::string& fileName, const AssetProblem& problem);

// Number of cells with effect 7 in the patterns the song plays.
int CountSyncCells(std::span<const uint8_t> module);

}  // namespace velmora::tools
