// Stand-ins of the windows and menus until their modules are built: the start-up hooks and task
// functions of the game's tables. Whoever builds a function deletes it here and in HobiPending.cpp
// and declares it in its module's own header.
#pragma once

#include <cstdint>
#include <string>

// The game state's message composed from the three psychology examination results: none until the
// composition is built.
const char* kmwemGetSendMessage();
