// Save-block helpers and the resident placement block (see voraSaveBlock.h).
#include "game/state/voraSaveBlock.h"
#include "game/state/kmStateImport.h"

#include <cstring>

void voraCopySaveBlock(void* record, int32_t recordSize, const void* data, int32_t size) {
  if (size >= recordSize) {
    std::memcpy(record, data, (size_t)recordSize);
  } else {
    int32_t n = size > 0 ? size : 0;
    std::memcpy(record, data, (size_t)n);
    std::memset((uint8_t*)record + n, 0, (size_t)(recordSize - n));
  }
  if (size != recordSize) kmStateImport().debugPrintf("invalid size!!\n");
}

// The placement array belongs to the resident manager; the block only hands it over.
void* kmvoraGetNPCData(int32_t* size) {
  *size = kmStateImport().getNPCInitDataSize();
  return kmStateImport().getNPCInitData();
}

void kmvoraSetNPCData(const void* data, int32_t size) {
  voraCopySaveBlock(kmStateImport().getNPCInitData(), kmStateImport().getNPCInitDataSize(), data, size);
}
