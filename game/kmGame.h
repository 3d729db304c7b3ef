// The game as the programs hand it to the layers below: the framework's table of start-up hooks, task
// rows and services (gxo/kmGameImport.h), and the game state's table of the modules above it
// (game/state/kmStateImport.h).
#pragma once

// Hands the framework and the game state their tables. The programs call it first thing in main.
void kmInstallGame();

// The online task's hooks (KM_TASK_ONLINE). Each program's variant defines them: netquj with the online
// task's, quj with hooks that do nothing.
struct KmOnlineTask {
  void (*init)();
  void (*frame)();
  void (*exit)();
};
extern const KmOnlineTask kmOnlineTask;
