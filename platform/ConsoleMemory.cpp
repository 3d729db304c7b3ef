#include "platform/ConsoleMemory.h"

#include <sys/mman.h>

// Zero-filled sections that take no room in the file, defined in assembly so that every compiler
// emits them alike: @nobits sections the linker places at their start addresses (see
// platform/CMakeLists.txt). Being assembler symbols, the sanitizers add no red zones around them; the
// console heap (platform/ConsoleHeap.cpp) poisons what it has not handed out.
#define QUJ_STR2(x) #x
#define QUJ_STR(x) QUJ_STR2(x)
#define QUJ_CONSOLE_REGION(section, symbol, size) \
  asm(".pushsection " section ",\"aw\",@nobits\n"  \
      ".globl " symbol "\n"                         \
      ".type " symbol ", @object\n"                 \
      ".balign 4096\n" symbol ":\n"                 \
      ".zero " QUJ_STR(size) "\n"                   \
      ".size " symbol ", " QUJ_STR(size) "\n"       \
      ".popsection\n")

QUJ_CONSOLE_REGION(".console_vram", "quj_console_vram", 0x200000);
QUJ_CONSOLE_REGION(".console_main", "quj_console_main", 0x4000000);

extern "C" unsigned char quj_console_vram[];
extern "C" unsigned char quj_console_main[];
static_assert(kConsoleVramSize == 0x200000 && kConsoleMainSize == 0x4000000, "the regions above");

extern "C" char __executable_start[] __attribute__((visibility("hidden")));
extern "C" char _end[] __attribute__((visibility("hidden")));

// Both regions ask for the kernel's huge pages (where it offers them on request): 66 MiB in 4 KiB pages
// cost some 17,000 page faults to a program that goes over all of it, as LeakSanitizer's scan at the end
// of every sanitizer-build process does, and fewer, larger pages spare the game's own accesses the same.
static const bool gHugePages = [] {
  madvise(quj_console_vram, kConsoleVramSize, MADV_HUGEPAGE);
  madvise(quj_console_main, kConsoleMainSize, MADV_HUGEPAGE);
  return true;
}();

unsigned char* PlatformVram() { return quj_console_vram; }
unsigned char* PlatformMainMemory() { return quj_console_main; }

static bool Inside(const void* p, size_t size, uintptr_t base, size_t length) {
  uintptr_t a = reinterpret_cast<uintptr_t>(p);
  return a >= base && size <= length && a - base <= length - size;
}

bool PlatformIsConsoleMemory(const void* p, size_t size) {
  return Inside(p, size, reinterpret_cast<uintptr_t>(quj_console_vram), kConsoleVramSize) ||
         Inside(p, size, reinterpret_cast<uintptr_t>(quj_console_main), kConsoleMainSize);
}

bool PlatformIsProgramImage(const void* p, size_t size) {
  uintptr_t start = reinterpret_cast<uintptr_t>(__executable_start);
  uintptr_t end = reinterpret_cast<uintptr_t>(_end);
  return Inside(p, size, start, end - start);
}
