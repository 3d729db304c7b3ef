// The psychology test record and its save block (see voraPsyData.h).
#include "game/state/voraPsyData.h"

#include "game/state/voraSaveBlock.h"

namespace {
voraPsyData voraPsy;
}

void* kmvoraGetPsyData(int32_t* size) {
  *size = (int32_t)sizeof voraPsy;
  return &voraPsy;
}

void kmvoraSetPsyData(const void* data, int32_t size) {
  voraCopySaveBlock(&voraPsy, (int32_t)sizeof voraPsy, data, size);
}
