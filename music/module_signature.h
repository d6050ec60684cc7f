// The channel count a MOD-layout module announces in its four signature bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

// "M.K.", "M!K!", "FLT4" and "4CHN" give 4; "nCHN" n; "nnCH" nn. Any other
// signature gives nothing (and so does a count of 0).
std::optional<uint16_t> ChannelsFromSignature(std::string_view signature);

}  // namespace velmora
