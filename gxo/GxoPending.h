// Stand-ins of the framework's modules not built yet: the system dialogs (savedata, messages, the
// on-screen keyboard, network set-up) with their start-up and per-frame updates and the savedata
// dialog's texts, the network libraries and the kana-kanji dictionaries. Whoever builds a module
// moves its declarations to the module's own header and deletes them here and in GxoPending.cpp.
#pragma once

#include <cstdint>

// Start-up of the dialogs, the network libraries and the dictionaries (the module set calls them).
void GxoSaveDataStartUp();
void GxoOskStartUp();
void GxoNetInit();
void GxoWnnStartUp();

// The system dialogs' updates of a frame.
void GxoSaveDataFrame();
void GxoMsgDialogFrame();
void GxoOskFrame();
void GxoNetconfFrame();

// Texts and files of a savedata slot (Shift-JIS texts; the day machinery sets them).
void GxoSetSaveDataTitle(int32_t slot, const char* text);
void GxoSetSaveDetail(int32_t slot, const char* text);
void GxoSetSaveIcon0(int32_t slot, const char* path);
void GxoSetSaveIcon1(int32_t slot, const char* path);
