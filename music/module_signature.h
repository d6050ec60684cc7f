// The channel count a MOD-layout module announces in its four signature bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "music/module_state.h"

namespace velmora {

// "M.K.", "M!K!", "FLT4" and "4CHN" give 4; "nCHN" n; "nnCH" nn. Any other
// signature gives nothing (and so does a count of 0).
std::optional<uint16_t> ChannelsFromSignature(std::string_view signature);

// The signature bytes of a module file as a terminal can show them:
// printable bytes as they are, the others (and the backslash) as \xHH.
std::string PrintableSignature(std::span<const uint8_t> file);

// The channel count to play a module file with: `given` when the user named
// one, else the signature's. A file too short to hold a signature gets 4, so
// that the size check reports it; a signature that gives no count is a
// problem at its offset.
std::variant<uint16_t, ModuleProblem> ModuleChannels(std::span<const uint8_t> file,
                                                     std::optional<uint16_t> given);

}  // namespace velmora
