// The framework's system services: the module set loaded at start-up, the exit, power and disc
// callbacks, the callback pump of every frame with the clock and battery figures, and program launching.
#include <cstring>
#include <iterator>

#include "gxo/GxoDebug.h"
#include "gxo/GxoDialog.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoPad.h"
#include "gxo/GxoSaveData.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoStream.h"
#include "gxo/GxoSystem.h"
#include "gxo/GxoUmd.h"
#include "gxo/GxoVariant.h"
#include "gxo/GxoWnn.h"
#include "gxo/kmGameImport.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformDialog.h"
#include "platform/PlatformDisc.h"
#include "platform/PlatformMain.h"
#include "platform/PlatformModule.h"
#include "platform/PlatformSavedata.h"

// Shared by the start-up, the frame pump, the system callbacks and the accessors at the end.
GXOSYSTEMINFO GxoSystemInfo;
// Refreshed every frame by the callback pump; a fixed date before the first frame.
GxoSystemTime GxoSystemTimeData = {2005, 1, 1, 0, 0, 0, 6, 0};

namespace {

// The id is negative while the module is not loaded, which is how unload_module knows what to
// skip.
struct GxoModuleEntry {
  const char* path;
  int partition;
  SceUID id;
};

// The module whose load ended the module set's start-up, and its code.
struct {
  const char* path = "";
  int code = 0;
} gFailedModule;

#define GXODATA "disc0:/PSP_GAME/USRDIR/gxodata/"
// Table order is load order, and unload_module goes through it backwards. The loaded ids are kept
// in the table itself.
GxoModuleEntry gBrowserModules[] = {
    {GXODATA "sc_sascore.prx", 1, -1},      {GXODATA "audiocodec.prx", 1, -1},
    {GXODATA "libatrac3plus.prx", 2, -1},   {GXODATA "ifhandle.prx", 1, -1},
    {GXODATA "pspnet.prx", 2, -1},          {GXODATA "pspnet_inet.prx", 2, -1},
    {GXODATA "pspnet_apctl.prx", 2, -1},    {GXODATA "pspnet_ap_dialog_dummy.prx", 2, -1},
    {GXODATA "pspnet_resolver.prx", 2, -1}, {GXODATA "libbase64.prx", 2, -1},
    {GXODATA "libparse_uri.prx", 2, -1},    {GXODATA "libparse_http.prx", 2, -1},
    {GXODATA "libhttp.prx", 2, -1},         {GXODATA "libfont.prx", 2, -1},
    {GXODATA "libssl.prx", 2, -1},          {GXODATA "cert_loader.prx", 1, -1},
};
// The shorter set for the other mode; it shares its first five entries with the browser set.
GxoModuleEntry gAppModules[] = {
    {GXODATA "sc_sascore.prx", 1, -1},
    {GXODATA "audiocodec.prx", 1, -1},
    {GXODATA "libatrac3plus.prx", 2, -1},
    {GXODATA "ifhandle.prx", 1, -1},
    {GXODATA "pspnet.prx", 2, -1},
    {GXODATA "memab.prx", 1, -1},
    {GXODATA "pspnet_adhoc_auth.prx", 1, -1},
    {GXODATA "pspnet_adhoc.prx", 2, -1},
    {GXODATA "pspnet_adhocctl.prx", 2, -1},
    {GXODATA "pspnet_adhoc_matching.prx", 2, -1},
};
#undef GXODATA

// Loading and unloading both come here, so the mode must not change in between, or the ids would
// be looked up in the wrong table.
GxoModuleEntry* Modules(int* count) {
  if (GxoIsBrowserMode()) {
    *count = int(std::size(gBrowserModules));
    return gBrowserModules;
  }
  *count = int(std::size(gAppModules));
  return gAppModules;
}

// Never null, because GxoCallbackPump calls it without a test.
GxoCallback gMappingCallback = GxoNullCallback;

}  // namespace

