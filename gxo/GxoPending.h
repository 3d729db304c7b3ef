// Framework services whose modules are not built yet, as the start-up, the frame loop and mode entry
// and exit call them. Whoever builds a module moves its declarations to the module's own header and
// deletes them here and in GxoPending.cpp.
#pragma once

#include <cstdint>

#include "gxo/GxoSfx.h"


// Sound effects and the system dialogs.
int32_t GxoSetSFXSound(GXOSFXSOUND* bank, int32_t count, int32_t type, int32_t section);
void GxoSaveDataFrame();
void GxoMsgDialogFrame();
void GxoOskFrame();
void GxoNetconfFrame();
