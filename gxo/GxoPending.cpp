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
