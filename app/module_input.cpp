#include "app/module_input.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "music/module_conversion.h"

namespace app {
namespace {

struct FileStart {
  std::vector<uint8_t> bytes;  // at most the limit asked for
  uint64_t size = 0;           // of the whole file
};

// The file's first `limit` bytes and its size, or what keeps them from being read.
std::variant<FileStart, std::string> ReadFile(const std::string& path, uint64_t limit) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::is_directory(status)) return "is a directory";
  // A pipe or a device would block the open or never end.
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    return "is not a regular file";
  }
  FileStart start;
  start.size = std::filesystem::file_size(path, error);
  std::ifstream in(path, std::ios::binary);
  if (error || !in) return "cannot be read";
  start.bytes.resize(std::min(start.size, limit));
  in.read(reinterpret_cast<char*>(start.bytes.data()),
          static_cast<std::streamsize>(start.bytes.size()));
  if (in.bad()) return "cannot be read";
  start.bytes.resize(static_cast<size_t>(in.gcount()));
  return start;
}

}  // namespace

std::variant<ModuleInput, std::string> ReadModule(const std::string& path,
                                                  std::optional<uint16_t> channels) {
  // The header first, then no more than it promises: a module is a few
  // megabytes at most, and what a longer file holds beyond is never played.
  auto read = ReadFile(path, velmora::kModuleHeaderSize);
  if (const auto* problem = std::get_if<std::string>(&read)) return path + ": " + *problem;
  const FileStart head = std::get<FileStart>(std::move(read));
  auto format = velmora::RecogniseOrRefuse(head.bytes, head.size, channels, path);
  if (const auto* line = std::get_if<std::string>(&format)) return *line;
  ModuleInput input{std::get<velmora::ModuleFormat>(std::move(format)), {}};
  read = ReadFile(path, velmora::StoredModuleBytes(head.bytes, input.format));
  if (const auto* problem = std::get_if<std::string>(&read)) return path + ": " + *problem;
  auto laidOut = velmora::LayOutForPlayer(std::get<FileStart>(read).bytes, input.format, path);
  if (const auto* line = std::get_if<std::string>(&laidOut)) return *line;
  input.bytes = std::get<std::vector<uint8_t>>(std::move(laidOut));
  return input;
}

}  // namespace app
