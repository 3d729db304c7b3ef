// Temporary framework services (see GxoPendingDays.h).
#include "gxo/GxoPendingDays.h"

#include "gxo/GxoPendingState.h"
#include "platform/PlatformClock.h"

uint8_t kmLaunchRoom;

int32_t GxoGetMode() { return -1; }

void GxoSetSaveDataTitle(int32_t slot, const char* text) {
  (void)slot;
  (void)text;
}
void GxoSetSaveDetail(int32_t slot, const char* text) {
  (void)slot;
  (void)text;
}
void GxoSetSaveIcon0(int32_t slot, const char* path) {
  (void)slot;
  (void)path;
}
void GxoSetSaveIcon1(int32_t slot, const char* path) {
  (void)slot;
  (void)path;
}

void GxoRefreshSystemTime() {
  ScePspDateTime t{};
  sceRtcGetCurrentClockLocalTime(&t);
  SceUInt64 tick = 0;
  sceRtcGetCurrentTick(&tick);
  GxoSystemTimeData.year = t.year;
  GxoSystemTimeData.month = t.month;
  GxoSystemTimeData.day = t.day;
  GxoSystemTimeData.hour = t.hour;
  GxoSystemTimeData.minute = t.minute;
  GxoSystemTimeData.second = t.second;
  GxoSystemTimeData.week = sceRtcGetDayOfWeek(t.year, t.month, t.day);
  GxoSystemTimeData.tick = tick;
}
