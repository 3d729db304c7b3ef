// Empty framework services until their modules are built (see GxoPending.h).
#include "gxo/GxoPending.h"

#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoPad.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformKernel.h"


// System dialogs.
void GxoSaveDataFrame() {}
void GxoMsgDialogFrame() {}
void GxoOskFrame() {}
void GxoNetconfFrame() {}