// Section counts and sizes must be set before this call, since the memory sections are allocated
// here. Failures of the system callbacks or the PSID are logged and start-up goes on; a failed
// module load ends the program.
void GxoLoadModuleSet() {
  GxoSystemInfo.state[0] = 1;
  GxoSystemInfo.state[1] = 1;
  GxoSystemInfo.frameCount = 0;

  GxoBuildMemSections();
  GxoPadStartUp();

  // The kernel delivers a callback on the thread that created it, and only when that thread checks
  // for callbacks, so this function and GxoCallbackPump have to run on the same thread.
  SceUID id = sceKernelCreateCallback("ExitGame", GxoExitCallbackFunc, nullptr);
  if (id <= 0) GxoPrintf("fatal error: sceKernelCreateCallback() 0x%x\n", unsigned(id));
  int r = sceKernelRegisterExitCallback(id);
  if (r < 0) {
    GxoPrintf("ERROR: sceKernelRegisterExitCallback(%x)\n", unsigned(r));
    sceKernelDeleteCallback(id);
  }
  GxoSystemInfo.exitCallback = id;

  GxoSystemInfo.powerEvent = 0;
  id = sceKernelCreateCallback("POWER", GxoPowerCallbackFunc, nullptr);
  if (id <= 0) GxoPrintf("ERROR: Power sceKernelCreateCallback(%x)\n", unsigned(id));
  // Slot 0 is the one GxoUnLoadModuleSet unregisters.
  r = scePowerRegisterCallback(0, id);
  if (r < 0) {
    GxoPrintf("ERROR: scePowerRegisterCallback(%x)\n", unsigned(r));
    sceKernelDeleteCallback(id);
  }
  GxoSystemInfo.powerCallback = id;

  id = sceKernelCreateCallback("UMD", GxoUmdCallbackFunc, nullptr);
  if (id <= 0) GxoPrintf("ERROR: Umd sceKernelCreateCallback(%x)\n", unsigned(id));
  r = sceUmdRegisterUMDCallBack(id);
  if (r < 0) {
    GxoPrintf("ERROR: sceUmdRegisterUMDCallBack(%x)\n", unsigned(r));
    sceKernelDeleteCallback(id);
  }
  GxoSystemInfo.umdCallback = id;

  GxoUmdStartUp();
  GxoSystemInfo.utilStat = 0;
  // With no utility type set, a suspend has no dialog to shut down.
  GxoSystemInfo.utilType = GXO_UTIL_NONE;

  // On -1 load_module has already filled gFailedModule and begun unloading what it had loaded.
  if (load_module() == -1) {
    GxoPrintf("GxoLoadModuleSet Error.\n");
    // the program cannot run without its modules: the user is told which one, and the exit code says
    // it failed (the console's program ended with code 0 and no word)
    PlatformExitWithMessage(1, "cannot load the module %s (error 0x%08x)", gFailedModule.path,
                            unsigned(gFailedModule.code));
  }
  GxoSystemInfo.systemFlag = 0;
  GxoSystemInfo.padModeReq = 0;

  unsigned char psid[16];
  if (sceOpenPSIDGetOpenPSID(psid) < 0) {
    GxoPrintf("PSID Get Error\n");
  } else {
    // Copied only on success; after an error the stored PSID keeps its previous bytes.
    memcpy(GxoSystemInfo.psid, psid, sizeof psid);
    const uint8_t* p = GxoSystemInfo.psid;
    GxoPrintf("PSID: %02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x%02x\n", p[0], p[1], p[2], p[3], p[4],
              p[5], p[6], p[7], p[8], p[9], p[10], p[11], p[12], p[13], p[14], p[15]);
  }

  GxoSfxStartUp();
  if (GxoIsBrowserMode()) GxoOskStartUp();
  GxoSaveDataStartUp();
  GxoWnnStartUp();

  gMappingCallback = GxoNullCallback;
  GxoPrintf("Gxo StartUp End.\n");
}

// GxoNetReset runs in both modes, GxoNetInit only in browser mode and before it.
void GxoInitModuleSet() {
  GxoPadInit();
  GxoUmdInit();
  GxoSfxInit();
  if (GxoIsBrowserMode()) GxoNetInit();
  GxoNetReset();
  GxoPrintf("Gxo Init End\n");
}

// Takes pad, disc and sound down in the reverse of their order in GxoInitModuleSet.
void GxoExitModuleSet() {
  GxoSfxExit();
  GxoUmdExit();
  GxoPadExit();
  GxoPrintf("Gxo Exit End\n");
}

