#include "platform/ConsoleMemory.h"

// Zero-filled sections that take no room in the file. The section names are given their start
// addresses at link time (see platform/CMakeLists.txt); "#" ends the assembler directive so that the
// section is @nobits.
__attribute__((section(".console_vram,\"aw\",@nobits#"), aligned(4096)))
unsigned char gConsoleVram[kConsoleVramSize];
__attribute__((section(".console_main,\"aw\",@nobits#"), aligned(4096)))
unsigned char gConsoleMain[kConsoleMainSize];

extern "C" char __executable_start[];
extern "C" char _end[];

unsigned char* PlatformVram() { return gConsoleVram; }
unsigned char* PlatformMainMemory() { return gConsoleMain; }

static bool Inside(const void* p, size_t size, uintptr_t base, size_t length) {
  uintptr_t a = reinterpret_cast<uintptr_t>(p);
  return a >= base && size <= length && a - base <= length - size;
}

bool PlatformIsConsoleMemory(const void* p, size_t size) {
  return Inside(p, size, reinterpret_cast<uintptr_t>(gConsoleVram), kConsoleVramSize) ||
         Inside(p, size, reinterpret_cast<uintptr_t>(gConsoleMain), kConsoleMainSize);
}

bool PlatformIsProgramImage(const void* p, size_t size) {
  uintptr_t start = reinterpret_cast<uintptr_t>(__executable_start);
  uintptr_t end = reinterpret_cast<uintptr_t>(_end);
  return Inside(p, size, start, end - start);
}

bool PlatformIs32BitAddress(const void* p, size_t size) {
  return PlatformIsConsoleMemory(p, size) || PlatformIsProgramImage(p, size);
}
