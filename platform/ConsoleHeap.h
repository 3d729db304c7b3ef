// The console's C library heap, over console main memory.
//
// Everything the system allocates dynamically and whose address may reach a 32-bit word or the
// graphics engine comes from here: the memory manager's heap blocks and sections, the engine's work
// area, picture buffers, the browser's heap. Bookkeeping is kept on the host side, so the console memory
// holds only the caller's bytes. Thread-safe. Under AddressSanitizer everything of main memory that is
// not a live block's requested bytes is poisoned (free ranges, a red zone after each block), so code
// that runs past a block or uses it after its free is reported; main memory is for heap blocks only.
#pragma once

#include <cstddef>

// Allocates size bytes aligned to align (a power of two, at least 16). None when no free range fits
// or the heap's limit would be exceeded.
void* PlatformHeapAlloc(size_t size, size_t align = 16);
// Gives a block back; none is ignored, an address that is not a live block is a fatal host error.
void PlatformHeapFree(void* p);

// The program's heap size: allocations beyond it are refused (the whole of main memory by default).
void PlatformHeapSetLimit(size_t bytes);
size_t PlatformHeapLimit();
// Bytes in use, free bytes under the limit, and the largest block that can still be allocated.
size_t PlatformHeapUsed();
size_t PlatformHeapFreeTotal();
size_t PlatformHeapLargestFree();
// Frees everything (tests).
void PlatformHeapReset();
