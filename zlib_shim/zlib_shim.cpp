/*
 * Implements zlib's crc32 with slicing-by-8 tables built at compile time, and a read-only gz file
 * that loads the whole file into memory at open. gzip data is unpacked there through node's zlib;
 * anything else is kept as it is. gzread then copies from that buffer and advances a position, and
 * gzclose frees it.
 */
#include <emscripten.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

struct gzFile_s {
  // The whole file, already unpacked; `position` counts the bytes handed out and never passes
  // data.size().
  std::vector<unsigned char> data;
  size_t position = 0;
};

namespace {

// Eight tables for eight bytes a step (slicing-by-8): the frame log takes the
// checksum of every shown image, about a third of a headless run's time with
// the plain byte-at-a-time table.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CrcTables MakeCrcTables() {
  CrcTables t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    // Each input bit shifts the register right once, folding in the polynomial when the low bit
    // was set.
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  for (uint32_t n = 0; n < 256; ++n) {
    // t[k][n] is the CRC of byte n followed by k zero bytes, which lets one step look up eight
    // bytes at once.
    for (size_t k = 1; k < 8; ++k) t[k][n] = (t[k - 1][n] >> 8) ^ t[0][t[k - 1][n] & 0xFFu];
  }
  return t;
}

constexpr CrcTables kCrc = MakeCrcTables();

// Bytes are read little-endian whatever the host order, matching a reflected CRC that takes the
// low byte first.
uint32_t Le32At(const Bytef* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// gzip bytes unpacked by node's zlib into a buffer from malloc; its length,
// or -1 when there is no node or the data is not gzip.
// clang-format off
EM_JS(int, GunzipOnHost, (const unsigned char* packed, int length, unsigned char** out), {
  if (typeof process !== 'object' || typeof require !== 'function') return -1;
  let plain;
  try {
    // gunzipSync throws on corrupt data, which becomes -1 and a failed open.
    plain = require('zlib').gunzipSync(HEAPU8.subarray(packed, packed + length));
  } catch (e) {
    return -1;
  }
  const p = _malloc(plain.length);
  HEAPU8.set(plain, p);
  HEAPU32[out >> 2] = p;
  return plain.length;
});
// clang-format on

bool ReadAll(const char* path, std::vector<unsigned char>& data) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  unsigned char buffer[16384];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    data.insert(data.end(), buffer, buffer + n);
  }
  // A read error is told apart from end of file, so a partly read file fails the open.
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

}  // namespace

extern "C" {

uLong crc32(uLong crc, const Bytef* buf, uInt len) {
  // Callers use a null buffer to get the starting value 0 for a running checksum.
  if (buf == nullptr) return 0;
  // The inversion on the way in and out lets calls chain: the CRC of "ab" equals crc32(crc32(0,
  // "a"), "b").
  uint32_t c = static_cast<uint32_t>(crc) ^ 0xFFFFFFFFu;
  for (; len >= 8; len -= 8, buf += 8) {
    // The running CRC covers only the first four bytes of the step, so only the low word is XORed
    // with it.
    const uint32_t low = c ^ Le32At(buf);
    const uint32_t high = Le32At(buf + 4);
    c = kCrc[7][low & 0xFFu] ^ kCrc[6][(low >> 8) & 0xFFu] ^ kCrc[5][(low >> 16) & 0xFFu] ^
        kCrc[4][low >> 24] ^ kCrc[3][high & 0xFFu] ^ kCrc[2][(high >> 8) & 0xFFu] ^
        kCrc[1][(high >> 16) & 0xFFu] ^ kCrc[0][high >> 24];
  }
  // The last zero to seven bytes go one at a time through the first table.
  for (; len > 0; --len) c = kCrc[0][(c ^ *buf++) & 0xFFu] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

gzFile gzopen(const char* path, const char* mode) {
  // Only reading is supported; any mode not starting with 'r' fails.
  if (mode == nullptr || mode[0] != 'r') return nullptr;
  auto* file = new gzFile_s;
  if (!ReadAll(path, file->data)) {
    delete file;
    return nullptr;
  }
  // These two bytes are the gzip signature. Data without them passes through unchanged.
  if (file->data.size() >= 2 && file->data[0] == 0x1F && file->data[1] == 0x8B) {
    unsigned char* plain = nullptr;
    const int length = GunzipOnHost(file->data.data(), static_cast<int>(file->data.size()), &plain);
    if (length < 0) {
      delete file;
      return nullptr;
    }
    file->data.assign(plain, plain + length);
    std::free(plain);
  }
  return file;
}

int gzread(gzFile file, voidp buf, unsigned len) {
  if (file == nullptr) return -1;
  // At end of file n is 0, so gzread returns 0.
  const size_t n = std::min<size_t>(len, file->data.size() - file->position);
  std::memcpy(buf, file->data.data() + file->position, n);
  file->position += n;
  return static_cast<int>(n);
}

int gzclose(gzFile file) {
  delete file;
  return 0;
}

}  // extern "C"
