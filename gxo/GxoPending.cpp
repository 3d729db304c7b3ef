// Empty framework services until their modules are built (see GxoPending.h).
#include "gxo/GxoPending.h"

#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoPad.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformKernel.h"


// Sound effects and system dialogs.
int32_t GxoSetSFXSound(GXOSFXSOUND*, int32_t, int32_t, int32_t) { return 0; }
void GxoSaveDataFrame() {}
void GxoMsgDialogFrame() {}
void GxoOskFrame() {}
void GxoNetconfFrame() {}

// 3D objects, ground shadows, 3D sprites and debug primitives.
void Gxo3DUpdateObjects() {}
void Gxo3DDrawShadows(int32_t) {}
void Gxo3DDrawObjects(int32_t) {}
void Gxo3DDrawDebugPrims() {}
