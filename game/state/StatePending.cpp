// The least each game-state stand-in does until its module is built (see StatePending.h), over plain
// static records.
#include "game/state/StatePending.h"

#include <cstring>

#include "game/state/voraBrowserData.h"

void kmqujReadCrossData(qujCrossData* data, int32_t n) {
  (void)data;
  (void)n;
}
void kmhobiReloadCrossword() {}
void kmhobiInitNameCard() {}

float kmvoraGetPsyTestAnalyzeRatio() { return 0.0f; }
int32_t kmvoraGetPsyKensaResult(int32_t n) {
  (void)n;
  return -1;
}
void kmvoraSetPsyKensaResult(int32_t n, int32_t result) {
  (void)n;
  (void)result;
}

void kmvoraResetJigsawPieces() {}
void kmvoraClearSendStock() {
  int32_t size;
  voraBrowserData* browser = (voraBrowserData*)kmvoraGetBrowserData(&size);
  std::memset(browser->sendStock, 0, sizeof browser->sendStock);
  browser->sendNum = 0;
  browser->sendCounter = 0;
}
void kmvoraClearBonusJigsawID() {
  int32_t size;
  voraBrowserData* browser = (voraBrowserData*)kmvoraGetBrowserData(&size);
  std::memset(browser->clearedAtNewGame, 0, sizeof browser->clearedAtNewGame);
}
