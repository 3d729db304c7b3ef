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
void qujDebugMenuStartUp();
void qujSaveStartUp();
void qujModeChangeStartUp();
void qujLoadingStartUp();
void qujSampleStartUp();
void qujLoadingImageModeInit();
void qujLoadingImageModeExit();
void qujLoadingImageFrame();
int32_t qujLoadingIsDone();
// KM_TASK_DEBUG
void qujDebugTaskInit();
void qujDebugTaskFrame();
void qujDebugTaskExit();
// KM_TASK_TITLE
void qujTitleTaskInit();
void qujTitleTaskFrame();
void qujTitleTaskExit();
// KM_TASK_DEBUGMENU
void qujDebugMenuTaskInit();
void qujDebugMenuTaskFrame();
void qujDebugMenuTaskExit();
// KM_TASK_SAMPLE
void qujSampleTaskInit();
void qujSampleTaskFrame();
void qujSampleTaskExit();
// KM_TASK_SCENE
void qujSceneTaskInit();
void qujSceneTaskFrame();
void qujSceneTaskExit();
// KM_TASK_SAVE
void qujSaveTaskInit();
void qujSaveTaskFrame();
void qujSaveTaskExit();
// KM_TASK_STAFFROLL
void qujStaffRollTaskInit();
void qujStaffRollTaskFrame();
void qujStaffRollTaskExit();
// KM_TASK_CWLOAD
void qujCwLoadTaskInit();
void qujCwLoadTaskFrame();
void qujCwLoadTaskExit();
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

// ---- What the event script calls of the field modules not built yet.
// The camera.
int32_t qujCameraGetType();
void qujCameraSetType(int32_t type);
void qujCameraSetTypeTarget(int32_t type, int32_t slot);
void qujCameraSetPos(const K5WVector* eye);
void qujCameraSetPosTarget(const K5WVector* eye, const K5WVector* lookAt);
int32_t qujCameraUpdate();
void qujCameraGetPos(K5WVector* out);
void qujCameraGetTargetOffset(int32_t model, K5WVector* out);
void qujCameraGetEyeOffset(int32_t model, K5WVector* out);
// Character slots and the player.
int32_t qujPlayerGetCharaSlot();
void qujCharaGetPos(int32_t slot, K5WVector* out);
void qujCharaSetPos(int32_t slot, const K5WVector* pos);
void qujCharaGetRot(int32_t slot, K5WVector* out);
void qujCharaSetRot(int32_t slot, const K5WVector* rot);
void qujCharaGetScale(int32_t slot, K5WVector* out);
void qujCharaSetScale(int32_t slot, const K5WVector* scale);
void qujCharaScaleTo(int32_t slot, const K5WVector* scale);
void qujCharaMoveTo(int32_t slot, const K5WVector* pos);
uint8_t qujCharaIsMoving(int32_t slot);
uint8_t qujCharaIsTurning(int32_t slot);
float qujCharaTurnToPoint(int32_t slot, const K5WVector* point);
void qujCharaPlayMotion(int32_t slot, int32_t m, uint8_t loop);
uint8_t qujCharaIsMotionPlaying(int32_t slot);
int32_t qujCharaGetMotion(int32_t slot);
void qujCharaPlayIdleMotion(int32_t slot, uint8_t loop);
void qujCharaPlayTalkMotion(int32_t slot, uint8_t loop);
void qujCharaPlayExtraMotion(int32_t slot, uint8_t loop);
void qujCharaSetMotionLoop(int32_t slot, uint8_t loop);
void qujCharaSetTalkAnim(int32_t slot, uint8_t on);
uint8_t qujCharaGetTalkAnim(int32_t slot);
void qujCharaSetVisible(int32_t slot, uint8_t visible);
void qujCharaSetNodeVisible(int32_t slot, int32_t node, uint8_t on);
void qujCharaGetBoneMidPos(int32_t slot, int32_t a, int32_t b, K5WVector* out);
uint8_t qujPlayerIsMotionPlaying();
void qujPlayerGetHoldPos(K5WVector* out);
void qujPlayerSetPartsVisible(uint8_t visible);
void qujPlayerGetGridPos(int32_t* out);
int32_t qujPlayerFindPutCell(int32_t* x, int32_t* z);
// Map objects.
int32_t qujObjectGetModelId(int32_t id);
void qujObjectGetPos(int32_t id, K5WVector* out);
void qujObjectGetRot(int32_t id, K5WVector* out);
void qujObjectGetScale(int32_t id, K5WVector* out);
uint8_t qujObjectIsVisible(int32_t id);
void qujObjectSetNodeVisible(int32_t id, int32_t node, uint8_t on);
void qujObjectSetAlpha(int32_t id, float alpha);
int32_t qujObjectFindAtCell(int32_t x, int32_t z);
int32_t qujObjectFindSignboardAtCell(int32_t x, int32_t z);
// Item objects and field items.
int32_t qujItemObjectCreate(const QUJMODELINFO* row);
void qujItemObjectDeleteOrder(int32_t slot);
int32_t qujItemObjectGetModelId(int32_t slot);
uint8_t qujItemObjectIsUsed(int32_t slot);
uint8_t kmtezItemObjectGetVisibleFlag(int32_t slot);
void qujItemObjectGetPos(int32_t slot, K5WVector* out);
void qujItemObjectSetPos(int32_t slot, const K5WVector* pos);
void qujItemObjectGetRot(int32_t slot, K5WVector* out);
void qujItemObjectSetRot(int32_t slot, const K5WVector* rot);
void qujItemObjectGetScale(int32_t slot, K5WVector* out);
void qujItemObjectSetScale(int32_t slot, const K5WVector* scale);
void qujItemObjectSetVisibleFlag(int32_t slot, uint8_t flag);
void qujItemObjectSetGravityFlag(int32_t slot, uint8_t flag);
int32_t qujItemObjectFindAtCell(int32_t x, int32_t z);
int32_t qujFieldItemMoveObject(int32_t itemObject, int32_t x, int32_t z);
void qujAddFieldItem(int32_t map, int32_t x, int32_t z, int32_t model);
void qujClearFieldCell(int32_t map, int32_t x, int32_t z);
// Colour fades and light colours.
void qujFadeStart(const float from[4], const float to[4], float frames);
void qujLightSetColour(int32_t light, const float colour[4], float frames);
