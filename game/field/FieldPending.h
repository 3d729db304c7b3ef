// Stand-ins of the field world until its modules are built: the start-up hooks and task functions
// of the game's tables, and the services the framework and the game state call. Whoever builds a
// function deletes it here and in FieldPending.cpp and declares it in its module's own header.
#pragma once

#include <cstdint>

#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujScreenFx.h"
#include "k5w/K5WMath.h"

void qujTitleStartUp();
void qujSceneStartUp();
void qujSaveStartUp();
void qujModeChangeStartUp();
void qujLoadingStartUp();
void qujLoadingImageModeInit();
void qujLoadingImageModeExit();
void qujLoadingImageFrame();
int32_t qujLoadingIsDone();
// KM_TASK_TITLE
void qujTitleTaskInit();
void qujTitleTaskFrame();
void qujTitleTaskExit();
// KM_TASK_SCENE
void qujSceneTaskInit();
void qujSceneTaskFrame();
void qujSceneTaskExit();
// KM_TASK_SAVE
void qujSaveTaskInit();
void qujSaveTaskFrame();
void qujSaveTaskExit();
// KM_TASK_MODECHANGE
void qujModeChangeTaskInit();
void qujModeChangeTaskFrame();
void qujModeChangeTaskExit();

// The loading screen's part in the texture purge: adds 1 to counts[id] for every texture it holds on
// to.
void qujLoadingImageHoldTexture(int32_t* counts);

// ---- What the field task and the map manager call of the modules not built yet.

// Warp doors: the eight door records of a map (state -1: no door). No door is set up yet.
enum { QUJ_WARP_DOORS_PER_MAP = 8 };
struct QUJWARPDOOR {
  int32_t state;  // -1 none, 0 open, 1 opened by its key, 2 closed, 3 not on Tuesdays, 4 not on Thursdays
  int32_t triggerX, triggerZ;
  int32_t objectX, objectZ;
  int32_t destMap;
  int32_t destX, destZ;
  float rotation;  // degrees
  int32_t type;    // 0 door, 1 warp pad, 2, 3 statue gate, -1 no model
  int32_t key;     // the item that opens it; 225-228 for the four warp points
};
QUJWARPDOOR* qujWarpDoorGetMapDoors(int32_t map);
int32_t qujAreAllStatuesPlaced();
void qujSetStatueGateState(int32_t state);
// Rain and snow effects.
void qujRainInit();
void qujRainFrame();
void qujRainOn();
void qujRainOff();
void qujSnowInit();
void qujSnowFrame();
void qujSnowOn();
void qujSnowOff();
// The door whose trigger cell is (x, z) on the map, none.
const QUJWARPDOOR* qujWarpDoorGetAtCell(int32_t map, int32_t x, int32_t z);
// The map and trigger cell of the door opened by a key: 1 when found.
int32_t qujWarpDoorFindTriggerByKey(int32_t key, int32_t* map, int32_t* x, int32_t* z);
// The loading screen's queue: entry kinds, the target mode, its done flag.
enum { QUJ_LOADING_CT = 0, QUJ_LOADING_GMA = 1 };
void qujLoadingReset(int32_t targetMode);
void qujLoadingAdd(int32_t kind, const char* path, int32_t type, int32_t section);
void qujLoadingSetDone(int32_t value);
// The mode change: the target mode through the transition mode.
void qujChangeMode(int32_t targetMode, int32_t kind);
// The mode change of kind 0 that also stops the area music.
void qujChangeModeStopMusic(int32_t targetMode);
// The save task's loads: requests, their pending flags, and the crossword setter's answer (0 taken,
// -1 refused). Nothing is loaded yet: a request ends at once with the framework's last utility result.
void qujLoadGame();
void qujLoadCrossData();
int32_t qujIsGameLoading();
int32_t qujIsCrossLoading();
int32_t qujGetCrossLoadResult();

// ---- What the main menu calls of the field modules not built yet.
// The save task's wiped request: kind 0 writes the game's save file, any other kind deletes it;
// keepClosed leaves the picture closed afterwards. Ignored while a request runs.
void qujSaveRequest(int32_t kind, int32_t keepClosed);

// ---- What the event script calls of the field modules not built yet.
// A grid cell of a map emptied.
void qujClearFieldCell(int32_t map, int32_t x, int32_t z);
