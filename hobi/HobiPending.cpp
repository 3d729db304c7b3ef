// The least each window and menu stand-in does until its module is built (see HobiPending.h).
#include "hobi/HobiPending.h"

#include <cstring>

#include "game/state/qujCrossword.h"
#include "game/state/wemPlayData.h"

// crossword window start-up
void hobiCrosswordStartUp() {}
// main menu defaults
void hobiMainMenuStartUp() {}
// KM_TASK_FIELDINFO
void hobiFieldInfoInit() {}
void hobiFieldInfoUpdate() {}
void hobiFieldInfoTerm() {}
// KM_TASK_MAINMENU
void hobiMainMenuInit() {}
void hobiMainMenuUpdate() {}
void hobiMainMenuTerm() {}

void hobiReloadCrossData() {
  static qujCrossData work;
  std::memset(&work, 0, sizeof work);
  kmqujReadCrossData(&work, kmwemGetCrossMapID());
}

// The new-game profile window's inputs as the fortune code reads them.
void kmhobiGetBirthdayInput(int32_t* year, int32_t* month, int32_t* day) {
  *year = -1;
  *month = -1;
  *day = -1;
}

int32_t kmhobiGetBloodInput() { return 4; }

#define HOBI_PENDING_HOOKS(m) \
  void m##Load() {}           \
  void m##Init() {}           \
  void m##Term() {}           \
  void m##Update() {}
HOBI_PENDING_WINDOW_MODULES(HOBI_PENDING_HOOKS)
#undef HOBI_PENDING_HOOKS

int32_t kmhobiGetItemDWinStat() { return 0; }
int32_t kmhobiGetCrosswordSize() {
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
int32_t kmhobiGetBMListWinSelect() {
  return -1;
}
const char* kmhobiGetBMPreview(int32_t mail) {
  (void)mail;
  return "";
}
void kmhobiGetBMDateText(int32_t mail, int32_t* year, int32_t* month, int32_t* day) {
  (void)mail;
  *year = *month = *day = 0;
}
void kmhobiSetItemWinVisible(uint8_t visible) {
  (void)visible;
}
