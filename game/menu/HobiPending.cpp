// The least each window and menu stand-in does until its module is built (see HobiPending.h).
#include "game/menu/HobiPending.h"

#include <cstring>

#include "game/state/qujCrossword.h"
#include "game/state/wemPlayData.h"
#include "gxo/GxoSfx.h"
#include "gxo/kmMain.h"

// crossword window start-up
void hobiCrosswordStartUp() {}
void hobiMenuPendingPageOpen() {}
int32_t hobiMenuPendingPageUpdate() {
  GxoPlaySE(2);
  return -1;
}
void hobiMenuPendingPageClose() {}
int32_t hobiRoomPCPage() { return -1; }
void kmhobiCloseCrossword() {}

void hobiReloadCrossData() {
  static qujCrossData work;
  std::memset(&work, 0, sizeof work);
  kmqujReadCrossData(&work, kmwemGetCrossMapID());
}

#define HOBI_PENDING_HOOKS(m) \
  void m##Load() {}           \
  void m##Init() {}           \
  void m##Term() {}           \
  void m##Update() {}
HOBI_PENDING_WINDOW_MODULES(HOBI_PENDING_HOOKS)
#undef HOBI_PENDING_HOOKS

int32_t kmhobiGetCrosswordSize() { return -1; }
int32_t kmhobiCrossCellCheck(int32_t column, int32_t row) {
  (void)column;
  (void)row;
  return -1;
}
const char* kmhobiGetCrossTitle(int32_t second) {
  (void)second;
  return "";
}
const char* kmhobiGetCrossComment(int32_t second) {
  (void)second;
  return "";
}
void kmhobiOpenCrossHint(int32_t x, int32_t y, int32_t mode) {
  (void)x;
  (void)y;
  (void)mode;
}
void kmhobiCloseCrossHint() {}
void kmhobiOpenStarPanelView(int32_t panel) { (void)panel; }
void kmhobiCloseStarPanelView() {}

const char* kmwemGetSendMessage() { return nullptr; }
