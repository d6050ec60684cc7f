// DOS file handles over host files, or over bytes held in memory (a module
// converted to the player's layout on its way in). The program may only open
// the names it was given (the asset file), read-only, whatever access mode it
// asks for.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "base/file_handle.h"

namespace pc {

struct DosFiles {
  std::map<std::string, std::string> names;              // DOS name in capitals -> host path
  std::map<std::string, std::vector<uint8_t>> contents;  // DOS name in capitals -> bytes
  std::vector<base::FileHandle> open;                    // handle 5 is open[0]
};

inline constexpr uint16_t kFirstDosHandle = 5;  // 0..4 are the standard devices

// Each returns false where DOS would set the carry flag.
bool DosFilesOpen(DosFiles& files, const char* name, uint16_t& handle);
bool DosFilesClose(DosFiles& files, uint16_t handle);
bool DosFilesRead(DosFiles& files, uint16_t handle, uint8_t* destination, uint16_t count,
                  uint16_t& bytesRead);
bool DosFilesSeek(DosFiles& files, uint16_t handle, uint8_t method, int64_t offset,
                  uint32_t& position);

}  // namespace pc
