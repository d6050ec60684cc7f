// Reading the asset file through DOS on one current handle. DOS stores only
// into the first megabyte, at most 65,535 bytes a call: buffers above 1 MB
// are filled through the transfer buffer.
#pragma once

#include <cstdint>

#include "machine/machine.h"

namespace velmora {

inline constexpr uint16_t kNoHandle = 0xFFFF;
inline constexpr uint32_t kDirectChunk = 0xFFF0;  // 65,520: a segment step of 0FFFh
inline constexpr uint16_t kTransferBufferSize = 16384;

struct FileState {
  uint16_t currentHandle = kNoHandle;
  uint32_t transferBuffer = 0;  // linear address in low memory
  uint16_t transferBufferSize = 0;
};

// value: the handle, the new position, or the bytes read. failed: the carry flag.
struct FileResult {
  uint32_t value = 0;
  bool failed = false;
};

FileResult FileOpen(Machine& machine, FileState& files, const char* name);
FileResult FileSeek(Machine& machine, FileState& files, uint32_t offset, uint8_t method);
FileResult FileRead(Machine& machine, FileState& files, uint8_t* destination, uint32_t count);
FileResult FileClose(Machine& machine, FileState& files);

}  // namespace velmora
