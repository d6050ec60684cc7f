// The module as the loader leaves it for the replay: song, order list,
// where the pattern data lies, and the sample table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

inline constexpr size_t kSampleCount = 31;
inline constexpr size_t kOrderEntries = 128;
inline constexpr size_t kModuleHeaderSize = 1084;
inline constexpr uint32_t kPatternRows = 64;
inline constexpr uint32_t kCellBytes = 4;

struct SampleEntry {
  uint32_t dramStart = 0;   // card address of the first byte
  uint16_t length = 0;      // bytes
  uint8_t volume = 0;       // default volume as stored
  uint8_t finetune = 0;     // as stored
  uint16_t loopStart = 0;   // bytes
  uint16_t loopLength = 0;  // bytes, cut to end at the sample's end; 2 or less: no loop
};

// Why a module cannot be played: where in the module (bytes from its first
// byte) and what is wrong there.
struct ModuleProblem {
  uint32_t offset = 0;
  std::string what;
};

struct ModuleState {
  uint8_t SongLength = 0;
  uint8_t RestartPosition = 0;
  std::array<uint8_t, kOrderEntries> OrderList{};
  uint32_t PatternData = 0;   // linear address of the pattern block
  uint32_t patternBytes = 0;  // its size; 0 while nothing is loaded
  std::array<SampleEntry, kSampleCount> SampleTable{};
  std::array<uint8_t, kModuleHeaderSize> header{};  // the loader's header buffer
  std::optional<ModuleProblem> problem;             // set when LoadModule refused
};

}  // namespace velmora