void GxoUnLoadModuleSet() {
  GxoSfxShutDown();
  GxoUmdShutDown();
  GxoPadShutDown();
  // Comes after the three shutdowns, because from here on every block handed out by the memory
  // manager is invalid.
  GxoReleaseMemSections();
  // Unregistered before it is deleted, so that the system never holds the id of a deleted
  // callback. The power callback below follows the same order.
  sceUmdUnRegisterUMDCallBack(GxoSystemInfo.umdCallback);
  sceKernelDeleteCallback(GxoSystemInfo.umdCallback);
  const int r = scePowerUnregisterCallback(0);
  if (r < 0) GxoPrintf("ERROR: scePowerUnregisterCallback(%x)\n", unsigned(r));
  sceKernelDeleteCallback(GxoSystemInfo.powerCallback);
  if (unload_module() == -1) {
    GxoPrintf("GxoUnLoadModuleSet Error.\n");
    PlatformExitProcess(0);
  }
  GxoPrintf("Gxo ShutDown End\n");
}

// Loads the table from front to back and stops at the first failure, returning -1 after undoing
// the earlier loads.
int32_t load_module() {
  int count;
  GxoModuleEntry* mods = Modules(&count);
  for (int i = 0; i < count; i++) {
    PlatformModuleOptions opt{};
    opt.size = sizeof opt;
    opt.textPartition = mods[i].partition;
    opt.dataPartition = mods[i].partition;
    opt.access = 1;
    const int r = GxoDvdUmdLoadStartModule(mods[i].path, &opt, &mods[i].id);
    // Success is judged by the stored id; the return value is only logged.
    if (mods[i].id < 0) {
      GxoPrintf("fatal error : cannot load Module %s\n", mods[i].path);
      gFailedModule = {mods[i].path, mods[i].id};
      // Example: if the fifth module fails, its entry holds a negative id and is skipped, and the
      // four before it are unloaded from the fourth back to the first.
      unload_module();
      return -1;
    }
    GxoPrintf("load_module %s ret = 0x%x\n", mods[i].path, unsigned(r));
  }
  return 0;
}

// Goes backwards so that a module is removed before those loaded ahead of it. A failure stops the
// loop with the remaining ids intact.
int32_t unload_module() {
  int count;
  GxoModuleEntry* mods = Modules(&count);
  for (int i = count - 1; i >= 0; i--) {
    if (mods[i].id < 0) continue;
    if (GxoStopUnloadModule(mods[i].id) < 0) {
      GxoPrintf("fatal error : cannot unload module %s\n", mods[i].path);
      return -1;
    }
    // Marks the entry as unloaded, so a repeated call skips it.
    mods[i].id = -1;
  }
  return 0;
}

// A negative result comes from the load or from the start; the caller cannot tell which.
SceUID GxoLoadStartModule(const char* path, const void* options) {
  const SceUID id = sceKernelLoadModule(path, 0, static_cast<const PlatformModuleOptions*>(options));
  if (id < 0) return id;
  int status = 0;
  return sceKernelStartModule(id, 0, nullptr, &status, nullptr);
}

// A module has to be stopped before it can be unloaded, so a failed stop returns early and leaves
// it loaded.
int32_t GxoStopUnloadModule(SceUID modid) {
  int status = 0;
  int r = sceKernelStopModule(modid, 0, nullptr, &status, nullptr);
  if (r < 0) {
    GxoPrintf("fatal error : cannot stop module 0x%08x\n", unsigned(r));
    return r;
  }
  r = sceKernelUnloadModule(modid);
  if (r < 0) {
    GxoPrintf("fatal error : cannot unload module 0x%08x\n", unsigned(r));
    return r;
  }
  return 0;
}

// The work of one frame: the pad hook, the disc and the music thread first, then fresh clock and
// battery figures, then the mapping callback, which therefore sees this frame's values.
void GxoCallbackPump() {
  // The counter reaches kGxoFrameCountWrap itself before it starts again at 0.
  if (++GxoSystemInfo.frameCount > kGxoFrameCountWrap) GxoSystemInfo.frameCount = 0;
  GxoGetPadHook()();
  GxoUmdFrame();
  GxoReapMusicThread();

  GxoRefreshSystemTime();

  GxoSystemInfo.powerOnline = scePowerIsPowerOnline();
  GxoSystemInfo.batteryExist = scePowerIsBatteryExist();
  GxoSystemInfo.batteryCharging = scePowerIsBatteryCharging();
  GxoSystemInfo.batteryLow = scePowerIsLowBattery();
  GxoSystemInfo.batteryLifePercent = scePowerGetBatteryLifePercent();
  GxoSystemInfo.batteryLifeTime = scePowerGetBatteryLifeTime();

  gMappingCallback();
  // Pending exit, power and disc callbacks run inside this call. Without it they would wait until
  // the thread next does something that handles callbacks.
  sceKernelCheckCallback();
}

