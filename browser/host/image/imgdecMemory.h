// Memory of the picture decoders: every buffer comes from the browser's default pool through the
// host-side allocation calls, so a picture that does not fit the pool fails cleanly. Sizes are
// checked here against what one pool block can hold before any allocation is tried.
#pragma once

#include <cstddef>
#include <cstdint>

#include "browser/host/os/EMem.h"

// NULL for a size of 0, a size above what one pool block can hold, or when the pool is full.
inline void* imgdec_alloc(size_t size) {
  if (size == 0 || size > static_cast<size_t>(INT32_MAX - 64)) return nullptr;
  return E_hostMalloc(size);
}
inline void imgdec_free(void* p) {
  if (p) E_hostFree(p);  // NULL is no block: nothing to give back
}
