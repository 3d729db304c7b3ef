// Stand-ins of the windows and menus until their modules are built: the start-up hooks and task
// functions of the game's tables. Whoever builds a function deletes it here and in HobiPending.cpp
// and declares it in its module's own header.
#pragma once

#include <cstdint>
#include <string>

// The main menu's pages that are not built yet: the open and close hooks do nothing, the update hook
// refuses (sound 2) and goes back to the list.
void hobiMenuPendingPageOpen();
int32_t hobiMenuPendingPageUpdate();
void hobiMenuPendingPageClose();
// The room's PC page: -1 when it has ended (at once).
int32_t hobiRoomPCPage();
// Window modules of the window task's lists that are not built yet: their Load, Init, Term and Update
// hooks do nothing.
// clang-format off
#define HOBI_PENDING_WINDOW_MODULES(X)                                                \
  X(hobiStarPanelWin)
// clang-format on
#define HOBI_PENDING_HOOKS(m) \
  void m##Load();             \
  void m##Init();             \
  void m##Term();             \
  void m##Update();
HOBI_PENDING_WINDOW_MODULES(HOBI_PENDING_HOOKS)
#undef HOBI_PENDING_HOOKS

// The star panel view.
void kmhobiOpenStarPanelView(int32_t panel);
void kmhobiCloseStarPanelView();

// The game state's message composed from the three psychology examination results: none until the
// composition is built.
const char* kmwemGetSendMessage();