// The tick and the calendar time come from two separate reads, so they can differ slightly.
void GxoRefreshSystemTime() {
  SceUInt64 tick = 0;
  sceRtcGetCurrentTick(&tick);
  GxoSystemTimeData.tick = tick;
  ScePspDateTime now{};
  sceRtcGetCurrentClockLocalTime(&now);
  GxoSystemTimeData.year = now.year;
  GxoSystemTimeData.month = now.month;
  GxoSystemTimeData.day = now.day;
  GxoSystemTimeData.hour = now.hour;
  GxoSystemTimeData.minute = now.minute;
  GxoSystemTimeData.second = now.second;
  // The clock structure has no weekday, so it is worked out from the date just read.
  GxoSystemTimeData.week = GxoGetDayOfWeek(now.year, now.month, now.day);
}

// The block is a row of zero-terminated strings closed by one more zero byte. For "ab", "c" the
// scan stops at index 4, the zero after c, and returns 5, leaving out the closing byte. A block
// without two zeros in a row would be read past its end.
uint32_t GxoLoadExecArgLength(const char* block) {
  if (!block || (block[0] == 0 && block[1] == 0)) return 0;
  uint32_t i = 0;
  while (!(block[i] == 0 && block[i + 1] == 0)) i++;
  return i + 1;
}

// Starts another program with the strings of block as its arguments, or with no parameters at all
// when block is null.
void GxoLoadExec(const char* path, const char* block) {
  if (!block) {
    sceKernelLoadExec(path, nullptr);
  } else {
    PlatformLoadExecParam param{};
    param.size = sizeof param;
    param.args = GxoLoadExecArgLength(block);
    param.argp = const_cast<char*>(block);
    param.key = nullptr;
    sceKernelLoadExec(path, &param);
  }
  // Reached when sceKernelLoadExec returns, so this function never goes back to its caller.
  PlatformExitProcess(0);
}

int GxoExitCallbackFunc(int count, int arg, void*) {
  GxoPrintf("exit %d:%d\n", count, arg);
  // This one result makes the callback wait in GxoUmdIoWait before it exits the game; any other
  // goes straight to the exit.
  if (GxoUmdIoPoll() == kSceErrorSemaZero) {
    GxoPrintf("** WAITTING: %s(%d)\n", "GxoExitCallbackFunc", __LINE__);
    GxoUmdIoWait();
  }
  sceKernelExitGame();
}

// On suspend it puts the kmGameImport side to sleep and starts closing the open utility dialog;
// once the resume is complete it wakes that side up again. Standby is only logged.
int GxoPowerCallbackFunc(int count, int flags, void*) {
  GxoSystemInfo.powerEvent = 1;
  GxoPrintf("power %d:%d\n", count, flags);
  if (flags & kScePowerStandby) GxoPrintf("power stop start\n");
  // Resuming alone enters this branch and does nothing, but it also keeps the resume-complete
  // branch from running in the same call.
  if (flags & (kScePowerResuming | kScePowerSuspending)) {
    if (flags & kScePowerSuspending) {
      GxoPrintf("power suspending start\n");
      kmGameImport().emuSleep();
      int r;
      // Only the utility named by utilType is closed. These calls just start the shutdown, and a
      // failure is logged without stopping the suspend.
      switch (GxoSystemInfo.utilType) {
        case GXO_UTIL_OSK:
          // The mode is tested first, so outside browser mode the shutdown is not even called. The
          // netconf case works the same way.
          if (GxoIsBrowserMode() && (r = sceUtilityOskShutdownStart()) < 0)
            GxoPrintf("sceUtilityOskShutdownStart failed - %d\n", r);
          break;
        case GXO_UTIL_SAVEDATA:
          if ((r = sceUtilitySavedataShutdownStart()) < 0)
            GxoPrintf("sceUtilitySavedataShutdownStart failed - %d\n", r);
          // Only flags work section 0; its blocks stay valid until the next GxoMemFrameEnd clears
          // them.
          GxoResetMemSection(GXO_MEM_WORK, 0);
          break;
        case GXO_UTIL_MSGDIALOG:
          if ((r = sceUtilityMsgDialogShutdownStart()) < 0)
            GxoPrintf("sceUtilityMsgDialogShutdownStart failed - %x\n", unsigned(r));
          break;
        case GXO_UTIL_NETCONF:
          if (GxoIsBrowserMode() && (r = sceUtilityNetconfShutdownStart()) < 0)
            GxoPrintf("sceUtilityNetconfShutdownStart failed - %d\n", r);
          break;
        default: break;
      }
      GxoPrintf("power suspending start ok\n");
    }
  } else if (flags & kScePowerResumeComplete) {
    GxoPrintf("power suspending end\n");
    kmGameImport().emuWakeUp();
  }
  return 0;
}

