// Co-op partners' avatars and the leave sequence.
#include "game/coop/bixLanAvatar.h"

#include "game/coop/CoopPending.h"
#include "game/coop/bixLanLink.h"
#include "game/coop/bixLanState.h"

void bixLanSyncAvatars(int32_t effect) {
  bixLanModule* m = bixLanGetModule();
  const int32_t own = bixLanGetOwnSlot();
  if (own < 0) return;
  int32_t index = 0;
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) {
    if (slot == own) {
      if (m->avatar[slot] == -1) {
        m->avatar[slot] = 100;
        m->peers[slot].timeout = 0;
      }
      continue;
    }
    const int16_t s = m->peers[slot].state;
    const bool member = s == BIX_PEER_ESTABLISHED || s == BIX_PEER_IN_ROOM;
    if (m->avatar[slot] == -1 && member && index < 4) {
      m->avatar[slot] = index;
      m->peers[slot].timeout = 0;
    } else if (m->avatar[slot] >= 0 && m->avatar[slot] != 100 && !member) {
      bixLanRequestLeave(slot, effect);
    }
    index++;
  }
}

void bixLanRequestLeave(int32_t slot, int32_t effect) {
  if (slot < 0 || slot >= BIX_LAN_PEERS) return;
  bixLanModule* m = bixLanGetModule();
  if (m->leaveState[slot] != 0) return;
  m->leaveState[slot] = 1;
  m->leaveEffect[slot] = effect;
}

void bixLanLeaveAll(int32_t effect) {
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) bixLanRequestLeave(slot, effect);
}

void bixLanUpdateLeaving() {
  bixLanModule* m = bixLanGetModule();
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) {
    switch (m->leaveState[slot]) {
      case 0: break;
      case 1:
      case 2:
        m->label[slot] = -1;
        m->avatar[slot] = -1;
        m->joined[slot] = 0;
        DelPeerInfo(slot);
        m->leaveState[slot] = 0;
        break;
      default: m->leaveState[slot] = 0; break;
    }
  }
}
