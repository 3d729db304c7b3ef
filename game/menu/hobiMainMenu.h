// The main menu (task KM_TASK_MAINMENU): the player's pause menu on the island field. Closed, it
// watches the pad: triangle opens the field list (the room list in the player's room), circle at the
// bed, the PC or the wardrobe of the room starts their sequences. Each entry of a list runs a page
// through a fixed table of open, update and close hooks; the system page saves or deletes the game.
#pragma once

#include <cstdint>

enum hobiMainMenuMode : int32_t {
  MAINMENU_CLOSED = 0,
  MAINMENU_FIELD = 1,
  MAINMENU_ROOM = 2,
};

// The steps of the field and room menus (hobiMainMenuGetStep).
enum hobiMainMenuStep : int32_t {
  MAINMENU_STEP_OPEN_TOP = 0,   // five frames, then the top list opens
  MAINMENU_STEP_TOP = 1,        // the top list's choice
  MAINMENU_STEP_OPEN_PAGE = 2,  // five frames, then the chosen page opens
  MAINMENU_STEP_PAGE = 3,       // the page runs
  MAINMENU_STEP_OPEN_SUB = 4,   // a few frames, then the page's furniture or play page opens
  MAINMENU_STEP_SUB = 5,        // the furniture or play page runs
  MAINMENU_STEP_COUNT
};

// A page's update result.
enum : int32_t {
  HOBI_PAGE_STAY = 0,
  HOBI_PAGE_SUB = 1,
  HOBI_PAGE_BACK = -1,
  HOBI_PAGE_CLOSE = 2,
  HOBI_PAGE_FURNITURE_CLOSE = 99,
};

constexpr int32_t kHobiMainMenuPages = 99;
using hobiMenuPageHook = void (*)();
using hobiMenuPageUpdate = int32_t (*)();

// Task hooks and the start-up hook.
void hobiMainMenuStartUp();
void hobiMainMenuInit();
void hobiMainMenuUpdate();
void hobiMainMenuTerm();

// Closes the menu and every window of its pages within five frames.
void kmhobiCloseMainMenu();
void kmhobiPauseMainMenu();
void kmhobiResumeMainMenu();

// What the menu shows (tests and the pages): the menu mode, the step of its step machine, the
// top selection and the menu window of the top list (-1 when none).
int32_t hobiMainMenuGetMode();
int32_t hobiMainMenuGetStep();
int32_t hobiMainMenuGetTopSelection();
int32_t hobiMainMenuGetTopWin();
int32_t hobiMainMenuGetSystemWin();

// What the pages share with the menu: the place where the field menu was opened (the co-op island,
// maps 82-98, and co-op play running then), the menu's step (a page may send the menu back to its top
// list or have its sub-page opened again), and the clearing a page does before it hands the player
// over (the step, the selections and the list flags; with the mode too for the room's PC).
int32_t hobiMainMenuIsCoopIsland();
int32_t hobiMainMenuIsLanAtOpening();
void hobiMainMenuClearOpening();
void hobiMainMenuSetStep(int32_t step);
void hobiMainMenuSetSubSelection(int32_t entry);
void hobiMainMenuClearChoices();
void hobiMainMenuLeavePC();
