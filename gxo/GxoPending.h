// Framework services whose modules are not built yet, as the start-up, the frame loop and mode entry
// and exit call them. Whoever builds a module moves its declarations to the module's own header and
// deletes them here and in GxoPending.cpp.
#pragma once

#include <cstdint>

#include "gxo/GxoSfx.h"

// Files and CT archives.
void* GxoLoadFile(const char* path, int32_t type, int32_t section);
// The file's size in bytes, -2 when it is missing.
int32_t GxoGetFileSize(const char* path);
void GxoResetCTLIST();
int32_t GxoEntryCTList(void* archive, int32_t group);
void GxoReleaseCTList(int32_t group);

// Module set, callbacks, system state.
void GxoLoadModuleSet();
void GxoInitModuleSet();
void GxoExitModuleSet();
void GxoCallbackPump();
int32_t GxoGetUtilType();
void GxoSetUtilType(int32_t type);
struct GxoSystemTime {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  int32_t second;
  int32_t week;  // day of week, 0 = Sunday
  uint64_t tick;
};
extern GxoSystemTime GxoSystemTimeData;
// The clock record := the platform's local date and time and tick now (the pump does it every frame).
void GxoRefreshSystemTime();

// Sound effects and the system dialogs.
int32_t GxoSetSFXSound(GXOSFXSOUND* bank, int32_t count, int32_t type, int32_t section);
void GxoSaveDataFrame();
void GxoMsgDialogFrame();
void GxoOskFrame();
void GxoNetconfFrame();

// 3D objects, ground shadows, 3D sprites and debug primitives.
void Gxo3DUpdateObjects();
void Gxo3DDrawShadows(int32_t stage);
void Gxo3DDrawObjects(int32_t stage);
void Gxo3DDrawDebugPrims();
