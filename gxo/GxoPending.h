// Framework services whose modules are not built yet, as the start-up, the frame loop and mode entry
// and exit call them. Whoever builds a module moves its declarations to the module's own header and
// deletes them here and in GxoPending.cpp.
#pragma once

#include <cstdint>


// The system dialogs.
void GxoSaveDataFrame();
void GxoMsgDialogFrame();
void GxoOskFrame();
void GxoNetconfFrame();
