// Stand-ins of the event script and the residents until their modules are built: the start-up hooks
// and task functions of the game's tables, and the services the game state calls (the script work
// record, the command records, the daily resident layout and its record, the random blood type, the
// debug print). Whoever builds a function deletes it here and in ScriptPending.cpp and declares it in
// its module's own header.
#pragma once

#include <cstdint>

#include "game/state/kmStateImport.h"

// The script and resident services the game state calls (its table of the modules above it).
