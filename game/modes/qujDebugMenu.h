// The debug start menu (KM_TASK_DEBUGMENU in KM_MODE_DEBUGMENU): eight lines of settings drawn as
// debug text and changed with the pad (map, mode, money, an item, the residents' debug switch, the
// opened areas, a play counter, a game clock set by hand); START begins the game on the chosen map in
// the chosen mode. It is also the way a test run starts directly on a map: the options --debug-menu
// (start in this menu) and --debug-start MAP (start in it with MAP chosen and START taken at once).
#pragma once

#include <cstdint>

struct QujDebugMenuState {
  int32_t row;           // selected line 0-7
  int32_t map;           // qujMapID to start on
  int32_t mode;          // KM_MODE to start in
  int32_t money;         // money to give
  int32_t item;          // wemItemID of the item line (not bounded)
  int32_t residents;     // residents' debug switch shown, 0 or 1
  int32_t stage;         // area stage 0-23 (shown as 1-24)
  int32_t counterKind;   // 0-11
  int32_t counterValue;  // 0-7
  int32_t timeCursor;    // 0-4: year, month, day, hour, minute
  int32_t timeToSet[7];  // year, month, day, hour, minute, second, day of the week
  int32_t timeShown[7];
  uint8_t setTime;     // 1: the time to set is applied on START
  int32_t frameCount;  // frames the task has run, never reset
};

// The menu's record (tests and the drawer read it).
const QujDebugMenuState* qujDebugMenuGetState();

// Start-up hook: the menu's defaults (row 0, map 1, mode 1, money 100000); with --debug-menu or
// --debug-start it also makes the menu the program's start mode.
void qujDebugMenuStartUp();
// Task hooks.
void qujDebugMenuTaskInit();
void qujDebugMenuTaskFrame();
void qujDebugMenuTaskExit();
// Begins the game with the menu's values (the frame calls it on START). Returns 0 when the map
// cannot be started ("Invalid Map."), 1 when the mode change was requested.
int32_t qujDebugMenuStart();

// The counter table entry (kind 0-11, value 0-7), -1 where none; its name.
int32_t qujDebugMenuGetCounterEntry(int32_t kind, int32_t value);
const char* qujDebugMenuGetCounterName(int32_t kind);
// The mode names of the mode line (KM_MODE 0-16).
const char* qujDebugMenuGetModeName(int32_t mode);
