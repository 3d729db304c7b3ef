// The least each co-op stand-in does until its module is built (see CoopPending.h).
#include "game/coop/CoopPending.h"

#include "gxo/GxoDebug.h"

void qujLanAvatarProject() {}
void bixCallBackThroughDoor(int32_t, int32_t, int32_t) { GxoPrintf("*=*=*=* CallBack Through the Door.\n"); }
void hobiLanNameLabelLoad() {}
void hobiLanNameLabelInit() {}
void hobiLanNameLabelTerm() {}
void hobiLanNameLabelUpdate() {}
void kmhobiStartLANCntDwn(int32_t) {}
void kmhobiStopLANCntDwn() {}
void kmhobiOpenLANStart(int32_t) {}
int32_t kmhobiIsLANStartOpen() { return 0; }
void bixLanPlaceRocks() {}
void bixLanClearRocks() {}
void bixLanApplyDempa(int32_t) {}
