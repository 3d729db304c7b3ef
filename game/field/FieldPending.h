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

// The field services the game state calls (through its table of the modules above it).
// Starts the player's collapse once (the HP operations call it whenever HP is left at 0).
void qujPlayerSetDead();
// Plays the level-up effect (called once after one or more level-ups).
void qujPlayerStartLevelUp();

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
// What the player task runs of the item actions and the travel and condition sequences: 1 while the
// item message sequence runs; the door sequence's reset; the sequences of a frame in their order; the
// outfit parts registered again; the collapse.
int32_t qujPlayerIsEventPending();
void qujPlayerResetDoor();
void qujPlayerRunSequences();
void qujPlayerReloadParts();
void qujPlayerDie();
// The door whose trigger cell is (x, z) on the map, none; the statue gate's warp menu; the warp
// through a door.
const QUJWARPDOOR* qujWarpDoorGetAtCell(int32_t map, int32_t x, int32_t z);
void qujPlayerOpenWarpMenu();
void qujPlayerStartWarp(const QUJWARPDOOR* door);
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
// The player goes to bed (the bed cell of the room).
void qujPlayerStartSleep();
// The outfit change (-1 keeps a part, glasses -2 takes them off), done when no change is pending, and
// the messages after putting an item on or taking it off.
void qujPlayerRequestOutfit(int32_t head, int32_t upper, int32_t lower, int32_t glasses);
int32_t qujPlayerIsOutfitDone();
void qujPlayerStartEquipMsg(int32_t model);
void qujPlayerStartRemoveMsg(int32_t model);
// The save task's wiped request: kind 0 writes the game's save file, any other kind deletes it;
// keepClosed leaves the picture closed afterwards. Ignored while a request runs.
void qujSaveRequest(int32_t kind, int32_t keepClosed);

// ---- What the event script calls of the field modules not built yet.
// The player's free cell to put an item on (-1 none); a grid cell of a map emptied.
int32_t qujPlayerFindPutCell(int32_t* x, int32_t* z);
void qujClearFieldCell(int32_t map, int32_t x, int32_t z);
