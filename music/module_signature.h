// What a module file is: a MOD-layout module and its channel count (from the
// signature, or a 15-sample Soundtracker module recognised by its shape), a
// module of another tracker's format, named so that the refusal says what it
// is, or a file the player cannot place.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "music/module_state.h"

namespace velmora {

// How the file lays its module out; the player takes the first layout, the
// others are converted to it first (music/module_conversion.h).
enum class ModuleLayoutKind {
  Mod31,           // 31 samples, a signature at 1080, one cell per channel a row
  Soundtracker15,  // 15 samples, no signature, 4 channels: a 600-byte header
  Flt8,            // Startrekker's 8 channels: each pattern two 4-channel halves
};

struct ModuleFormat {
  ModuleLayoutKind layout = ModuleLayoutKind::Mod31;
  uint16_t channels = 4;
  std::string name;  // for --info: "MOD, signature \"M.K.\""
};

// A module of another tracker's format: "a FastTracker 2 module (XM)".
struct ForeignModule {
  std::string name;
};

// The header of a 15-sample module: title, 15 sample headers, song length,
// a byte of tempo or restart, the order list; the patterns follow.
inline constexpr uint32_t kSoundtrackerSamples = 15;
inline constexpr uint32_t kSoundtrackerHeaderSize = 600;

// "M.K.", "M!K!", "FLT4" give 4; "FLT8", "CD81", "OKTA", "OCTA" 8; "nCHN",
// "TDZn" n; "nnCH" nn. Any other signature gives nothing (nor does a count of 0).
std::optional<uint16_t> ChannelsFromSignature(std::string_view signature);

// The signature bytes of a module file as a terminal can show them:
// printable bytes as they are, the others (and the backslash) as \xHH.
std::string PrintableSignature(std::span<const uint8_t> file);

// The other trackers' formats, told by the magic bytes at their start.
std::optional<ForeignModule> ForeignFormat(std::span<const uint8_t> head);

// Whether the first bytes of a file of `fileSize` bytes have a 15-sample
// module's shape: song length 1 to 128, every order below 64, volumes up to
// 64, sample lengths the player can hold, and a file that holds the patterns
// and samples the header promises.
bool LooksLikeSoundtracker(std::span<const uint8_t> head, uint64_t fileSize);

// What to play a module file as, from its first kModuleHeaderSize bytes (or
// all of a shorter file) and its size. In this order: a known signature
// (unless the user named a count); a foreign format's magic; the count the
// user named (`given`, read as a 31-sample module); a 15-sample module's
// shape. A file too short to hold a signature plays as 4 channels, so that
// the size check reports it; anything else is a problem at the signature's
// offset.
std::variant<ModuleFormat, ForeignModule, ModuleProblem> RecogniseModule(
    std::span<const uint8_t> head, uint64_t fileSize, std::optional<uint16_t> given);

}  // namespace velmora
