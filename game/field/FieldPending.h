// Stand-ins of the field world until its modules are built: the start-up hooks and task functions
// of the game's tables, and the services the framework and the game state call. Whoever builds a
// function deletes it here and in FieldPending.cpp and declares it in its module's own header.
#pragma once

#include <cstdint>

#include "game/field/qujModelInfo.h"
#include "game/field/qujObject.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujModeChange.h"
#include "game/field/qujScreenFx.h"
#include "game/field/qujWarpDoor.h"
#include "k5w/K5WMath.h"

void qujTitleStartUp();
void qujSaveStartUp();
// KM_TASK_TITLE
void qujTitleTaskInit();
void qujTitleTaskFrame();
void qujTitleTaskExit();
// KM_TASK_SAVE
void qujSaveTaskInit();
void qujSaveTaskFrame();
void qujSaveTaskExit();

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
