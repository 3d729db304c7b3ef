// The table of the modules above the game state, as the program hands it.
#include "game/state/kmStateImport.h"

#include "platform/PlatformLog.h"

namespace {
const KmStateImport* gTable = nullptr;
}

void kmSetStateImport(const KmStateImport* table) { gTable = table; }

const KmStateImport& kmStateImport() {
  if (!gTable) PlatformFatal("the program handed the game state no table of the modules above it (kmSetStateImport)");
  return *gTable;
}
