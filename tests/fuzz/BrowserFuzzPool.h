// The default browser pool of the fuzz targets of the browser's shared records (made once), and a
// check that an input's work gave back every block it took. The pool's out-of-memory reserve is left
// out of the count: a request the pool cannot meet gives the reserve back and takes a smaller one, so
// an input that runs the pool dry legitimately changes it.
#pragma once

#include <cstddef>

#include "browser/host/os/EMem.h"
#include "platform/ConsoleHeap.h"

namespace fuzz {

inline bool BrowserPoolReady() {
  static const bool ready = [] {
    constexpr size_t kBytes = 4u << 20;
    void* block = PlatformHeapAlloc(kBytes);
    return block && E_init(0, block, kBytes) == 0;
  }();
  return ready;
}

inline int BrowserPoolUsed() {
  E_Pool* pool = E_getPool(nullptr);
  return pool->usedBytes - (pool->reserve ? E_blockPayload(pool, pool->reserve) : 0);
}

}  // namespace fuzz
