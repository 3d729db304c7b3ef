// Temporary stand-ins for game-state services (see StatePendingFortune.h): the least each one must do
// for the fortune code.
#include "game/state/StatePendingFortune.h"

int32_t kmwemGetCrossMapID() { return 0; }
