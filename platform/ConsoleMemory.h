// Console memory on the host.
//
// The console was a 32-bit machine whose graphics engine sees 28-bit addresses. The program image
// reserves the console's two memory regions at their own addresses (non-PIE, zero-filled sections
// placed by the linker), so an address in them fits every 32-bit word the system stores:
//   video memory  0x04000000, 2 MiB
//   main memory   0x08000000, 64 MiB
// Host heap memory and thread stacks lie elsewhere and must never reach a 32-bit word.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uintptr_t kConsoleVramBase = 0x04000000u;
constexpr size_t kConsoleVramSize = 2u << 20;
constexpr uintptr_t kConsoleMainBase = 0x08000000u;
constexpr size_t kConsoleMainSize = 64u << 20;

// Start of each region (the same as the constants above, taken from the image itself).
unsigned char* PlatformVram();
unsigned char* PlatformMainMemory();

// [p, p + size) lies inside video memory or main memory.
bool PlatformIsConsoleMemory(const void* p, size_t size = 1);
// [p, p + size) lies inside the program image (code and static records).
bool PlatformIsProgramImage(const void* p, size_t size = 1);
// An address the graphics engine and 32-bit words may hold: console memory or the program image. Inline
// with main memory first: the graphics engine's executor asks it for every word of a display list.
extern "C" unsigned char quj_console_main[];
inline bool PlatformIs32BitAddress(const void* p, size_t size = 1) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(p), main = reinterpret_cast<uintptr_t>(quj_console_main);
  if (a >= main && size <= kConsoleMainSize && a - main <= kConsoleMainSize - size) return true;
  return PlatformIsConsoleMemory(p, size) || PlatformIsProgramImage(p, size);
}
