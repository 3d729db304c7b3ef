#include "game/field/qujGma.h"

#include <cstring>

static uint32_t Word(const void* archive, uint32_t offset) {
  uint32_t w;
  std::memcpy(&w, static_cast<const uint8_t*>(archive) + offset, 4);
  return w;
}

uint32_t qujGmaGetCount(const void* archive) { return Word(archive, 0); }
uint32_t qujGmaGetEntryWord(const void* archive, uint32_t i) { return Word(archive, 4 + 28 * i); }
uint32_t qujGmaGetSize(const void* archive, uint32_t i) { return Word(archive, 8 + 28 * i); }
void* qujGmaGetData(const void* archive, uint32_t i) {
  return const_cast<uint8_t*>(static_cast<const uint8_t*>(archive)) + 4 * size_t(Word(archive, 12 + 28 * i));
}
const char* qujGmaGetName(const void* archive, uint32_t i) {
  return static_cast<const char*>(archive) + 16 + 28 * i;
}
