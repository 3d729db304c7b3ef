// The default browser pool of the fuzz targets of the browser's shared records (made once), and a
// check that an input's work gave back every block it took.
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

inline int BrowserPoolUsed() { return E_getPool(nullptr)->usedBytes; }

}  // namespace fuzz
