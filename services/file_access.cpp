#include "services/file_access.h"

#include <algorithm>
#include <cstring>

namespace velmora {
namespace {

constexpr uint64_t kOneMegabyte = 0x100000;

FileResult ReadDirect(Machine& machine, uint16_t handle, uint32_t linear, uint32_t count) {
  FileResult result;
  uint16_t segment = static_cast<uint16_t>(linear >> 4);
  const uint16_t offset = static_cast<uint16_t>(linear & 15);
  uint32_t wanted = count;
  for (;;) {
    const uint16_t chunk = static_cast<uint16_t>(std::min(kDirectChunk, wanted));
    uint16_t got = 0;
    if (!machine.DosRead(handle, segment, offset, chunk, got)) {
      result.failed = true;
      return result;
    }
    result.value += got;
    wanted -= got;
    if (wanted == 0 || got == 0) return result;
    segment = static_cast<uint16_t>(segment + 0x0FFF);
  }
}

FileResult ReadBounced(Machine& machine, const FileState& files, uint8_t* destination,
                       uint32_t count) {
  FileResult result;
  const uint16_t segment = static_cast<uint16_t>(files.transferBuffer >> 4);
  const uint16_t offset = static_cast<uint16_t>(files.transferBuffer & 15);
  const uint8_t* bounce = machine.Linear(files.transferBuffer);
  uint32_t wanted = count;
  while (wanted > 0) {
    const uint16_t chunk =
        static_cast<uint16_t>(std::min<uint32_t>(files.transferBufferSize, wanted));
    uint16_t got = 0;
    if (!machine.DosRead(files.currentHandle, segment, offset, chunk, got)) {
      result.failed = true;
      return result;
    }
    result.value += got;
    if (got == 0) return result;
    std::memcpy(destination, bounce, got);
    destination += got;
    wanted -= got;
  }
  return result;
}

}  // namespace

FileResult FileOpen(Machine& machine, FileState& files, const char* name) {
  uint16_t handle = kNoHandle;
  constexpr uint8_t kReadWriteCompatibility = 2;
  if (!machine.DosOpen(name, kReadWriteCompatibility, handle)) {
    files.currentHandle = kNoHandle;
    return {0, true};
  }
  files.currentHandle = handle;
  return {handle, false};
}

FileResult FileSeek(Machine& machine, FileState& files, uint32_t offset, uint8_t method) {
  uint32_t position = 0;
  const bool ok = machine.DosSeek(files.currentHandle, method, static_cast<uint16_t>(offset >> 16),
                                  static_cast<uint16_t>(offset & 0xFFFF), position);
  return {position, !ok};
}

FileResult FileRead(Machine& machine, FileState& files, uint8_t* destination, uint32_t count) {
  const uint32_t linear = machine.LinearOf(destination);
  if (linear != kNotLinear && uint64_t{linear} + count <= kOneMegabyte) {
    return ReadDirect(machine, files.currentHandle, linear, count);
  }
  return ReadBounced(machine, files, destination, count);
}

FileResult FileClose(Machine& machine, FileState& files) {
  const bool ok = machine.DosClose(files.currentHandle);
  return {0, !ok};
}

}  // namespace velmora
