// Empty framework services until their modules are built (see GxoPending.h).
#include "gxo/GxoPending.h"

#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoPad.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformKernel.h"

// Files and CT archives: nothing is on a disc yet.
void* GxoLoadFile(const char*, int32_t, int32_t) { return nullptr; }
int32_t GxoGetFileSize(const char*) { return -2; }
void GxoResetCTLIST() {}
int32_t GxoEntryCTList(void*, int32_t) { return 0; }
void GxoReleaseCTList(int32_t) {}

// Module set: only what start-up needs now (memory sections and the pad).
void GxoLoadModuleSet() {
  GxoBuildMemSections();
  GxoPadStartUp();
  GxoPrintf("Gxo StartUp End.\n");
}
// Framework mode entry and exit: the pad's phases.
void GxoInitModuleSet() { GxoPadInit(); }
void GxoExitModuleSet() { GxoPadExit(); }
// Callback pump: the pad hook, the clock refresh and the platform's pending callbacks.
GxoSystemTime GxoSystemTimeData;
void GxoCallbackPump() {
  GxoGetPadHook()();
  GxoRefreshSystemTime();
  sceKernelCheckCallback();
}
void GxoRefreshSystemTime() {
  ScePspDateTime now;
  SceUInt64 tick = 0;
  sceRtcGetCurrentTick(&tick);
  sceRtcGetCurrentClockLocalTime(&now);
  GxoSystemTimeData = GxoSystemTime{now.year,   now.month,  now.day,
                                    now.hour,   now.minute, now.second,
                                    sceRtcGetDayOfWeek(now.year, now.month, now.day), tick};
}
// The active system dialog: stored only.
static int32_t gxoPendingUtilType;
int32_t GxoGetUtilType() { return gxoPendingUtilType; }
void GxoSetUtilType(int32_t type) { gxoPendingUtilType = type; }

// Debug text, display geometry and frame timing.
void GxoPrintfAt(int, int, const char*, ...) {}
void GxoDebugStartUp() {}
void GxoDebugInit() {}
void GxoDebugExit() {}
void GxoSetDebugDisp(uint8_t) {}
void GxoSetDisplayArea(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void GxoDebugFrameStart() {}
void GxoFrameTimeStart() {}
void GxoDrawDebugText() {}
void GxoDrawLoadMeter() {}
void GxoMeasureCpuLoad() {}
void GxoMeasureGpuLoad() {}
void GxoResetLoadMax() {}

// Sound effects and system dialogs.
int32_t GxoSetSFXSound(GXOSFXSOUND*, int32_t, int32_t, int32_t) { return 0; }
void GxoSaveDataFrame() {}
void GxoMsgDialogFrame() {}
void GxoOskFrame() {}
void GxoNetconfFrame() {}

// 3D layer and texture table.
void Gxo3DStartUp() {}
void Gxo3DInit() {}
void Gxo3DFrameStart() {}
void Gxo3DFrame() {}
void Gxo3DUpdateView() {}
void Gxo3DInstallTextureTable() {}
void Gxo3DUpdateObjects() {}
void Gxo3DDrawShadows(int32_t) {}
void Gxo3DDrawObjects(int32_t) {}
void Gxo3DDrawDebugPrims() {}
void Gxo3DWaitDraw() {}
// Frame pacing until the 3D layer lands: a frame lasts two vertical blanks.
void Gxo3DSwapBuffers() {
  sceDisplayWaitVblankStart();
  sceDisplayWaitVblankStart();
}
void Gxo3DExit() {}
int32_t Gxo3DGetTextureID(const char*) { return -1; }
int32_t Gxo3DEntryMemTexture(const char*, void*, uint32_t, int32_t, int32_t) { return -1; }

// 2D sprite layer and font layer.
void Gxo2DStartUp() {}
void Gxo2DInit() {}
void Gxo2DFrame() {}
void Gxo2DExit() {}
void Gxo2DDrawSprites(int32_t, int32_t) {}
void GxoFontStartUp() {}
void GxoFontStartUpUser() {}
void GxoFontInit() {}
void GxoFontFrame() {}
void GxoFontExit() {}
void GxoFontDraw(int32_t) {}
void GxoFontReqRegTextures() {}
