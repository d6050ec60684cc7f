// A C stdio file that closes itself.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

namespace base {

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// fopen's modes; empty when the file cannot be opened (errno says why).
inline FileHandle OpenFile(const std::filesystem::path& path, const char* mode) {
  return FileHandle(std::fopen(path.c_str(), mode));
}

// Closes the file now; false when what was written did not all reach it.
inline bool CloseFile(FileHandle& file) { return std::fclose(file.release()) == 0; }

}  // namespace base
