// Disc images (--disc): the image check that the programs run before they start, then every file of
// an accepted image read through the file manager by name and by sector, and loaded as a module.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/PlatformClock.h"
#include "platform/PlatformDisc.h"
#include "platform/PlatformDiscImage.h"
#include "platform/PlatformModule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (4u << 20)) return 0;
  static bool ready = false;
  if (!ready) {
    PlatformClockUseVirtualTime(ScePspDateTime{2006, 5, 1, 12, 0, 0, 0});
    ready = true;
  }
  // the image as a file in memory
  const int fd = memfd_create("disc", 0);
  if (fd < 0) return 0;
  if (size && write(fd, data, size) != ssize_t(size)) {
    close(fd);
    return 0;
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  std::string error;
  if (PlatformDiscOpenImage(path.c_str(), &error)) {
    PlatformDiscIdentity();
    PlatformDiscReset();
    sceUmdActivate(1, "disc0:");
    DiscImageHeader h;
    std::memcpy(&h, data, sizeof h);
    std::vector<uint8_t> buffer(4096);
    for (uint32_t i = 0; i < h.fileCount && i < 64; i++) {
      DiscImageDirEntry e;
      std::memcpy(&e, data + size_t(h.dirSector) * kDiscSectorSize + i * sizeof e, sizeof e);
      const std::string name = std::string("disc0:/") + e.name;
      PlatformDiscReadFileHead(name.c_str(), buffer.data(), buffer.size());
      const SceUID module = sceKernelLoadModule(name.c_str(), 0, nullptr);
      if (module >= 0) sceKernelUnloadModule(module);
      const SceUID f = sceIoOpen(name.c_str(), kIoReadOnly, 0);
      if (f >= 0) {
        sceIoRead(f, buffer.data(), SceSize(buffer.size()));
        sceIoLseek(f, -16, kIoSeekEnd);
        sceIoRead(f, buffer.data(), 64);
        sceIoClose(f);
      }
    }
    const SceUID raw = sceIoOpen("umd0:", kIoReadOnly, 0);
    if (raw >= 0) {
      sceIoLseek(raw, h.sectorCount - 1, kIoSeekSet);
      sceIoRead(raw, buffer.data(), 2);
      sceIoClose(raw);
    }
    PlatformDiscReset();
  }
  close(fd);
  return 0;
}
