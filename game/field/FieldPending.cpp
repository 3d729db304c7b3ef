// The least each field stand-in does until its module is built (see FieldPending.h).
#include "game/field/FieldPending.h"

// camera module set-up
void qujCameraStartUp() {}
// player set-up
void qujPlayerStartUp() {}
// field set-up
void qujFieldStartUp() {}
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
// reads the ini file once the modules have registered their keys
int32_t qujIniRead() { return 1; }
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
void qujScreenFxTaskFrame() {}
void qujScreenFxTaskExit() {}
// KM_TASK_DEBUG
void qujDebugTaskInit() {}
void qujDebugTaskFrame() {}
void qujDebugTaskExit() {}
// KM_TASK_TITLE
void qujTitleTaskInit() {}
void qujTitleTaskFrame() {}
void qujTitleTaskExit() {}
// KM_TASK_FIELD
void qujFieldTaskInit() {}
void qujFieldTaskFrame() {}
void qujFieldTaskExit() {}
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
// KM_TASK_FIELDDATA
void qujFieldDataTaskInit() {}
void qujFieldDataTaskFrame() {}
void qujFieldDataTaskExit() {}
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
void qujModeChangeTaskInit() {}
void qujModeChangeTaskFrame() {}
void qujModeChangeTaskExit() {}

// The field services the game state calls (through its table of the modules above it).
void qujPlayerSetDead() {}

void qujPlayerStartLevelUp() {}

int32_t qujIsValidMap(int32_t map) {
  // Until the map table lands every id of 0-103 counts as a real map.
  return map >= 0 && map <= 103 ? 1 : 0;
}

void qujPlayerGetWorldPos(float* pos) { pos[0] = pos[1] = pos[2] = 0.0f; }

void qujPlayerSetStartWorldPos(float x, float z) {
  (void)x;
  (void)z;
}

void qujChangeField(int32_t mode, int32_t map, int32_t x, int32_t z, int32_t head, int32_t upper, int32_t lower,
                    int32_t glasses, float rotation, uint8_t glassesFlag) {
  (void)mode, (void)map, (void)x, (void)z, (void)head, (void)upper, (void)lower, (void)glasses;
  (void)rotation, (void)glassesFlag;
}

// The character registry as the fortune code uses it.
int32_t qujCharaGetModelId(int32_t slot) {
  (void)slot;
  return -1;
}

// The loading screen's part in the texture purge.
void qujLoadingImageHoldTexture(int32_t*) {}
