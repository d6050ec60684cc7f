// The layouts the player does not read itself, turned into the one it reads
// (31 samples, a signature, one cell per channel a row) before it loads them.
// The music stays as it was: only where the bytes lie changes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "music/module_signature.h"

namespace velmora {

// How many bytes of the file the module takes: header, patterns, samples.
// `head` holds the first kModuleHeaderSize bytes (or all of a shorter file).
[[nodiscard]] uint64_t StoredModuleBytes(std::span<const uint8_t> head, const ModuleFormat& format);

// The module in the player's layout. A 31-sample module comes back as it is;
// a 15-sample one gets 16 empty sample headers and "M.K." (its loop starts,
// kept in bytes by Soundtracker, become words; its tempo byte is dropped);
// Startrekker's FLT8 has its order list halved and each pair of 4-channel
// patterns joined side by side. The file must hold StoredModuleBytes; a
// shorter one is converted as far as it goes, for the size check to report.
[[nodiscard]] std::vector<uint8_t> ToPlayerLayout(std::span<const uint8_t> file,
                                                  const ModuleFormat& format);

// What to play the file named `name` as (RecogniseModule on its first bytes
// and size, `given` the count the user named), or the one line that refuses
// it: "FILE: offset N: problem" or "FILE: a FastTracker 2 module (XM);
// velmora-mod plays MOD-layout modules".
[[nodiscard]] std::variant<ModuleFormat, std::string> RecogniseOrRefuse(
    std::span<const uint8_t> head, uint64_t fileSize, std::optional<uint16_t> given,
    const std::string& name);

// The file (at least its StoredModuleBytes) in the player's layout and
// checked as the player will load it, or the one line that refuses it.
[[nodiscard]] std::variant<std::vector<uint8_t>, std::string> LayOutForPlayer(
    std::span<const uint8_t> file, const ModuleFormat& format, const std::string& name);

}  // namespace velmora
