// The least each field stand-in does until its module is built (see FieldPending.h).
#include "game/field/FieldPending.h"

#include "game/field/qujMap.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DTexAnim.h"
#include "gxo/kmMain.h"
#include "platform/PlatformLog.h"

namespace {

// The mode change: its target and the frames of the transition mode left.
int32_t pendingTargetMode = -1;
int32_t pendingChangeFrames = 0;

}  // namespace

// title start-up
void qujTitleStartUp() {}
// scene task, fade and loading queue reset
void qujSceneStartUp() {}
// debug menu defaults
void qujDebugMenuStartUp() {}
// save task idle
void qujSaveStartUp() {}
// no target mode
void qujModeChangeStartUp() {}
// no loading picture
void qujLoadingStartUp() {}
// sample task start-up
void qujSampleStartUp() {}
// loading picture at mode entry
void qujLoadingImageModeInit() {}
// loading picture forgotten at mode exit
void qujLoadingImageModeExit() {}
// loading picture countdown every frame
void qujLoadingImageFrame() {}
// 1 when the loading screen made the last mode request
int32_t qujLoadingIsDone() { return 0; }
// KM_TASK_DEBUG
void qujDebugTaskInit() {}
void qujDebugTaskFrame() {}
void qujDebugTaskExit() {}
// KM_TASK_TITLE
void qujTitleTaskInit() {}
void qujTitleTaskFrame() {}
void qujTitleTaskExit() {}
// KM_TASK_DEBUGMENU
void qujDebugMenuTaskInit() {}
void qujDebugMenuTaskFrame() {}
void qujDebugMenuTaskExit() {}
// KM_TASK_SAMPLE
void qujSampleTaskInit() {}
void qujSampleTaskFrame() {}
void qujSampleTaskExit() {}
// KM_TASK_SCENE
void qujSceneTaskInit() {}
void qujSceneTaskFrame() {}
void qujSceneTaskExit() {}
// KM_TASK_SAVE
void qujSaveTaskInit() {}
void qujSaveTaskFrame() {}
void qujSaveTaskExit() {}
// KM_TASK_STAFFROLL
void qujStaffRollTaskInit() {}
void qujStaffRollTaskFrame() {}
void qujStaffRollTaskExit() {}
// KM_TASK_CWLOAD
void qujCwLoadTaskInit() {}
void qujCwLoadTaskFrame() {}
void qujCwLoadTaskExit() {}
// KM_TASK_MODECHANGE
void qujModeChangeTaskInit() { pendingChangeFrames = 3; }
// after three frames of a change qujChangeMode asked for: the field's objects, animations, archives and
// section go back, then the target
void qujModeChangeTaskFrame() {
  if (--pendingChangeFrames > 0 || pendingTargetMode < 0) return;
  Gxo3DReleaseObjects();
  Gxo3DReleaseTexAnims();
  GxoReleaseCTList(2);
  GxoResetMemSection(GXO_MEM_SECTION, 6);
  GxoSetMode(pendingTargetMode);
  pendingTargetMode = -1;
}
void qujModeChangeTaskExit() {}

// The field services the game state calls (through its table of the modules above it).
void qujPlayerSetDead() {}

void qujPlayerStartLevelUp() {}

// The loading screen's part in the texture purge.
void qujLoadingImageHoldTexture(int32_t*) {}

// ---- What the field task and the map manager call of the modules not built yet.

QUJWARPDOOR* qujWarpDoorGetMapDoors(int32_t) { return nullptr; }
int32_t qujAreAllStatuesPlaced() { return 0; }
void qujSetStatueGateState(int32_t) {}
void qujRainInit() {}
void qujRainFrame() {}
void qujRainOn() {}
void qujRainOff() {}
void qujSnowInit() {}
void qujSnowFrame() {}
void qujSnowOn() {}
void qujSnowOff() {}
// The item actions, the travel and condition sequences and the doors are not built: nothing runs.
int32_t qujPlayerIsEventPending() { return 0; }
void qujPlayerResetDoor() {}
void qujPlayerRunSequences() {}
void qujPlayerReloadParts() {}
void qujPlayerDie() {}
const QUJWARPDOOR* qujWarpDoorGetAtCell(int32_t, int32_t, int32_t) { return nullptr; }
void qujPlayerOpenWarpMenu() {}
void qujPlayerStartWarp(const QUJWARPDOOR*) {}

void qujLoadingReset(int32_t targetMode) { pendingTargetMode = targetMode; }
void qujLoadingAdd(int32_t, const char*, int32_t, int32_t) {}
void qujLoadingSetDone(int32_t) {}

