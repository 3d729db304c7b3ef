// The least each mini-event stand-in does until its module is built (see EventsPending.h).
#include "game/events/EventsPending.h"
#include "gxo/GxoDebug.h"

#include <cstdlib>

#include "game/state/bixSaveData.h"
#include "game/state/wemPlayer.h"

// The hooks of the modules not built yet.
