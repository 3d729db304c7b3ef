// The jigsaw record and its save block (see voraJigsawData.h).
#include "game/state/voraJigsawData.h"

#include "game/state/voraSaveBlock.h"

namespace {
voraJigsawData voraJigsaw;
}

void* kmvoraGetJigsawData(int32_t* size) {
  *size = (int32_t)sizeof voraJigsaw;
  return &voraJigsaw;
}

void kmvoraSetJigsawData(const void* data, int32_t size) {
  voraCopySaveBlock(&voraJigsaw, (int32_t)sizeof voraJigsaw, data, size);
}
