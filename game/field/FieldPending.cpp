// The least each field stand-in does until its module is built (see FieldPending.h).
#include "game/field/FieldPending.h"

#include "game/field/qujField.h"
#include "game/field/qujIni.h"
#include "game/field/qujMap.h"
#include "gxo/GxoFile.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/gxo3d/Gxo3DTexAnim.h"
#include "gxo/kmMain.h"
#include "platform/PlatformLog.h"

// ---- What the event script calls of the field modules not built yet: nothing cleared.
void qujClearFieldCell(int32_t map, int32_t x, int32_t z) {
  (void)map;
  (void)x;
  (void)z;
}
