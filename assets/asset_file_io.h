// Whole-file reads and writes for the asset tool, with messages that name the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace velmora::tools {

// Throws std::runtime_error "PATH: ..." when the file cannot be read.
std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path);
// Writes through a temporary file and a rename, so a failed build leaves no half file.
void WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes);

}  // namespace velmora::tools
