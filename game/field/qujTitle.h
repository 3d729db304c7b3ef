// The title screen (KM_TASK_TITLE, title mode only): three boot logos once per program run, then the
// title picture with three items: a new game (the field on map 5), continuing the saved game (loads
// "REVO.BIN", then "KMCW.BIN" with a dialog for each way that load can fail, and enters the field on
// map 3) and the staff roll. At its start the title asks the savedata dialog's size query whether a
// save exists, to put the cursor on "continue".
#pragma once

#include <cstdint>

// The menu items, in the order of the cursor.
enum qujTitleItem : int32_t {
  QUJ_TITLE_ITEM_NEW_GAME = 0,
  QUJ_TITLE_ITEM_CONTINUE = 1,
  QUJ_TITLE_ITEM_STAFF_ROLL = 2,
  QUJ_TITLE_ITEMS = 3,
};

enum qujTitlePhase : int32_t {
  QUJ_TITLE_PHASE_CHECK = 0,  // the save-file check
  QUJ_TITLE_PHASE_MAIN = 1,   // the logos and the title
};

// The states of the save-file check.
enum qujTitleCheckStep : int32_t {
  QUJ_TITLE_CHECK_QUERY = 0,       // starts the savedata dialog's size query
  QUJ_TITLE_CHECK_QUERY_WAIT = 1,  // waits for its answer
  QUJ_TITLE_CHECK_DONE = 10,       // on to the title, with or without the logos
};

// The states of the title. Tests set and compare these numbers.
enum qujTitleStep : int32_t {
  // each logo fades in, holds and fades out: three states a logo
  QUJ_TITLE_STEP_LOGO_A_IN = 0,
  QUJ_TITLE_STEP_LOGO_A_HOLD = 1,
  QUJ_TITLE_STEP_LOGO_A_OUT = 2,
  QUJ_TITLE_STEP_LOGO_B_IN = 3,
  QUJ_TITLE_STEP_LOGO_B_HOLD = 4,
  QUJ_TITLE_STEP_LOGO_B_OUT = 5,
  QUJ_TITLE_STEP_LOGO_C_IN = 6,
  QUJ_TITLE_STEP_LOGO_C_HOLD = 7,
  QUJ_TITLE_STEP_LOGO_C_OUT = 8,
  QUJ_TITLE_STEP_TITLE_IN = 9,          // the title picture fades in, then the music starts
  QUJ_TITLE_STEP_MENU = 10,             // the menu takes input
  QUJ_TITLE_STEP_PAUSE_MUSIC = 90,      // continue chosen
  QUJ_TITLE_STEP_PAUSE_WAIT = 91,       // 6 frames
  QUJ_TITLE_STEP_LOAD_GAME = 100,       // requests the load of the saved game
  QUJ_TITLE_STEP_LOAD_GAME_WAIT = 101,  // its end: on, or back to the menu
  QUJ_TITLE_STEP_LOADED = 200,
  QUJ_TITLE_STEP_CROSS_DELAY = 201,       // 30 frames
  QUJ_TITLE_STEP_CROSS_LOAD = 202,        // requests the load of the crossword
  QUJ_TITLE_STEP_CROSS_LOAD_WAIT = 203,   // its end: by the result
  QUJ_TITLE_STEP_ASK_CARD_REMOVED = 204,  // the four yes/no dialogs of a failed crossword load
  QUJ_TITLE_STEP_ASK_BROKEN = 205,
  QUJ_TITLE_STEP_ASK_ACCESS_ERROR = 206,
  QUJ_TITLE_STEP_ASK_NO_DATA = 207,
  QUJ_TITLE_STEP_ANSWER = 208,        // yes: on without the crossword; no: the autoload notice
  QUJ_TITLE_STEP_NOTICE_DELAY = 209,  // 16 frames
  QUJ_TITLE_STEP_NOTICE = 210,        // the autoload notice, closed by cross
  QUJ_TITLE_STEP_CROSS_RELOAD = 211,  // requests the crossword load again
  QUJ_TITLE_STEP_CROSS_RELOAD_WAIT = 212,
  QUJ_TITLE_STEP_ENTER_FIELD = 400,  // enters the field on map 3
  QUJ_TITLE_STEP_LEAVING = 999,      // waits for the mode change
};

// The name of a title state for the trace ("?" for a number that is none).
const char* qujTitleStepName(int32_t step);

struct QujTitleState {
  int32_t phase;                       // qujTitlePhase
  int32_t state;                       // qujTitleCheckStep or qujTitleStep, by the phase
  int32_t counter;                     // +1 at the end of every title frame
  int32_t changeTarget;                // KM_MODE, -1 none
  int32_t nextMap;                     // the map the field is entered on
  int32_t cursor;                      // qujTitleItem
  int32_t title, logoA, logoB, logoC;  // sprites
  int32_t item[QUJ_TITLE_ITEMS];
  float alphaTitle, alphaA, alphaB, alphaC;
  int32_t musicSize;
  void* music;
  // Written by the program start from its arguments and by the title: the logo-shown flag (1 once the
  // logos were shown or skipped) and the return-to-title flag (1 makes the next title skip the logos
  // and the save-file check; the program start stores its argument count there).
  uint8_t launchFlag;
  int32_t launchArgCount;
};

extern QujTitleState qujTitleState;

// The launch flag and argument count, as the main function reads them from the start arguments.
void qujTitleSetLaunch(uint8_t flag, int32_t argCount);

void qujTitleStartUp();
void qujTitleTaskInit();
void qujTitleTaskFrame();
void qujTitleTaskExit();
void qujTitleCheckPhase();
void qujTitleMainPhase();
