// The crossword autoload (KM_TASK_CWLOAD in KM_MODE_CWLOAD, the start mode of a program started with
// "room"): loads the saved game, then the downloaded crossword, asks the player what to do when either
// fails, and enters the field (or goes back to the title).
#pragma once

#include <cstdint>

struct QujCwLoadState {
  int32_t state;    // 0-20
  int32_t counter;  // frames in the waiting states
};

const QujCwLoadState* qujCwLoadGetState();

void qujCwLoadTaskInit();
void qujCwLoadTaskFrame();
void qujCwLoadTaskExit();
