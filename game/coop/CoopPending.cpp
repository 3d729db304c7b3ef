// The least each co-op stand-in does until its module is built (see CoopPending.h).
#include "game/coop/CoopPending.h"

#include "game/coop/bixLanLink.h"
#include "gxo/GxoDebug.h"

void qujLanAvatarProject() {}
void bixCallBackThroughDoor(int32_t, int32_t, int32_t) { GxoPrintf("*=*=*=* CallBack Through the Door.\n"); }
void kmbixLanStartParent() {}
void kmbixLanStartChild() {}
void kmbixLanReset() {}
void hobiLanNameLabelLoad() {}
void hobiLanNameLabelInit() {}
void hobiLanNameLabelTerm() {}
void hobiLanNameLabelUpdate() {}
void bixLanSetState(int32_t state) { bixLanGetModule()->state = state; }
int32_t bixLanGetState() { return bixLanGetModule()->state; }
void bixLanRequestLeave(int32_t slot, int32_t) {
  if (slot < 0 || slot >= BIX_LAN_PEERS) return;
  bixLanGetModule()->joined[slot] = 0;
  DelPeerInfo(slot);
}
void bixLanLeaveAll(int32_t effect) {
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++)
    if (slot != bixLanGetModule()->ownSlot) bixLanRequestLeave(slot, effect);
}
