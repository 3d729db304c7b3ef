// Stand-ins of the field world until its modules are built: the start-up hooks and task functions
// of the game's tables, and the services the framework and the game state call. Whoever builds a
// function deletes it here and in FieldPending.cpp and declares it in its module's own header.
#pragma once

#include <cstdint>

void qujCameraStartUp();
void qujPlayerStartUp();
void qujFieldStartUp();
void qujTitleStartUp();
void qujEnvLightStartUp();
void qujSceneStartUp();
void qujCharaStartUp();
void qujDebugMenuStartUp();
void qujScreenFxStartUp();
void qujSaveStartUp();
void qujModeChangeStartUp();
void qujLoadingStartUp();
void qujSampleStartUp();
void qujLoadingImageModeInit();
void qujLoadingImageModeExit();
void qujLoadingImageFrame();
int32_t qujIniRead();
int32_t qujLoadingIsDone();
// KM_TASK_INPUT
void qujPadTaskInit();
void qujPadTaskFrame();
void qujPadTaskExit();
// KM_TASK_CAMERA
void qujCameraTaskInit();
void qujCameraTaskFrame();
void qujCameraTaskExit();
// KM_TASK_LIGHT (its exit function is its frame function)
void qujLightTaskInit();
void qujLightTaskFrame();
// KM_TASK_FADE
void qujScreenFxTaskInit();
void qujScreenFxTaskFrame();
void qujScreenFxTaskExit();
// KM_TASK_DEBUG
void qujDebugTaskInit();
void qujDebugTaskFrame();
void qujDebugTaskExit();
// KM_TASK_TITLE
void qujTitleTaskInit();
void qujTitleTaskFrame();
void qujTitleTaskExit();
// KM_TASK_FIELD
void qujFieldTaskInit();
void qujFieldTaskFrame();
void qujFieldTaskExit();
// KM_TASK_PLAYER
void qujPlayerTaskInit();
void qujPlayerTaskFrame();
void qujPlayerTaskExit();
// KM_TASK_CHARA
void qujCharaTaskInit();
void qujCharaTaskFrame();
void qujCharaTaskExit();
// KM_TASK_MAPOBJ
void qujObjectTaskInit();
void qujObjectTaskFrame();
void qujObjectTaskExit();
// KM_TASK_ITEMOBJ
void qujItemObjectTaskInit();
void qujItemObjectTaskFrame();
void qujItemObjectTaskExit();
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
// KM_TASK_FIELDDATA
void qujFieldDataTaskInit();
void qujFieldDataTaskFrame();
void qujFieldDataTaskExit();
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
// 1 for a real map of the 104-entry map table, 0 for a placeholder or an id outside 0-103.
int32_t qujIsValidMap(int32_t map);
// The world position x, y, z of the player's character.
void qujPlayerGetWorldPos(float* pos);
// The player of the next field starts at this world position instead of a start cell.
void qujPlayerSetStartWorldPos(float x, float z);
// Requests a field change: next mode, map, start cell, outfit (-1 keeps a value), arrival rotation in
// degrees (-1 keeps it) and the glasses flag.
void qujChangeField(int32_t mode, int32_t map, int32_t x, int32_t z, int32_t head, int32_t upper, int32_t lower,
                    int32_t glasses, float rotation, uint8_t glassesFlag);

// The character registry as the fortune code uses it: model id of the 3D object of a
// character slot, -1 when the slot has no object.
int32_t qujCharaGetModelId(int32_t slot);

// The loading screen's part in the texture purge: adds 1 to counts[id] for every texture it holds on
// to.
void qujLoadingImageHoldTexture(int32_t* counts);
