// The game as the programs hand it to the layers below: the framework's table of start-up hooks, task
// rows and services (gxo/kmGameImport.h).
#pragma once

// Hands the framework the game's table. The programs call it first thing in main.
void kmInstallGame();
