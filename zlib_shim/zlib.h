// The web build's stand-in for zlib: the four calls the emulated PC makes
// (the frame checksum and reading a console font), with zlib's own types and
// names, so that pc/ compiles unchanged. Emscripten's zlib is a port it would
// download; these few calls are less code than zlib's sources.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char Bytef;
typedef unsigned int uInt;
typedef unsigned long uLong;
typedef void* voidp;
typedef struct gzFile_s* gzFile;

#define Z_NULL 0

// CRC-32 of buf appended to crc, as zlib's (the reflected 0xEDB88320 polynomial).
uLong crc32(uLong crc, const Bytef* buf, uInt len);

// A whole file read at open: gzip data is unpacked (under node, by node's own
// zlib; a browser has the font unpacked in its files already), other data
// passes as it is, as zlib's transparent reading does.
gzFile gzopen(const char* path, const char* mode);
int gzread(gzFile file, voidp buf, unsigned len);
int gzclose(gzFile file);

#ifdef __cplusplus
}
#endif
