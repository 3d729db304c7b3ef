// Bounded walk over a text chunk file (see voraTextChunk.h).
#include "game/state/voraTextChunk.h"

#include <cstring>

const char* kmvoraGetTextChunk(const void* file, uint32_t size, int32_t n) {
  if (!file || n < 0) return nullptr;
  const uint8_t* bytes = (const uint8_t*)file;
  uint32_t at = 0;
  for (int32_t i = 0;; i++) {
    // An accepted chunk never exceeds size - at, so at stays within size and the subtraction
    // cannot wrap. In a 12-byte file with a first chunk of 9, 3 bytes remain and the walk ends.
    if (size - at < 4) return nullptr;
    const uint32_t chunk = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | (uint32_t)bytes[at + 3] << 24;
    if (chunk < 5 || chunk > size - at) return nullptr;
    if (i == n) {
      const char* text = (const char*)bytes + at + 4;
      return std::memchr(text, 0, chunk - 4) ? text : nullptr;
    }
    at += chunk;
  }
}
