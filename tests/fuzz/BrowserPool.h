// The browser's default memory pool for the picture decoder fuzz targets: one 24 MB block of console
// memory, set up once.
#pragma once

#include "browser/host/os/EMem.h"
#include "platform/ConsoleHeap.h"

namespace fuzz {

inline bool BrowserPool() {
  static const bool ready = [] {
    constexpr size_t kBytes = 24u << 20;
    void* block = PlatformHeapAlloc(kBytes, 16);
    return block && E_init(0, block, kBytes) == 0;
  }();
  return ready;
}

}  // namespace fuzz
