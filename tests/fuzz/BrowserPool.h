// The browser's default memory pool for the picture decoder fuzz targets: one 64 MB block set up once.
#pragma once

#include <cstdint>
#include <vector>

#include "browser/host/E_mem.h"

namespace fuzz {

inline bool BrowserPool() {
  static const bool ready = [] {
    static std::vector<uint8_t> block(64u << 20);
    return E_init(0, block.data(), static_cast<int>(block.size())) == 0;
  }();
  return ready;
}

}  // namespace fuzz
