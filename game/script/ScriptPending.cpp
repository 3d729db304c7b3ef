// The least each script and resident stand-in does until its module is built (see ScriptPending.h).
#include "game/script/ScriptPending.h"

#include <cstdarg>
#include <cstdlib>

#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"
#include "gxo/GxoDebug.h"
#include "platform/PlatformLog.h"

// The script and resident services the game state calls.
