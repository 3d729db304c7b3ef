/*
 * Keeps the title record and stores the start arguments in it.
 */
#include "game/field/qujTitleState.h"

QujTitleState qujTitleState;

void qujTitleSetLaunch(uint8_t flag, int32_t argCount) {
  qujTitleState.launchFlag = flag;
  qujTitleState.launchArgCount = argCount;
}