// Only logs the drive state; nothing is stored for other code.
int GxoUmdCallbackFunc(int count, int state, void*) {
  GxoPrintf("%s():count = %d, arg = %x\n", "GxoUmdCallbackFunc", count, unsigned(state));
  if (state & kUmdPresent)
    GxoPrintf("MEDIA IN\n");
  else if (state & kUmdNotPresent)
    GxoPrintf("NO MEDIA\n");
  // The states can be set together, so the furthest one is tested first and a readable disc is not
  // also reported as ready.
  if (state & kUmdReadable) {
    GxoPrintf("READABLE\n");
  } else if (state & kUmdReady) {
    GxoPrintf("DEVICE READY\n");
  } else if (state & kUmdNotReady) {
    GxoPrintf("NOT DEVICE READY\n");
    // The drive error is asked for only when a disc is in but not ready; with no disc, not being
    // ready is expected.
    if (state & kUmdPresent) GxoPrintf("ERROR: %x\n", unsigned(sceUmdGetErrorStat()));
  }
  return 0;
}

int32_t GxoGetUtilStat() { return GxoSystemInfo.utilStat; }
void GxoSetUtilStat(int32_t stat) { GxoSystemInfo.utilStat = stat; }
int32_t GxoGetUtilType() { return GxoSystemInfo.utilType; }
// Must match the dialog that is open, because GxoPowerCallbackFunc picks the shutdown call by this
// value.
void GxoSetUtilType(int32_t type) { GxoSystemInfo.utilType = type; }
uint32_t GxoGetFrameCount() { return GxoSystemInfo.frameCount; }
// Counts 30 frames as a second: 89 frames give 2, 90 give 3. It drops back to 0 when the frame
// counter wraps.
uint32_t GxoGetSecondCount() { return GxoSystemInfo.frameCount / 30; }

// Copies the values of the last refresh instead of reading the clock, so they stay the same within
// a frame. The order is year, month, day, hour, minute, second, weekday.
void GxoGetSystemTime(int32_t out[7]) {
  out[0] = GxoSystemTimeData.year;
  out[1] = GxoSystemTimeData.month;
  out[2] = GxoSystemTimeData.day;
  out[3] = GxoSystemTimeData.hour;
  out[4] = GxoSystemTimeData.minute;
  out[5] = GxoSystemTimeData.second;
  out[6] = GxoSystemTimeData.week;
}

// Logs its notice on every call but still returns the tick of the last refresh; out may be null.
uint64_t GxoGetSystemTick(uint64_t* out) {
  GxoPrintf("------------ sorry tick is nosupported please use GxoGetSystemTime ---------------\n");
  if (out) *out = GxoSystemTimeData.tick;
  return GxoSystemTimeData.tick;
}

int32_t GxoGetDayOfWeek(int32_t year, int32_t month, int32_t day) { return sceRtcGetDayOfWeek(year, month, day); }
void GxoSetSystemFlag(uint8_t flag) { GxoSystemInfo.systemFlag = flag; }
uint8_t GxoGetSystemFlag() { return GxoSystemInfo.systemFlag; }
uint8_t GxoGetPadModeReq() { return GxoSystemInfo.padModeReq; }

void MappingCallbackFunction(GxoCallback func) {
  GxoPrintf("MappingCallbackFunction address:0x%x\n", unsigned(reinterpret_cast<uintptr_t>(func)));
  // Null puts the default back, which keeps the pump's untested call valid.
  gMappingCallback = func ? func : GxoNullCallback;
}

// Answers 1 or -1, never 0, so callers must compare the result and not use it as a truth value.
int32_t GxoIsMappingCallbackDefault() { return gMappingCallback == GxoNullCallback ? 1 : -1; }
