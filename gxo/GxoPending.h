// Stand-ins of the framework's modules not built yet: the system dialogs (messages, the on-screen
// keyboard, network set-up) with their start-up and per-frame updates and the network libraries.
// Whoever builds a module moves its declarations to the module's own header and deletes them here and
// in GxoPending.cpp.
#pragma once

#include <cstdint>

// Start-up of the dialogs and the network libraries (the module set calls them).
void GxoOskStartUp();
void GxoNetInit();

// The system dialogs' updates of a frame.
void GxoMsgDialogFrame();
void GxoOskFrame();
void GxoNetconfFrame();
