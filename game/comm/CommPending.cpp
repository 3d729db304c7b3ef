// The least each communication window stand-in does until its module is built (see CommPending.h).
#include "game/comm/CommPending.h"

#define COMM_PENDING_HOOKS(m) \
  void m##Load() {}           \
  void m##Init() {}           \
  void m##Term() {}           \
  void m##Update() {}
COMM_PENDING_WINDOW_MODULES(COMM_PENDING_HOOKS)
#undef COMM_PENDING_HOOKS

void hobiOpenDownloadGauge(int32_t, float) {}
void hobiSetDownloadGauge(float) {}
void hobiCloseDownloadGauge() {}
