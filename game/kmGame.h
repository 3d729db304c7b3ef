// The game as the programs hand it to the layers below: the framework's table of start-up hooks, task
// rows and services (gxo/kmGameImport.h), the game state's and the field's tables of the modules above
// them (game/state/kmStateImport.h, game/field/kmFieldImport.h), and the hooks lower modules call upward.
#pragma once

// Hands the framework, the game state, the field and the lower modules their tables. The programs call it
// first thing in main.
void kmInstallGame();

// The online task's hooks (KM_TASK_ONLINE). Each program's variant defines them: netquj with the online
// task's, quj with hooks that do nothing.
struct KmOnlineTask {
  void (*init)();
  void (*frame)();
  void (*exit)();
};
extern const KmOnlineTask kmOnlineTask;
