// The mini-event host: the field's small events, the field effects and co-op island play are modules
// with up to five hooks (start-up once per program run, init on entry to a field mode, field entry
// while the field task sets up a map, frame, exit). The host calls them in fixed orders from one table
// of modules; it keeps no state of its own besides that table. It is the task KM_TASK_MISC plus the
// start-up and field-entry functions; KM_TASK_EVENT belongs here too and only logs.
#pragma once

#include <cstdint>

// The modules of the host's table.
enum BixModule : int32_t {
  BIX_MODULE_ANGEL = 0,   // guardian angel
  BIX_MODULE_TREE,        // growing trees
  BIX_MODULE_OBAKE,       // ghosts
  BIX_MODULE_URANAISOU,   // fortune grass
  BIX_MODULE_BUTTERFLY,   // butterflies
  BIX_MODULE_KINGYO,      // fishing
  BIX_MODULE_SAGASHI,     // treasure search
  BIX_MODULE_STARPIECE,   // star pieces
  BIX_MODULE_MAYOI,       // maze cave
  BIX_MODULE_STATUE,      // golden statues
  BIX_MODULE_ROCK,        // rocks
  BIX_MODULE_EFFECT,      // field effects
  BIX_MODULE_LAN_ISLAND,  // co-op island (handed down by co-op play)
  BIX_MODULE_LAN_AVATAR,  // co-op partner avatars' step (handed down by co-op play)
  BIX_MODULE_MAX
};

using BixHook = void (*)();

// One module's hooks; a null hook is one the module does not have.
struct BixModuleHooks {
  const char* name;
  BixHook startUp, init, fieldEnter, frame, exit;
};
using BixModuleTable = BixModuleHooks[BIX_MODULE_MAX];

// The game's own table (co-op's two rows empty until co-op play hands its hooks down).
const BixModuleTable& bixDefaultModuleTable();
// Co-op play hands down its island module (start-up, init, frame, exit) and its avatars' frame step
// before anything runs (kept, not copied; null removes them).
void kmbixSetLanHooks(const BixModuleHooks* island, const BixModuleHooks* avatar);
// The table the host walks (kept, not copied); null restores the game's own. Tests put recording
// modules here.
void bixSetModuleTable(const BixModuleTable* table);

// Start-up hooks of every module, once per program run, before the ini file is read.
void bixStartUp();
// Field-entry hooks (growing trees, golden statues, fishing), after the grid's map objects exist and
// before the warp doors.
void bixFieldEnter();
// KM_TASK_MISC: init, frame and exit hooks.
void bixInitMiscProc();
void bixMiscProc();
void bixExitMiscProc();
// KM_TASK_EVENT: each only logs.
void wemEventInit();
void wemEventExec();
void wemEventExit();
