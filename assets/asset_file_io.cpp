/*
 * Reads a whole file into memory and writes bytes to a file by way of a temporary sibling. Each
 * failure becomes a std::runtime_error whose message starts with the path.
 */
#include "assets/asset_file_io.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace velmora::tools {

std::vector<uint8_t> ReadWholeFile(const std::filesystem::path& path) {
  // A directory opens and reads as empty; a pipe or a device would block or never end.
  std::error_code error;
  // The error code is never read: a path that does not exist fails exists() below and reaches the
  // open, which reports "cannot open".
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::is_directory(status))
    throw std::runtime_error(path.string() + ": is a directory");
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    throw std::runtime_error(path.string() + ": is not a regular file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot open");
  std::vector<uint8_t> bytes;
  char buffer[65536];
  // The last short read sets failbit, but gcount() still holds the bytes it got, so the tail is
  // kept: a 70,000-byte file arrives as 65,536 and then 4,464.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
  }
  // End of file sets eof and fail, never bad, so only a real read error throws here.
  if (in.bad()) throw std::runtime_error(path.string() + ": read failed");
  return bytes;
}

void WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::filesystem::path temporary = path;
  temporary += ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(path.string() + ": cannot create");
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error(path.string() + ": write failed");
  }
  std::error_code error;
  // On failure the ".part" file stays beside the target.
  std::filesystem::rename(temporary, path, error);
  if (error) throw std::runtime_error(path.string() + ": " + error.message());
}

}  // namespace velmora::tools
