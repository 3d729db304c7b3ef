// The mode change task (KM_TASK_MODECHANGE) and its transition mode (KM_MODE_CHANGE). Game code never
// switches modes directly when the scene changes: qujChangeMode enters the transition mode, whose only
// task covers the screen in black for three frames, gives back what the scene that ended held (by the
// change's kind) and then requests the target mode. No 3D scene and no sound-effect bank exist in the
// transition mode, so the old scene is released in full before the next one starts.
#pragma once

#include <cstdint>

// What a change releases: kind 0 everything of the scene and the player's figure; kind 1 keeps the
// player's figure (and the guardian angel's, when it is kept) and the memory that holds them; kind 2
// releases like 0 but leaves the player's "loaded" byte alone. Any other kind releases nothing.
enum QUJ_MODE_CHANGE_KIND {
  QUJ_MODE_CHANGE_RESET = 0,
  QUJ_MODE_CHANGE_KEEP_PLAYER = 1,
  QUJ_MODE_CHANGE_RELEASE_PLAYER = 2,
};

// Requests the change to targetMode through the transition mode; marks the player's and the guardian
// angel's character slots kept or not for the releases at its end.
void qujChangeMode(int32_t targetMode, int32_t kind);
// qujChangeMode with kind 0, and the area music stopped at once.
void qujChangeModeStopMusic(int32_t targetMode);

// The target mode and kind of the change under way (-1 when none).
int32_t qujModeChangeGetTarget();
int32_t qujModeChangeGetKind();

// Start-up hook and the task's hooks.
void qujModeChangeStartUp();
void qujModeChangeTaskInit();
void qujModeChangeTaskFrame();
void qujModeChangeTaskExit();

// The release steps: the player's and the angel's character slots; the field's memory sections (section
// pool 3 and 5, then the mode's); the mode's sections (section pool 4, 6-11, 13, 12, work memory 0).
void qujReleasePlayerCharas();
void qujReleaseFieldSections();
void qujReleaseModeSections();
