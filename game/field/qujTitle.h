// The title screen (KM_TASK_TITLE, title mode only): three boot logos once per program run, then the
// title picture with three items: a new game (the field on map 5), continuing the saved game (loads
// "REVO.BIN", then "KMCW.BIN" with a dialog for each way that load can fail, and enters the field on
// map 3) and the staff roll. At its start the title asks the savedata dialog's size query whether a
// save exists, to put the cursor on "continue".
#pragma once

#include <cstdint>

enum { QUJ_TITLE_ITEMS = 3 };

struct QujTitleState {
  int32_t phase;  // 0 the save-file check, 1 the title
  int32_t state;
  int32_t counter;                     // +1 at the end of every title frame
  int32_t changeTarget;                // KM_MODE, -1 none
  int32_t nextMap;                     // the map the field is entered on
  int32_t cursor;                      // 0 new game, 1 continue, 2 staff roll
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
