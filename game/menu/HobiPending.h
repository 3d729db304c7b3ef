// Stand-ins of the windows and menus until their modules are built: the start-up hooks and task
// functions of the game's tables. Whoever builds a function deletes it here and in HobiPending.cpp
// and declares it in its module's own header.
#pragma once

#include <cstdint>
#include <string>

void hobiCrosswordStartUp();

// The main menu's pages that are not built yet: the open and close hooks do nothing, the update hook
// refuses (sound 2) and goes back to the list.
void hobiMenuPendingPageOpen();
int32_t hobiMenuPendingPageUpdate();
void hobiMenuPendingPageClose();
// The room's PC page: -1 when it has ended (at once).
int32_t hobiRoomPCPage();
// The crossword window, which the main menu takes down.
void kmhobiCloseCrossword();

// The crossword window's reload of the crossword of the week (the day change): reads it into the
// window's working record.
void hobiReloadCrossData();

// Window modules of the window task's lists that are not built yet: their Load, Init, Term and Update
// hooks do nothing.
// clang-format off
#define HOBI_PENDING_WINDOW_MODULES(X)                                                \
  X(hobiCrossword) X(hobiIslandMapWin) \
  X(hobiStarPanelWin)
// clang-format on
#define HOBI_PENDING_HOOKS(m) \
  void m##Load();             \
  void m##Init();             \
  void m##Term();             \
  void m##Update();
HOBI_PENDING_WINDOW_MODULES(HOBI_PENDING_HOOKS)
#undef HOBI_PENDING_HOOKS

// The size class of today's crossword (1-4), -1 while the crossword window is not built.
int32_t kmhobiGetCrosswordSize();
// The crossword cell check of a cell (column, row) of the current grid: 0 for a cell that gets a
// monument, -1 otherwise (every cell while the crossword window is not built).
int32_t kmhobiCrossCellCheck(int32_t column, int32_t row);
// The crossword window's texts of the current puzzle (of the second island when `second` is 1).
const char* kmhobiGetCrossTitle(int32_t second);
const char* kmhobiGetCrossComment(int32_t second);
// The crossword hint view of a cell.
void kmhobiOpenCrossHint(int32_t x, int32_t y, int32_t mode);
void kmhobiCloseCrossHint();
// The star panel view.
void kmhobiOpenStarPanelView(int32_t panel);
void kmhobiCloseStarPanelView();

// The game state's message composed from the three psychology examination results: none until the
// composition is built.
const char* kmwemGetSendMessage();
