// The game as the programs hand it to the layers below: the framework's table of start-up hooks, task
// rows and services (gxo/kmGameImport.h), and the game state's table of the modules above it
// (game/state/kmStateImport.h).
#pragma once

// Hands the framework and the game state their tables. The programs call it first thing in main.
void kmInstallGame();
