// The least each co-op stand-in does until its module is built (see CoopPending.h).
#include "game/coop/CoopPending.h"

#include "game/coop/bixLanPlay.h"
#include "game/coop/bixLanState.h"
#include "gxo/GxoDebug.h"

void bixCallBackThroughDoor(int32_t map, int32_t, int32_t) {
  if (bixLanIsState(BIX_LAN_ST_PLAY))
    kmbixLanDoorCallBack(map);
  else
    GxoPrintf("*=*=*=* CallBack Through the Door.\n");
}
