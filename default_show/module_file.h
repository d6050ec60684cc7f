// The tracker module's file layout for any number of channels: a 20-byte
// title, 31 sample headers, song length, restart position, a 128-entry order
// list, a 4-byte signature, the patterns (64 rows of one 4-byte cell per
// channel) and the samples. The writer stores what it is given, also what a
// player must refuse (a header that promises more than follows, a sample
// number above 31): the default show's encoder checks its song first, while
// tests and fuzz seeds make such files on purpose.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::tools {

inline constexpr size_t kModuleSamples = 31;
inline constexpr size_t kModuleOrderEntries = 128;

struct Cell {
  uint8_t sample = 0;   // 0 none, 1..31 (the layout holds up to 255)
  uint16_t period = 0;  // 0 no note; 12 bits
  uint8_t effect = 0;   // 0..15
  uint8_t param = 0;
  bool operator==(const Cell&) const = default;
};

struct ModuleSampleHeader {
  std::string name;  // up to 22 characters
  uint16_t lengthWords = 0;
  uint8_t finetune = 0;
  uint8_t volume = 0;
  uint16_t loopStartWords = 0;
  uint16_t loopLengthWords = 1;  // one word is the usual "no loop"
};

struct ModuleFile {
  std::string title;  // up to 20 characters
  std::array<ModuleSampleHeader, kModuleSamples> samples{};
  uint8_t songLength = 1;
  uint8_t restart = 0;
  std::array<uint8_t, kModuleOrderEntries> order{};
  std::string signature = "M.K.";   // 4 characters
  std::vector<uint8_t> patterns;    // as stored, cells made by StoreCell
  std::vector<uint8_t> sampleData;  // every sample's bytes, one after another
};

// The four stored bytes of a cell; the period's top 4 bits and the effect's
// are dropped.
void StoreCell(uint8_t* at, const Cell& cell);

std::vector<uint8_t> WriteModuleFile(const ModuleFile& module);

}  // namespace velmora::tools
