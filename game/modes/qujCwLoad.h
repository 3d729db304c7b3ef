// The crossword autoload (KM_TASK_CWLOAD in KM_MODE_CWLOAD, the start mode of a program started with
// "room"): loads the saved game, then the downloaded crossword, asks the player what to do when either
// fails, and enters the field (or goes back to the title).
#pragma once

#include <cstdint>

// The states of the autoload. Tests compare these numbers.
enum qujCwLoadStep : int32_t {
  QUJ_CWLOAD_START = 0,
  QUJ_CWLOAD_LOAD_GAME = 1,       // requests the load of the saved game
  QUJ_CWLOAD_LOAD_GAME_WAIT = 2,  // its end: on, or the question below
  QUJ_CWLOAD_LOADED = 3,
  QUJ_CWLOAD_ASK_TITLE = 4,         // "back to the title without a load?"
  QUJ_CWLOAD_ASK_TITLE_ANSWER = 5,  // yes: the title; no: the load again
  QUJ_CWLOAD_CROSS_DELAY = 6,       // 30 frames
  QUJ_CWLOAD_CROSS_LOAD = 7,        // requests the load of the crossword
  QUJ_CWLOAD_CROSS_LOAD_WAIT = 8,   // its end: by the result
  QUJ_CWLOAD_ASK_CARD_REMOVED = 9,  // the four yes/no dialogs of a failed crossword load
  QUJ_CWLOAD_ASK_BROKEN = 10,
  QUJ_CWLOAD_ASK_ACCESS_ERROR = 11,
  QUJ_CWLOAD_ASK_NO_DATA = 12,
  QUJ_CWLOAD_ANSWER = 13,        // yes: on without the crossword; no: the autoload notice
  QUJ_CWLOAD_NOTICE_DELAY = 14,  // 16 frames, then the notice once the last dialog has closed
  QUJ_CWLOAD_NOTICE = 15,        // the autoload notice, closed by cross
  QUJ_CWLOAD_CROSS_RELOAD = 16,  // requests the crossword load again
  QUJ_CWLOAD_CROSS_RELOAD_WAIT = 17,
  QUJ_CWLOAD_ENTER_FIELD = 18,  // applies the loaded game and enters the field
  QUJ_CWLOAD_TO_TITLE = 19,
  QUJ_CWLOAD_DONE = 20,  // waits for the mode change
};

struct QujCwLoadState {
  int32_t state;    // qujCwLoadStep
  int32_t counter;  // frames in the waiting states
};

const QujCwLoadState* qujCwLoadGetState();

void qujCwLoadTaskInit();
void qujCwLoadTaskFrame();
void qujCwLoadTaskExit();
