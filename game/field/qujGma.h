// Texture archive (.gma) accessors and the registration of an archive's textures. The archive, little
// endian: u32 entry count, then 28-byte entries from offset 4: u32 (not read), u32 size of the texture
// data, u32 offset of the data from the start of the archive in units of 4 bytes, 16 bytes of
// NUL-terminated name. The accessors do not check: the caller bounds the index by the count and the
// archive by its size (qujGmaEntryTextures does).
#pragma once

#include <cstdint>

uint32_t qujGmaGetCount(const void* archive);
uint32_t qujGmaGetEntryWord(const void* archive, uint32_t i);
uint32_t qujGmaGetSize(const void* archive, uint32_t i);
void* qujGmaGetData(const void* archive, uint32_t i);
const char* qujGmaGetName(const void* archive, uint32_t i);

// Registers every texture of an archive of `size` bytes whose name (cut at the first ".") no texture
// holds yet. An archive whose entries reach past its end registers nothing and a texture that lies
// outside it is skipped, each with a log line naming path.
void qujGmaEntryTextures(void* archive, uint32_t size, int32_t type, int32_t section, const char* path);
