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
