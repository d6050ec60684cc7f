// What the player can play: the bounds a module's header must keep, and the
// sizes its layout implies. A module outside them is refused with a line
// that names the offset and the problem.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "music/module_state.h"

namespace velmora {

inline constexpr uint32_t kMaxSampleBytes = 65534;  // a length word of 7FFFh
inline constexpr uint32_t kCardMemoryBytes = 0x100000;
inline constexpr uint32_t kSampleBufferBytes = 65535;

// Offsets of the header's fields.
inline constexpr uint32_t kSongLengthOffset = 950;
inline constexpr uint32_t kRestartOffset = 951;
inline constexpr uint32_t kOrderListOffset = 952;
inline constexpr uint32_t kSignatureOffset = 1080;
uint32_t SampleHeaderOffset(size_t index);  // sample index+1's 30-byte header
// Offsets of a sample header's fields; the lengths are big-endian words.
inline constexpr uint32_t kSampleLengthField = 22;
inline constexpr uint32_t kSampleFinetuneField = 24;
inline constexpr uint32_t kSampleVolumeField = 25;
inline constexpr uint32_t kSampleLoopStartField = 26;
inline constexpr uint32_t kSampleLoopLengthField = 28;

// Big-endian 16-bit word at `offset`.
uint16_t ReadBe16(std::span<const uint8_t> bytes, uint32_t offset);

struct ModuleLayout {
  uint32_t patternCount = 0;  // highest of all 128 order entries, plus one
  uint32_t patternBytes = 0;
  uint32_t sampleBytes = 0;  // sum of the sample lengths
  uint64_t totalBytes = 0;   // header, patterns and samples
};

[[nodiscard]] ModuleLayout LayoutOf(std::span<const uint8_t, kModuleHeaderSize> header,
                                    uint16_t channels);

// Every bound the header breaks, in the order of the header's fields (a
// channel count the card cannot play is the only problem then).
[[nodiscard]] std::vector<ModuleProblem> ModuleHeaderProblems(
    std::span<const uint8_t, kModuleHeaderSize> header, uint16_t channels);
// The first bound the header breaks, if any.
[[nodiscard]] std::optional<ModuleProblem> CheckModuleHeader(
    std::span<const uint8_t, kModuleHeaderSize> header, uint16_t channels);
// For a module that is a whole file: the header, then whether the file holds
// everything the header promises.
[[nodiscard]] std::optional<ModuleProblem> CheckModuleFile(std::span<const uint8_t> file,
                                                           uint16_t channels);

// "FILE: offset N: problem", N counted from the file's first byte.
std::string ModuleProblemLine(const std::string& file, uint32_t moduleOffset,
                              const ModuleProblem& problem);

}  // namespace velmora
