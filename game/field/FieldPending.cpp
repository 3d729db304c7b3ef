// The least each field stand-in does until its module is built (see FieldPending.h).
#include "game/field/FieldPending.h"

#include "game/field/qujField.h"
#include "game/field/qujIni.h"
#include "game/field/qujMap.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DTexAnim.h"
#include "gxo/kmMain.h"
#include "platform/PlatformLog.h"

// title start-up
void qujTitleStartUp() {}
// save task idle
void qujSaveStartUp() {}
// KM_TASK_TITLE
void qujTitleTaskInit() {}
void qujTitleTaskFrame() {}
void qujTitleTaskExit() {}
// KM_TASK_SAVE
void qujSaveTaskInit() {}
void qujSaveTaskFrame() {}
void qujSaveTaskExit() {}

void qujSaveRequest(int32_t kind, int32_t keepClosed) {
  PlatformLog("[QUJ SAVE] request kind %d keepClosed %d\n", kind, keepClosed);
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
