// The game-state services that the fortune code calls, once stand-ins and now all built: their headers
// are included here for the code that still includes this file.
#pragma once

#include <cstdint>

#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
