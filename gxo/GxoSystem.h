// The framework's outer shell: the module set, the per-frame callback pump, the exit, power and disc
// callbacks, the framework state record with the clock and battery figures, and program launching.
#pragma once

#include <cstdint>

#include "platform/PlatformKernel.h"

// GXO_UTIL: the active system dialog; GXO_UTIL_STAT: its result.
enum GXO_UTIL {
  GXO_UTIL_NONE = 0,
  GXO_UTIL_OSK = 1,
  GXO_UTIL_SAVEDATA = 2,
  GXO_UTIL_MSGDIALOG = 3,
  GXO_UTIL_NETCONF = 4,
};

enum GXO_UTIL_STAT {
  GXO_UTIL_STAT_ERROR = -1,
  GXO_UTIL_STAT_RUN = 0,
  GXO_UTIL_STAT_SUCCESS = 1,
  GXO_UTIL_STAT_CANCEL = 2,
};

struct GXOSYSTEMINFO {
  uint8_t state[2];  // 1 from start-up on
  int32_t utilStat;  // GXO_UTIL_STAT of the last system dialog
  int32_t utilType;  // GXO_UTIL of the active system dialog
  uint8_t systemFlag;
  uint8_t padModeReq;
  uint8_t psid[16];  // console id
  SceUID exitCallback;
  int32_t reserved0;
  SceUID umdCallback;
  int32_t reserved1;
  SceUID powerCallback;
  int32_t powerEvent;  // 1 once a power event arrived
  int32_t powerOnline;
  int32_t batteryExist;
  int32_t batteryCharging;
  int32_t batteryLow;
  int32_t batteryLifePercent;
  int32_t batteryLifeTime;
  uint32_t frameCount;
};

// The local date and time of the real-time clock and its tick, refreshed once per frame.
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

extern GXOSYSTEMINFO GxoSystemInfo;
extern GxoSystemTime GxoSystemTimeData;

// The frame counter wraps to 0 after 24 hours of frames at 30 a second.
constexpr uint32_t kGxoFrameCountWrap = 2592000;

void GxoLoadModuleSet();
void GxoInitModuleSet();
void GxoExitModuleSet();
void GxoUnLoadModuleSet();
void GxoCallbackPump();
// The clock record := the platform's local date and time and its tick now (the pump does it every
// frame).
void GxoRefreshSystemTime();

// Replaces the program by another module file. The argument block is NUL-terminated strings ended by
// two NULs in a row (none: no arguments). Never returns.
[[noreturn]] void GxoLoadExec(const char* path, const char* argBlock);
// The byte length load-and-execute passes for a block: up to and with the first NUL that another NUL
// follows; 0 for a block that begins with two NULs.
uint32_t GxoLoadExecArgLength(const char* argBlock);

int32_t GxoGetUtilStat();
void GxoSetUtilStat(int32_t stat);
int32_t GxoGetUtilType();
void GxoSetUtilType(int32_t type);
uint32_t GxoGetFrameCount();
uint32_t GxoGetSecondCount();
void GxoGetSystemTime(int32_t out[7]);
uint64_t GxoGetSystemTick(uint64_t* out);
int32_t GxoGetDayOfWeek(int32_t year, int32_t month, int32_t day);
void GxoSetSystemFlag(uint8_t flag);
uint8_t GxoGetSystemFlag();
uint8_t GxoGetPadModeReq();

// The mapping callback, called once a frame (the pad module's GxoNullCallback by default).
using GxoCallback = void (*)();
void MappingCallbackFunction(GxoCallback func);
int32_t GxoIsMappingCallbackDefault();

int32_t load_module();
int32_t unload_module();
SceUID GxoLoadStartModule(const char* path, const void* options);
int32_t GxoStopUnloadModule(SceUID modid);

int GxoExitCallbackFunc(int count, int arg, void* common);
int GxoPowerCallbackFunc(int count, int flags, void* common);
int GxoUmdCallbackFunc(int count, int state, void* common);
