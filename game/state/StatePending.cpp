// Empty hooks until their modules are built (see StatePending.h).
#include "game/state/StatePending.h"

#include "gxo/GxoSfx.h"

// a new game in memory at start-up
void kmwemStartUpGame() {}
// game state at mode entry
void kmwemInitGame() {}
// game clock and fortune every frame
void kmwemFrameGame() {}
// game state at mode exit
void kmwemExitGame() {}
// never called
void kmwemShutDownGame() {}
// fills the field's sound-effect list; the number of entries
int32_t kmwemMakeFieldSoundTable() { return 0; }
// the field's sound-effect list
static GXOSFXSOUND wemFieldSoundTable[100];
GXOSFXSOUND* kmwemGetFieldSoundTable() { return wemFieldSoundTable; }
