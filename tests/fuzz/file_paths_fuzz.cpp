// Paths of the browser's file layer ("file:" URLs of pages reach it): the UTF-8 text converted to the
// file manager's EUC-JP bytes and resolved by the host devices, which must never name anything outside
// the device's folder.
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "browser/host/os/EMem.h"
#include "browser/host/os/FileLayer.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformHostFiles.h"

namespace {

std::string gRoot;  // the real path of the device folder

bool Ready() {
  static const bool ready = [] {
    constexpr size_t kBytes = 1u << 20;
    void* block = PlatformHeapAlloc(kBytes);
    if (!block || E_init(0, block, kBytes) != 0) return false;
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quj_paths_XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    char real[PATH_MAX];
    if (!realpath(pattern.c_str(), real)) return false;
    gRoot = real;
    atexit([] { rmdir(gRoot.c_str()); });  // it stays empty: resolving creates nothing
    PlatformHostFilesSetRoot("ms0:", gRoot);
    PlatformHostFilesSetRoot("host0:", gRoot);
    return true;
  }();
  return ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096 || !Ready()) return 0;
  const std::string tail(reinterpret_cast<const char*>(data), size);
  for (const char* device : {"ms0:", "host0:", "ms0:/"}) {
    const std::string path = device + tail;
    char* euc = file_convertPath(path.c_str());
    if (!euc) continue;
    const std::string host = PlatformHostFilesResolve(euc);
    E_free(nullptr, euc);
    if (!host.empty() && host != gRoot && host.compare(0, gRoot.size() + 1, gRoot + "/") != 0) __builtin_trap();
    if (host.find("/../") != std::string::npos) __builtin_trap();
  }
  return 0;
}
