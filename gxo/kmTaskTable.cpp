// The scheduler's tables: which tasks each mode runs and in what order, and each task's functions.
#include "game/events/EventsPending.h"
#include "game/field/FieldPending.h"
#include "game/online/OnlinePending.h"
#include "game/script/ScriptPending.h"
#include "gxo/kmMain.h"
#include "hobi/HobiPending.h"

namespace {
// Each used cell of the matrix is positive, so -1 cannot be mistaken for a priority. The numbers
// set the order, not the columns: mode 15 fills only columns 4, 13 and 17, with 10, 30 and 20, so
// task 17 comes before task 13. Two tasks may share a number, as tasks 3 and 4 do in mode 9 at 25,
// and the matrix then does not say which goes first. A number has meaning only against the others
// in its own row.
constexpr int32_t _ = -1;  // the task is not in the mode
}

// Rows: modes 0-16; columns: tasks 0-27; smaller priorities run earlier.
const int32_t kmTaskPriority[KM_MODE_MAX][KM_TASK_MAX] = {
    // 0   1    2   3   4   5   6   7    8   9    10  11  12  13  14  15  16  17   18   19   20  21   22   23   24   25  26  27
    {10, 200, _, 30, 35, 40, 50, _, _, _, _, _, _, 90, _, _, _, _, _, _, _, _, _, _, 300, _, _, _},                  // 0
    {10, 200, 15, 30, 35, 40, _, 80, 85, 60, 50, 70, _, 92, 93, 94, _, 106, _, 110, 12, _, 130, _, 300, _, _, _},     // 1
    {10, 200, 15, 30, 35, 40, _, 80, 85, 60, 50, 70, _, 92, 93, 95, _, 100, _, 110, 12, _, 130, _, _, _, _, _},       // 2
    {10, 200, 15, 30, 35, 40, _, 80, 85, 60, 50, 70, _, _, _, _, _, _, 100, _, _, _, 130, _, _, _, _, _},             // 3
    {10, 200, _, _, 35, 40, _, _, _, 60, 52, 62, 70, _, _, _, _, _, _, _, _, _, _, _, 300, _, _, _},                  // 4
    {10, 200, 15, _, 35, 40, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _},                       // 5
    {10, _, _, _, 35, 40, _, _, _, _, _, _, _, 92, _, _, _, _, _, _, _, 125, _, _, 300, _, _, _},                     // 6
    {10, 200, _, 30, 35, 40, _, _, _, _, 50, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _},                      // 7
    {10, 200, _, _, 25, 30, _, _, _, _, 50, _, _, _, _, _, 60, _, _, _, _, _, _, _, _, _, _, _},                      // 8
    {10, 200, _, 25, 25, 30, _, 108, 7, 106, 90, _, _, 94, _, _, _, _, _, 110, 12, 40, _, _, _, _, _, _},             // 9
    {10, _, _, _, 25, 30, _, _, _, _, 30, _, _, _, _, _, _, 40, _, _, _, _, _, 140, _, _, _, _},                       // 10
    {10, _, _, _, 25, 30, _, _, _, _, 30, _, _, _, _, _, _, 40, _, _, _, _, _, 140, _, _, _, _},                       // 11
    {10, _, _, _, 25, 30, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _},                          // 12
    {10, 200, 15, 30, 25, 40, _, _, _, 50, 60, _, _, _, _, _, _, _, _, _, _, _, _, _, 70, _, _, _},                   // 13
    {10, 200, _, _, 25, 30, _, _, _, _, _, _, _, 90, _, _, _, _, _, _, _, _, _, _, 300, _, 50, _},                    // 14
    {_, _, _, _, 10, _, _, _, _, _, _, _, _, 30, _, _, _, 20, _, _, _, _, _, _, _, _, _, _},                           // 15
    {_, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, _, 10},                             // 16
};

// The position in the list is the task number, the same number that picks a column of
// kmTaskPriority. A new task must go in at the same position here, in the frame and exit tables
// and in every row of the matrix. Entry 13, for example, is hobi2DInit, with hobi2DUpdate and
// hobi2DTerm at 13 in the other two. The entries all have one type, so the compiler accepts two
// swapped ones, and a list that is too short ends in null entries.
const GxoTaskFunc kmTaskInitTable[KM_TASK_MAX] = {
    qujPadTaskInit,     qujCameraTaskInit,  qujLightTaskInit,      qujScreenFxTaskInit, hobiStringInit,
    qujDebugTaskInit,   qujTitleTaskInit,   qujFieldTaskInit,      qujPlayerTaskInit,   qujCharaTaskInit,
    qujObjectTaskInit,  qujItemObjectTaskInit, qujDebugMenuTaskInit, hobi2DInit,        hobiFieldInfoInit,
    hobiMainMenuInit,   qujSampleTaskInit,  qujSceneTaskInit,      qujFieldDataTaskInit, voraInitNPC,
    voraInitScript,     voraInitBrowser,    bixInitMiscProc,       wemEventInit,        qujSaveTaskInit,
    qujStaffRollTaskInit, qujCwLoadTaskInit, qujModeChangeTaskInit,
};

// The order here says nothing about when a step runs within a frame; that comes from the mode's
// row in kmTaskPriority. In mode 1 the camera, entry 1, has priority 200, so it comes after the
// objects (50), the characters (60), the field (80) and the player (85), though it stands before
// them in this list. In mode 9 the player has 7 and even comes before the pad at 10.
const GxoTaskFunc kmTaskFrameTable[KM_TASK_MAX] = {
    qujPadTaskFrame,     qujCameraTaskFrame,  qujLightTaskFrame,      qujScreenFxTaskFrame, hobiStringUpdate,
    qujDebugTaskFrame,   qujTitleTaskFrame,   qujFieldTaskFrame,      qujPlayerTaskFrame,   qujCharaTaskFrame,
    qujObjectTaskFrame,  qujItemObjectTaskFrame, qujDebugMenuTaskFrame, hobi2DUpdate,       hobiFieldInfoUpdate,
    hobiMainMenuUpdate,  qujSampleTaskFrame,  qujSceneTaskFrame,      qujFieldDataTaskFrame, voraUpdateNPC,
    voraUpdateScript,    voraUpdateBrowser,   bixMiscProc,            wemEventExec,         qujSaveTaskFrame,
    qujStaffRollTaskFrame, qujCwLoadTaskFrame, qujModeChangeTaskFrame,
};

// The light task's exit is its frame function: a mode exit runs one more step of it.
const GxoTaskFunc kmTaskExitTable[KM_TASK_MAX] = {
    qujPadTaskExit,     qujCameraTaskExit,  qujLightTaskFrame,      qujScreenFxTaskExit, hobiStringTerm,
    qujDebugTaskExit,   qujTitleTaskExit,   qujFieldTaskExit,       qujPlayerTaskExit,   qujCharaTaskExit,
    qujObjectTaskExit,  qujItemObjectTaskExit, qujDebugMenuTaskExit, hobi2DTerm,         hobiFieldInfoTerm,
    hobiMainMenuTerm,   qujSampleTaskExit,  qujSceneTaskExit,       qujFieldDataTaskExit, voraTermNPC,
    voraEndScript,      voraTermBrowser,    bixExitMiscProc,        wemEventExit,        qujSaveTaskExit,
    qujStaffRollTaskExit, qujCwLoadTaskExit, qujModeChangeTaskExit,
};
