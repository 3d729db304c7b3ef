// The least each mini-event stand-in does until its module is built (see EventsPending.h).
#include "game/events/EventsPending.h"
#include "gxo/GxoDebug.h"

#include <cstdlib>

#include "game/state/bixSaveData.h"
#include "game/state/wemPlayer.h"

// The hooks of the modules not built yet.
void bixStartUpKingyo() {}
void bixFieldEnterKingyo() {}
void bixKingyoProc() {}
void bixExitKingyo() {}
void bixSagashiStartUp() {}
void bixInitSagashi() {}
void bixSagashiProc() {}
void bixExitSagashi() {}
void bixMayoiStartUp() {}
void bixInitMayoi() {}
void bixMayoiProc() {}
void bixExitMayoi() {}
void bixStatueStartUp() {}
void bixFieldEnterStatue() {}
void bixStatueProc() {}
void bixExitStatue() {}

// The mini-event services the island event record calls.
int32_t kmbixIsSagashiItem(int32_t item) {
  (void)item;
  return 0;
}

int32_t kmbixGetSagashiItemSubID(int32_t level) { return level + 172; }
void kmbixStartSagashi() {}
void kmbixSagashiLevelUp() {}
