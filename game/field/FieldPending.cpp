// The least each field stand-in does until its module is built (see FieldPending.h).
#include "game/field/FieldPending.h"

#include "game/field/qujMap.h"
#include "game/field/qujSeason.h"
#include "game/field/qujStamp.h"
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
// scene task: the stamp machine reset (the loading queue has no stand-in state)
void qujSceneStartUp() { qujStampReset(); }
// save task idle
void qujSaveStartUp() {}
// no target mode
void qujModeChangeStartUp() {}
// no loading picture
void qujLoadingStartUp() {}
// loading picture at mode entry
void qujLoadingImageModeInit() {}
// loading picture forgotten at mode exit
void qujLoadingImageModeExit() {}
// loading picture countdown every frame
void qujLoadingImageFrame() {}
// 1 when the loading screen made the last mode request
int32_t qujLoadingIsDone() { return 0; }
// KM_TASK_TITLE
void qujTitleTaskInit() {}
void qujTitleTaskFrame() {}
void qujTitleTaskExit() {}
// KM_TASK_SCENE: the field mode's stamp machine only
void qujSceneTaskInit() {
  if (GxoGetMode() == KM_MODE_FIELD) qujStampInit();
}
void qujSceneTaskFrame() {
  if (GxoGetMode() == KM_MODE_FIELD) qujStampFrame();
}
void qujSceneTaskExit() {
  if (GxoGetMode() == KM_MODE_FIELD) qujStampExit();
}
// KM_TASK_SAVE
void qujSaveTaskInit() {}
void qujSaveTaskFrame() {}
void qujSaveTaskExit() {}

void qujSaveRequest(int32_t kind, int32_t keepClosed) {
  PlatformLog("[QUJ SAVE] request kind %d keepClosed %d\n", kind, keepClosed);
}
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
const QUJWARPDOOR* qujWarpDoorGetAtCell(int32_t, int32_t, int32_t) { return nullptr; }
int32_t qujWarpDoorFindTriggerByKey(int32_t, int32_t*, int32_t*, int32_t*) { return 0; }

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

void qujChangeModeStopMusic(int32_t targetMode) {
  qujChangeMode(targetMode, 0);
  qujMusicStop();
}

// The save task's loads: nothing is read, nothing is pending.
void qujLoadGame() {}
void qujLoadCrossData() {}
int32_t qujIsGameLoading() { return 0; }
int32_t qujIsCrossLoading() { return 0; }
int32_t qujGetCrossLoadResult() { return 0; }

// ---- What the event script calls of the field modules not built yet: nothing cleared.
void qujClearFieldCell(int32_t map, int32_t x, int32_t z) {
  (void)map;
  (void)x;
  (void)z;
}
