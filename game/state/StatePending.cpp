// The least each game-state stand-in does until its module is built (see StatePending.h).
#include "game/state/StatePending.h"

void kmqujReadCrossData(qujCrossData* data, int32_t n) {
  (void)data;
  (void)n;
}
void kmhobiReloadCrossword() {}
