// The platform clock, the real-time clock services and the display's vertical blank.
//
// One clock serves everything: delays, wait time-outs, the real-time clock and the vertical blank.
//   real time     window mode: the host's clock; delays and vertical-blank waits really wait.
//   virtual time  headless runs: the clock starts at a chosen local date and time and moves only when
//                 every thread created by the kernel services is waiting; it then jumps to the earliest
//                 wake time (a vertical blank, a delay, a time-out). Nothing sleeps.
// The vertical blank comes 60 times a second on either clock. The real-time clock's tick counts
// microseconds since 0001-01-01 00:00:00. On virtual time the console's time zone is UTC, so the local
// time and the tick agree; on real time the local time is the host's.
#pragma once

#include <cstdint>

#include "platform/PlatformKernel.h"

struct ScePspDateTime {
  uint16_t year;
  uint16_t month;
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint32_t microsecond;
};

// Clock set-up, before any thread waits (the host entry and tests). Both restart the clock at 0.
void PlatformClockUseRealTime();
void PlatformClockUseVirtualTime(const ScePspDateTime& start);
bool PlatformClockIsVirtual();
// Microseconds since the clock was set up.
int64_t PlatformClockNowUs();

// Real-time clock.
int sceRtcGetCurrentTick(SceUInt64* tick);
int sceRtcGetCurrentClockLocalTime(ScePspDateTime* time);
// 0 = Sunday.
int sceRtcGetDayOfWeek(int year, int month, int day);
int sceRtcGetDaysInMonth(int year, int month);
// 1 for a leap year, else 0.
int sceRtcIsLeapYear(int year);
// Date and time <-> tick; a date outside years 1-9999 or an impossible field is refused (negative).
int sceRtcGetTick(const ScePspDateTime* time, SceUInt64* tick);
int sceRtcSetTick(ScePspDateTime* time, const SceUInt64* tick);
// Checks a date and time: 0 when valid, negative otherwise.
// What sceRtcCheckValid finds first: 0, or the field out of its range.
enum : int {
  kSceRtcValid = 0,
  kSceRtcBadYear = -1,
  kSceRtcBadMonth = -2,
  kSceRtcBadDay = -3,
  kSceRtcBadHour = -4,
  kSceRtcBadMinute = -5,
  kSceRtcBadSecond = -6,
  kSceRtcBadMicrosecond = -7,
};
int sceRtcCheckValid(const ScePspDateTime* time);

// Display: vertical blanks since the clock started, wait for the start of the next one, and the line
// of the current display period (0 to 285).
constexpr int kPlatformVblankPerSecond = 60;
unsigned sceDisplayGetVcount();
int sceDisplayWaitVblankStart();
int sceDisplayWaitVblankStartCB();
int sceDisplayGetCurrentHcount();

// Parses "YYYY-MM-DD HH:MM:SS"; false for anything else or an impossible date.
bool PlatformParseDateTime(const char* text, ScePspDateTime* out);

// Inside the platform layer: restart the clock (the set-up functions above use it) and delay the
// calling thread until the clock reads wakeUs (the vertical-blank wait uses it).
void PlatformKernelResetClock(bool virtualTime);
int PlatformKernelDelayUntil(int64_t wakeUs, bool callbacks);
