// The title task's record, as far as the program's main function fills it from the start arguments.
#pragma once

#include <cstdint>

struct QujTitleState {
  uint8_t launchFlag;      // 1 when started with "fromqdnv" or "room"
  int32_t launchArgCount;  // the argument count of a "fromqdnv" start
};

extern QujTitleState qujTitleState;

// The launch flag and argument count, as the main function reads them from the start arguments.
void qujTitleSetLaunch(uint8_t flag, int32_t argCount);
