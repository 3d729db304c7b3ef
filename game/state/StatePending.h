// Game state hooks that the framework's start-up, frame loop and task tables call, until the game state builds them.
// Whoever builds a function deletes it here and in the .cpp beside this file and declares it in its
// module's own header.
#pragma once

#include <cstdint>

void kmwemStartUpGame();
void kmwemInitGame();
void kmwemFrameGame();
void kmwemExitGame();
void kmwemShutDownGame();
int32_t kmwemMakeFieldSoundTable();

struct GXOSFXSOUND;
// The field's sound-effect list of the current mode (100 entries).
GXOSFXSOUND* kmwemGetFieldSoundTable();
