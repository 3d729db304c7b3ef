// The debug task (see qujDebug.h).
#include "game/field/qujDebug.h"

#include "gxo/GxoTiming.h"

namespace {

QujDebugState debug;

}  // namespace

const QujDebugState* qujDebugGetState() { return &debug; }

void qujDebugStartUp() {
  debug.lightCursor = 0;
  debug.fogCursor = 0;
  debug.charaSlot = 0;
  debug.objectSlot = 0;
  debug.itemSlot = 0;
  debug.iroiroCursor = 0;
}

void qujDebugTaskInit() { GxoSetDebugDisp(0); }
void qujDebugTaskFrame() {}
void qujDebugTaskExit() {}

uint8_t qujDebugIsCollisionDisp() { return debug.collisionDisp; }
