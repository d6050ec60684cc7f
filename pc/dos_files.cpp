#include "pc/dos_files.h"

#include <cctype>

namespace pc {
namespace {

std::FILE* Lookup(DosFiles& files, uint16_t handle) {
  if (handle < kFirstDosHandle) return nullptr;
  const size_t slot = handle - kFirstDosHandle;
  return slot < files.open.size() ? files.open[slot].get() : nullptr;
}

std::string DosName(const char* name) {
  std::string upper;
  for (const char* p = name; *p != '\0' && upper.size() < 128; ++p) {
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  }
  return upper;
}

// The named file read-only: its bytes in memory, or the host file.
base::FileHandle OpenNamed(DosFiles& files, const std::string& name) {
  if (auto held = files.contents.find(name); held != files.contents.end()) {
    std::vector<uint8_t>& bytes = held->second;
    if (bytes.empty()) return {};
    return base::FileHandle(fmemopen(bytes.data(), bytes.size(), "rb"));
  }
  const auto known = files.names.find(name);
  if (known == files.names.end()) return {};  // file not found
  return base::OpenFile(known->second, "rb");
}

}  // namespace

bool DosFilesOpen(DosFiles& files, const char* name, uint16_t& handle) {
  base::FileHandle file = OpenNamed(files, DosName(name));
  if (!file) return false;
  size_t slot = 0;
  while (slot < files.open.size() && files.open[slot]) ++slot;
  if (slot == files.open.size()) files.open.emplace_back();
  files.open[slot] = std::move(file);
  handle = static_cast<uint16_t>(kFirstDosHandle + slot);
  return true;
}

bool DosFilesClose(DosFiles& files, uint16_t handle) {
  if (Lookup(files, handle) == nullptr) return false;
  files.open[handle - kFirstDosHandle].reset();
  return true;
}

bool DosFilesRead(DosFiles& files, uint16_t handle, uint8_t* destination, uint16_t count,
                  uint16_t& bytesRead) {
  std::FILE* f = Lookup(files, handle);
  if (f == nullptr) return false;
  const size_t n = std::fread(destination, 1, count, f);
  if (n < count && std::ferror(f)) return false;
  bytesRead = static_cast<uint16_t>(n);
  return true;
}

bool DosFilesSeek(DosFiles& files, uint16_t handle, uint8_t method, int64_t offset,
                  uint32_t& position) {
  std::FILE* f = Lookup(files, handle);
  if (f == nullptr || method > 2) return false;
  const int whence = method == 0 ? SEEK_SET : method == 1 ? SEEK_CUR : SEEK_END;
  if (fseeko(f, static_cast<off_t>(offset), whence) != 0) return false;
  position = static_cast<uint32_t>(ftello(f));
  return true;
}

}  // namespace pc
