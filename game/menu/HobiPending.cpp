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

#define HOBI_PENDING_HOOKS(m) \
  void m##Load() {}           \
  void m##Init() {}           \
  void m##Term() {}           \
  void m##Update() {}
HOBI_PENDING_WINDOW_MODULES(HOBI_PENDING_HOOKS)
#undef HOBI_PENDING_HOOKS

void kmhobiOpenStarPanelView(int32_t panel) { (void)panel; }
void kmhobiCloseStarPanelView() {}

const char* kmwemGetSendMessage() { return nullptr; }
