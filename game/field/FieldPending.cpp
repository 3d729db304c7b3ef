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

// The player's start as the field change leaves it (the player task will own it).
struct PendingPlayer {
  int32_t startX = 13, startZ = 9;
  float arrival = 0.0f;
  uint8_t loaded = 0;
} pendingPlayer;

// The iris wipe: frames left while it covers the change (KM_STATUS_FADE set).
int32_t pendingWipeFrames = 0;

// The mode change: its target and the frames of the transition mode left.
int32_t pendingTargetMode = -1;
int32_t pendingChangeFrames = 0;

}  // namespace

// camera module set-up
void qujCameraStartUp() {}
// player set-up
void qujPlayerStartUp() {}
// title start-up
void qujTitleStartUp() {}
// environment light transition reset
void qujEnvLightStartUp() {}
// scene task, fade and loading queue reset
void qujSceneStartUp() {}
// character slots reset
void qujCharaStartUp() {}
// debug menu defaults
void qujDebugMenuStartUp() {}
// no fade or wipe sprite
void qujScreenFxStartUp() {}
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
// KM_TASK_INPUT
void qujPadTaskInit() {}
void qujPadTaskFrame() {}
void qujPadTaskExit() {}
// KM_TASK_CAMERA
void qujCameraTaskInit() {}
void qujCameraTaskFrame() {}
void qujCameraTaskExit() {}
// KM_TASK_LIGHT (its exit function is its frame function)
void qujLightTaskInit() {}
void qujLightTaskFrame() {}
// KM_TASK_FADE
void qujScreenFxTaskInit() {}
// the wipe draws nothing yet; it holds KM_STATUS_FADE for its frames
void qujScreenFxTaskFrame() {
  if (pendingWipeFrames > 0 && --pendingWipeFrames == 0) kmStatusFlags &= ~KM_STATUS_FADE;
}
void qujScreenFxTaskExit() {}
// KM_TASK_DEBUG
void qujDebugTaskInit() {}
void qujDebugTaskFrame() {}
void qujDebugTaskExit() {}
// KM_TASK_TITLE
void qujTitleTaskInit() {}
void qujTitleTaskFrame() {}
void qujTitleTaskExit() {}
// KM_TASK_PLAYER
void qujPlayerTaskInit() {}
void qujPlayerTaskFrame() {}
void qujPlayerTaskExit() {}
// KM_TASK_CHARA
void qujCharaTaskInit() {}
void qujCharaTaskFrame() {}
void qujCharaTaskExit() {}
// KM_TASK_MAPOBJ
void qujObjectTaskInit() {}
void qujObjectTaskFrame() {}
void qujObjectTaskExit() {}
// KM_TASK_ITEMOBJ
void qujItemObjectTaskInit() {}
void qujItemObjectTaskFrame() {}
void qujItemObjectTaskExit() {}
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

void qujPlayerGetWorldPos(float* pos) { pos[0] = pos[1] = pos[2] = 0.0f; }

void qujPlayerSetStartWorldPos(float x, float z) {
  (void)x;
  (void)z;
}

// The character registry as the fortune code uses it.
int32_t qujCharaGetModelId(int32_t slot) {
  (void)slot;
  return -1;
}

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
void qujFieldItemStartUp() {}
void qujCreateFieldItemObjects() {}
void qujLightApplyPreset(float) {}

void qujPlayerSetStartCell(int32_t x, int32_t z) {
  pendingPlayer.startX = x;
  pendingPlayer.startZ = z;
}
void qujPlayerGetStartPos(K5WVector* out) { qujGridToWorld(out, pendingPlayer.startX, pendingPlayer.startZ); }
void qujPlayerSetArrivalRot(float degrees) { pendingPlayer.arrival = degrees; }
float qujPlayerGetArrivalRot() { return pendingPlayer.arrival; }
int32_t qujPlayerIsEventPending() { return 0; }
int32_t qujPlayerGetCollapseState() { return 0; }
int32_t qujPlayerIsLoaded() { return pendingPlayer.loaded; }
void qujPlayerClearLoaded() { pendingPlayer.loaded = 0; }
float qujPlayerGetRotY() { return 0.0f; }
void qujPlayerSetRotY(float) {}
void qujPlayerSetPos(const K5WVector*) {}
void qujPlayerMoveTo(const K5WVector*) {}
void qujPlayerPlayMotion(int32_t, uint8_t) {}
int32_t qujPlayerOwnsObject(int32_t) { return 0; }
void qujCameraPlaceBehindPlayer() {}

// A map object is its 3D object until the map object pool is built.
int32_t qujObjectCreate(const QUJMODELINFO* row, int32_t type, int32_t section) {
  if (row == nullptr) return -1;
  return Gxo3DCreateObject(row->model, row->folder, row->id, type, section);
}
void qujObjectSetPos(int32_t id, const K5WVector* pos) { Gxo3DSetObjTrs(id, pos); }
void qujObjectSetRot(int32_t id, const K5WVector* rot) { Gxo3DSetObjRot(id, rot); }
void qujObjectSetScale(int32_t id, const K5WVector* scale) { Gxo3DSetObjScl(id, scale); }
void qujObjectSetVisible(int32_t id, uint8_t visible) { Gxo3DSetObjVisible(id, visible); }
void qujObjectSetRender(int32_t id, int32_t stage) { Gxo3DSetObjRender(id, stage); }
void qujObjectSetGroundFollow(int32_t, uint8_t) {}
int32_t qujObjectGetModel(int32_t id) { return id; }

void qujLoadingReset(int32_t targetMode) { pendingTargetMode = targetMode; }
void qujLoadingAdd(int32_t, const char*, int32_t, int32_t) {}
void qujLoadingSetDone(int32_t) {}

void qujWipeStart(const float*, int32_t, float, float, float frames) {
  kmStatusFlags |= KM_STATUS_FADE;
  pendingWipeFrames = frames > 0.0f ? static_cast<int32_t>(frames) : 1;
}
void qujWipeExShow(const float*, float) {}
void qujClearWipeEx() {}

// The loading mode is not built: a change through it goes straight to its target.
void qujChangeMode(int32_t targetMode, int32_t kind) {
  PlatformTrace("mode change to %d kind %d\n", static_cast<int>(targetMode), static_cast<int>(kind));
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
