// The least each co-op stand-in does until its module is built (see CoopPending.h).
#include "game/coop/CoopPending.h"

#include "gxo/GxoDebug.h"

void bixCallBackThroughDoor(int32_t, int32_t, int32_t) { GxoPrintf("*=*=*=* CallBack Through the Door.\n"); }
void bixLanPlaceRocks() {}
void bixLanClearRocks() {}
void bixLanApplyDempa(int32_t) {}
