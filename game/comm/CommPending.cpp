// The least each communication window stand-in does until its module is built (see CommPending.h).
#include "game/comm/CommPending.h"

#define COMM_PENDING_HOOKS(m) \
  void m##Load() {}           \
  void m##Init() {}           \
  void m##Term() {}           \
  void m##Update() {}
COMM_PENDING_WINDOW_MODULES(COMM_PENDING_HOOKS)
#undef COMM_PENDING_HOOKS

int32_t kmhobiCloseMemberListWin() { return 1; }
int32_t kmhobiCloseNameCardWin() { return 1; }
void hobiOpenDownloadGauge(int32_t, float) {}
void hobiSetDownloadGauge(float) {}
void hobiCloseDownloadGauge() {}
int32_t kmhobiGetBMListWinSelect() { return -1; }
const char* kmhobiGetBMPreview(int32_t) { return ""; }
void kmhobiGetBMDateText(int32_t, int32_t* year, int32_t* month, int32_t* day) { *year = *month = *day = 0; }
void kmhobiOpenBMReader(const void*) {}
void kmhobiCloseBMReader() {}
int32_t kmhobiGetBMReaderStat() { return 0; }
