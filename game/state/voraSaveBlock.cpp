// Save-block helpers and the resident placement block (see voraSaveBlock.h).
#include "game/state/voraSaveBlock.h"

#include <cstring>

#include "game/script/ScriptPendingFortune.h"

void voraCopySaveBlock(void* record, int32_t recordSize, const void* data, int32_t size) {
  if (size >= recordSize) {
    std::memcpy(record, data, (size_t)recordSize);
  } else {
    int32_t n = size > 0 ? size : 0;
    std::memcpy(record, data, (size_t)n);
    std::memset((uint8_t*)record + n, 0, (size_t)(recordSize - n));
  }
  if (size != recordSize) voraDebugPrintf("invalid size!!\n");
}

// The placement array belongs to the resident manager; the block only hands it over.
void* kmvoraGetNPCData(int32_t* size) {
  *size = voraGetNPCInitDataSize();
  return voraGetNPCInitData();
}

void kmvoraSetNPCData(const void* data, int32_t size) {
  voraCopySaveBlock(voraGetNPCInitData(), voraGetNPCInitDataSize(), data, size);
}
