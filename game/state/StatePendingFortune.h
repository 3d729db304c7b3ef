// Temporary stand-ins for the game-state services that the fortune code calls and whose own modules
// are not built yet: the crossword of the week.
// Whoever builds a real module deletes its part here (and in StatePendingFortune.cpp) and points the
// includes at the real header.
#pragma once

#include <cstdint>

// The game clock, the event flags and the player record are built: their headers are included here for the fortune
// code that still includes this file.
#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"

#include "game/state/wemPlayer.h"

// Crossword of the week.
int32_t kmwemGetCrossMapID();
