// The start-up shared by the end-to-end runners: the runner's own options taken out of the command line,
// the game installed under the console's heap limit, then the program's host entry with the runner's
// frame loop on the thread "AppMain", as the program's own main runs its loop.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "game/kmGame.h"
#include "gxo/GxoMem.h"
#include "platform/ConsoleHeap.h"
#include "platform/PlatformKernel.h"
#include "platform/PlatformMain.h"

namespace e2e_run {

// An option of the runner itself: its name, how many values follow it, and what takes them.
struct RunOption {
  const char* name;
  int values;
  void (*take)(char** values);
};

namespace detail {
inline SceKernelThreadEntry appMain = nullptr;

inline int GameMain(int, char**) {
  const SceUID th = sceKernelCreateThread("AppMain", appMain, 0x15, 0x60000, 0x4000, nullptr);
  sceKernelStartThread(th, 0, nullptr);
  sceKernelWaitThreadEnd(th, nullptr);
  return 0;
}
}  // namespace detail

// Runs the program as quj with `app` as its frame loop. An option of `options` with all its values
// present is handed to its taker and left out; everything else goes to the program.
inline int RunMain(int argc, char** argv, SceKernelThreadEntry app, std::initializer_list<RunOption> options = {}) {
  int kept = 1;
  for (int i = 1; i < argc; i++) {
    const RunOption* own = nullptr;
    for (const RunOption& o : options)
      if (std::strcmp(argv[i], o.name) == 0 && i + o.values < argc) own = &o;
    if (own) {
      own->take(argv + i + 1);
      i += own->values;
      continue;
    }
    argv[kept++] = argv[i];
  }
  detail::appMain = app;
  kmInstallGame();
  PlatformHeapSetLimit(size_t(GxoGetHeapSizeKB()) * 1024);
  return PlatformMain(kept, argv, "quj", detail::GameMain);
}

}  // namespace e2e_run
