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

// Debug text, display geometry and frame timing.
void GxoDebugStartUp();
void GxoDebugInit();
void GxoDebugExit();
void GxoSetDebugDisp(uint8_t flag);
void GxoSetDisplayArea(int32_t screenW, int32_t screenH, int32_t areaW, int32_t areaH, int32_t areaX,
                       int32_t areaY);
void GxoDebugFrameStart();
void GxoFrameTimeStart();
void GxoDrawDebugText();
void GxoDrawLoadMeter();
void GxoMeasureCpuLoad();
void GxoMeasureGpuLoad();
void GxoResetLoadMax();

// Sound effects and the system dialogs.
int32_t GxoSetSFXSound(GXOSFXSOUND* bank, int32_t count, int32_t type, int32_t section);
void GxoSaveDataFrame();
void GxoMsgDialogFrame();
void GxoOskFrame();
void GxoNetconfFrame();

// 3D layer and texture table.
void Gxo3DStartUp();
void Gxo3DInit();
void Gxo3DFrameStart();
void Gxo3DFrame();
void Gxo3DUpdateView();
void Gxo3DInstallTextureTable();
void Gxo3DUpdateObjects();
void Gxo3DDrawShadows(int32_t stage);
void Gxo3DDrawObjects(int32_t stage);
void Gxo3DDrawDebugPrims();
void Gxo3DWaitDraw();
void Gxo3DSwapBuffers();
void Gxo3DExit();
int32_t Gxo3DGetTextureID(const char* key);
int32_t Gxo3DEntryMemTexture(const char* key, void* data, uint32_t size, int32_t type, int32_t section);

// 2D sprite layer and font layer.
void Gxo2DStartUp();
void Gxo2DInit();
void Gxo2DFrame();
void Gxo2DExit();
void Gxo2DDrawSprites(int32_t stage, int32_t key);
void GxoFontStartUp();
void GxoFontStartUpUser();
void GxoFontInit();
void GxoFontFrame();
void GxoFontExit();
void GxoFontDraw(int32_t stage);
void GxoFontReqRegTextures();
