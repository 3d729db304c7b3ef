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