// The loading mode is not built: a change through it goes straight to its target.
void qujChangeMode(int32_t targetMode, int32_t kind) {
  PlatformTrace("mode change to %d kind %d\n", static_cast<int>(targetMode), static_cast<int>(kind));
  // kind 1 keeps the player's figure; any other kind registers it again at the next entry
  if (kind != 1) qujPlayerClearLoaded();
  qujPlayerSetKeep(qujPlayerIsLoaded() ? 1 : 0);
  if (targetMode != KM_MODE_LOADING || pendingTargetMode < 0) pendingTargetMode = targetMode;
  GxoSetMode(KM_MODE_CHANGE);
}

// ---- What the event script calls of the field modules not built yet: nothing moves, nothing is
// found, no window opens.
int32_t qujCameraGetType() {
  return -1;
}
void qujCameraSetType(int32_t type) {
  (void)type;
}
void qujCameraSetTypeTarget(int32_t type, int32_t slot) {
  (void)type;
  (void)slot;
}
void qujCameraSetPos(const K5WVector* eye) {
  (void)eye;
}
void qujCameraSetPosTarget(const K5WVector* eye, const K5WVector* lookAt) {
  (void)eye;
  (void)lookAt;
}
int32_t qujCameraUpdate() {
  return 0;
}
void qujCameraGetPos(K5WVector* out) {
  *out = K5WVector{0.0f, 0.0f, 0.0f, 1.0f};
}
void qujCameraGetTargetOffset(int32_t model, K5WVector* out) {
  (void)model;
  *out = K5WVector{0.0f, 0.0f, 0.0f, 1.0f};
}
void qujCameraGetEyeOffset(int32_t model, K5WVector* out) {
  (void)model;
  *out = K5WVector{0.0f, 0.0f, 0.0f, 1.0f};
}
int32_t qujPlayerGetCharaSlot() {
  return -1;
}
void qujCharaGetPos(int32_t slot, K5WVector* out) {
  (void)slot;
  *out = K5WVector{0.0f, 0.0f, 0.0f, 1.0f};
}
void qujCharaSetPos(int32_t slot, const K5WVector* pos) {
  (void)slot;
  (void)pos;
}
void qujCharaGetRot(int32_t slot, K5WVector* out) {
  (void)slot;
  *out = K5WVector{0.0f, 0.0f, 0.0f, 1.0f};
}
void qujCharaSetRot(int32_t slot, const K5WVector* rot) {
  (void)slot;
  (void)rot;
}
void qujCharaGetScale(int32_t slot, K5WVector* out) {
  (void)slot;
  *out = K5WVector{0.0f, 0.0f, 0.0f, 1.0f};
}
void qujCharaSetScale(int32_t slot, const K5WVector* scale) {
  (void)slot;
  (void)scale;
}
void qujCharaScaleTo(int32_t slot, const K5WVector* scale) {
  (void)slot;
  (void)scale;
}
void qujCharaMoveTo(int32_t slot, const K5WVector* pos) {
  (void)slot;
  (void)pos;
}
uint8_t qujCharaIsMoving(int32_t slot) {
  (void)slot;
  return 0;
}
uint8_t qujCharaIsTurning(int32_t slot) {
  (void)slot;
  return 0;
}
float qujCharaTurnToPoint(int32_t slot, const K5WVector* point) {
  (void)slot;
  (void)point;
  return 0.0f;
}
void qujCharaPlayMotion(int32_t slot, int32_t m, uint8_t loop) {
  (void)slot;
  (void)m;
  (void)loop;
}
uint8_t qujCharaIsMotionPlaying(int32_t slot) {
  (void)slot;
  return 0;
}
int32_t qujCharaGetMotion(int32_t slot) {
  (void)slot;
  return -1;
}
void qujCharaPlayIdleMotion(int32_t slot, uint8_t loop) {
  (void)slot;
  (void)loop;
}
void qujCharaPlayTalkMotion(int32_t slot, uint8_t loop) {
  (void)slot;
  (void)loop;
}
void qujCharaPlayExtraMotion(int32_t slot, uint8_t loop) {
  (void)slot;
  (void)loop;
}
void qujCharaSetMotionLoop(int32_t slot, uint8_t loop) {
  (void)slot;
  (void)loop;
}
void qujCharaSetTalkAnim(int32_t slot, uint8_t on) {
  (void)slot;
  (void)on;
}
uint8_t qujCharaGetTalkAnim(int32_t slot) {
  (void)slot;
  return 0;
}
void qujCharaSetVisible(int32_t slot, uint8_t visible) {
  (void)slot;
  (void)visible;
}
void qujCharaSetNodeVisible(int32_t slot, int32_t node, uint8_t on) {
  (void)slot;
  (void)node;
  (void)on;
}
void qujCharaGetBoneMidPos(int32_t slot, int32_t a, int32_t b, K5WVector* out) {
  (void)slot;
  (void)a;
  (void)b;
  *out = K5WVector{0.0f, 0.0f, 0.0f, 1.0f};
}
uint8_t qujPlayerIsMotionPlaying() {
  return 0;
}
void qujPlayerGetHoldPos(K5WVector* out) {
  *out = K5WVector{0.0f, 0.0f, 0.0f, 1.0f};
}
void qujPlayerSetPartsVisible(uint8_t visible) {
  (void)visible;
}
void qujPlayerGetGridPos(int32_t* out) {
  out[0] = out[1] = 0;
}
int32_t qujPlayerFindPutCell(int32_t* x, int32_t* z) {
  (void)x;
  (void)z;
  return -1;
}
int32_t qujObjectGetModelId(int32_t id) {
  (void)id;
  return -1;
}
void qujObjectGetPos(int32_t id, K5WVector* out) {
  (void)id;
  *out = K5WVector{0.0f, 0.0f, 0.0f, 1.0f};
}
void qujObjectGetRot(int32_t id, K5WVector* out) {
  (void)id;
  *out = K5WVector{0.0f, 0.0f, 0.0f, 1.0f};
}
void qujObjectGetScale(int32_t id, K5WVector* out) {
  (void)id;
  *out = K5WVector{0.0f, 0.0f, 0.0f, 1.0f};
}
uint8_t qujObjectIsVisible(int32_t id) {
  (void)id;
  return 0;
}
void qujObjectSetNodeVisible(int32_t id, int32_t node, uint8_t on) {
  (void)id;
  (void)node;
  (void)on;
}
void qujObjectSetAlpha(int32_t id, float alpha) {
  (void)id;
  (void)alpha;
}
int32_t qujObjectFindAtCell(int32_t x, int32_t z) {
  (void)x;
  (void)z;
  return -1;
}
int32_t qujObjectFindSignboardAtCell(int32_t x, int32_t z) {
  (void)x;
  (void)z;
  return -1;
}
int32_t qujItemObjectCreate(const QUJMODELINFO* row) {
  (void)row;
  return -1;
}
void qujItemObjectDeleteOrder(int32_t slot) {
  (void)slot;
}
int32_t qujItemObjectGetModelId(int32_t slot) {
  (void)slot;
  return -1;
}
uint8_t qujItemObjectIsUsed(int32_t slot) {
  (void)slot;
  return 0;
}
uint8_t kmtezItemObjectGetVisibleFlag(int32_t slot) {
  (void)slot;
  return 0;
}
void qujItemObjectGetPos(int32_t slot, K5WVector* out) {
  (void)slot;
  *out = K5WVector{0.0f, 0.0f, 0.0f, 1.0f};
}
void qujItemObjectSetPos(int32_t slot, const K5WVector* pos) {
  (void)slot;
  (void)pos;
}
void qujItemObjectGetRot(int32_t slot, K5WVector* out) {
  (void)slot;
  *out = K5WVector{0.0f, 0.0f, 0.0f, 1.0f};
}
void qujItemObjectSetRot(int32_t slot, const K5WVector* rot) {
  (void)slot;
  (void)rot;
}
void qujItemObjectGetScale(int32_t slot, K5WVector* out) {
  (void)slot;
  *out = K5WVector{0.0f, 0.0f, 0.0f, 1.0f};
}
void qujItemObjectSetScale(int32_t slot, const K5WVector* scale) {
  (void)slot;
  (void)scale;
}
void qujItemObjectSetVisibleFlag(int32_t slot, uint8_t flag) {
  (void)slot;
  (void)flag;
}
void qujItemObjectSetGravityFlag(int32_t slot, uint8_t flag) {
  (void)slot;
  (void)flag;
}
int32_t qujItemObjectFindAtCell(int32_t x, int32_t z) {
  (void)x;
  (void)z;
  return -1;
}
int32_t qujFieldItemMoveObject(int32_t itemObject, int32_t x, int32_t z) {
  (void)itemObject;
  (void)x;
  (void)z;
  return -1;
}
void qujAddFieldItem(int32_t map, int32_t x, int32_t z, int32_t model) {
  (void)map;
  (void)x;
  (void)z;
  (void)model;
}
void qujClearFieldCell(int32_t map, int32_t x, int32_t z) {
  (void)map;
  (void)x;
  (void)z;
}
void qujFadeStart(const float from[4], const float to[4], float frames) {
  (void)from[4];
  (void)to[4];
  (void)frames;
}
void qujLightSetColour(int32_t light, const float colour[4], float frames) {
  (void)light;
  (void)colour[4];
  (void)frames;
}
