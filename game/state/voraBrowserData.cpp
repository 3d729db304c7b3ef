// The browser record and its save block (see voraBrowserData.h).
#include "game/state/voraBrowserData.h"

#include "game/state/voraSaveBlock.h"

namespace {
voraBrowserData voraBrowser;
}

void* kmvoraGetBrowserData(int32_t* size) {
  *size = (int32_t)sizeof voraBrowser;
  return &voraBrowser;
}

void kmvoraSetBrowserData(const void* data, int32_t size) {
  voraCopySaveBlock(&voraBrowser, (int32_t)sizeof voraBrowser, data, size);
}
