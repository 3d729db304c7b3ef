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

// The game state's message composed from the three psychology examination results: none until the
// composition is built.
const char* kmwemGetSendMessage();
