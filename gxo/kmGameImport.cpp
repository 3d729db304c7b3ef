// The game's table as the program hands it to the framework.
#include "gxo/kmGameImport.h"

#include "platform/PlatformLog.h"

namespace {
const KmGameImport* gGame = nullptr;
}

void kmSetGameImport(const KmGameImport* game) { gGame = game; }

const KmGameImport& kmGameImport() {
  if (!gGame) PlatformFatal("the program handed the framework no game table (kmSetGameImport)");
  return *gGame;
}
