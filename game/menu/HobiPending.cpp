// The least each window and menu stand-in does until its module is built (see HobiPending.h).
#include "game/menu/HobiPending.h"

#include "gxo/GxoSfx.h"
#include "gxo/kmMain.h"

void hobiMenuPendingPageOpen() {}
int32_t hobiMenuPendingPageUpdate() {
  GxoPlaySE(2);
  return -1;
}
void hobiMenuPendingPageClose() {}
int32_t hobiRoomPCPage() { return -1; }

const char* kmwemGetSendMessage() { return nullptr; }
