// Texture archive (.gma) accessors and their registration (see qujGma.h).
#include "game/field/qujGma.h"

#include <cstring>

#include "gxo/GxoDebug.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

// Copying the bytes lets a word be read at any alignment; the value comes out right on a
// little-endian host.
static uint32_t Word(const void* archive, uint32_t offset) {
  uint32_t w;
  std::memcpy(&w, static_cast<const uint8_t*>(archive) + offset, 4);
  return w;
}

uint32_t qujGmaGetCount(const void* archive) { return Word(archive, 0); }
// Entry 2 starts at 4 + 28 * 2 = 60, so its size is at 64, its data offset at 68 and its name at
// 72.
uint32_t qujGmaGetEntryWord(const void* archive, uint32_t i) { return Word(archive, 4 + 28 * i); }
uint32_t qujGmaGetSize(const void* archive, uint32_t i) { return Word(archive, 8 + 28 * i); }
void* qujGmaGetData(const void* archive, uint32_t i) {
  return const_cast<uint8_t*>(static_cast<const uint8_t*>(archive)) + 4 * size_t(Word(archive, 12 + 28 * i));
}
const char* qujGmaGetName(const void* archive, uint32_t i) { return static_cast<const char*>(archive) + 16 + 28 * i; }

void qujGmaEntryTextures(void* archive, uint32_t size, int32_t type, int32_t section, const char* path) {
  const uint32_t count = size >= 4 ? qujGmaGetCount(archive) : 0;
  // Dividing the space instead of multiplying the count keeps a huge count from wrapping round. 60
  // bytes hold at most (60 - 4) / 28 = 2 entries.
  if (size < 4 || count > (size - 4) / 28) {
    GxoPrintf("[QUJ GMA] broken texture archive %s\n", path);
    return;
  }
  for (uint32_t i = 0; i < count; i++) {
    const uint32_t texSize = qujGmaGetSize(archive, i);
    const uint64_t start =
        static_cast<uint64_t>(static_cast<uint8_t*>(qujGmaGetData(archive, i)) - static_cast<uint8_t*>(archive));
    // Summed in 64 bits, so a large size cannot wrap to a small end.
    if (start + texSize > size) {
      GxoPrintf("[QUJ GMA] texture %u of %s lies outside it\n", i, path);
      continue;
    }
    // The 17th byte ends a name that fills all 16.
    char name[17] = {};
    std::memcpy(name, qujGmaGetName(archive, i), 16);
    if (char* dot = std::strchr(name, '.')) *dot = 0;
    if (Gxo3DGetTextureID(name) >= 0) continue;
    Gxo3DEntryMemTexture(name, qujGmaGetData(archive, i), texSize, type, section);
  }
}
