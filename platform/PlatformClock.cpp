/*
 * Turns the platform clock into calendar time and display timing. Dates pass through day numbers
 * counted from 1970, and a tick is such a number moved to start at year 1, in microseconds, plus
 * the time of day. On virtual time the current time is the start tick plus the elapsed clock; on
 * real time it is the host's. Vertical blanks are computed from the elapsed time alone, with no
 * counter kept.
 */
#include "platform/PlatformClock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

constexpr int64_t kUsPerDay = 86400LL * 1000000LL;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as months 10 and 11 of the year before, which puts the leap day
  // last in the year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  // Days before each month counted from March: April (1) gives 31, May (2) gives 61.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 days make 400 years. For 1970-01-01, era 4 and day 135080 of it add up to 719468, hence
  // 0.
  return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t z, int* y, unsigned* m, unsigned* d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  // Takes out the leap days passed so far, so that plain 365-day years remain. Day 135080 gives
  // (135080 - 92 + 3 - 0) / 365 = 369, the year 1969 that began in March.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = int(yy + (*m <= 2));
}

// Tick of 1970-01-01 00:00:00.
const int64_t kUnixEpochTick = -DaysFromCivil(1, 1, 1) * kUsPerDay;

std::atomic<SceUInt64> gStartTick{0};

}  // namespace

int sceRtcIsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0; }

int sceRtcGetDaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return kSceErrorIllegalArgument;
  return month == 2 && sceRtcIsLeapYear(year) ? 29 : kDays[month - 1];
}

int sceRtcGetDayOfWeek(int year, int month, int day) {
  int64_t days = DaysFromCivil(year, unsigned(month), unsigned(day));
  // 1970-01-01 was a Thursday (4)
  int64_t w = (days + 4) % 7;
  // % keeps the dividend's sign, so dates before 1970 can come out negative: 1969-12-27 is day -5,
  // giving -1 and then 6, a Saturday.
  return int(w < 0 ? w + 7 : w);
}

int sceRtcCheckValid(const ScePspDateTime* t) {
  if (!t) return kSceErrorIllegalArgument;
  if (t->year < 1 || t->year > 9999) return kSceRtcBadYear;
  if (t->month < 1 || t->month > 12) return kSceRtcBadMonth;
  // Needs the month already checked: for one out of range the call returns an error code, not a
  // length.
  if (t->day < 1 || t->day > sceRtcGetDaysInMonth(t->year, t->month)) return kSceRtcBadDay;
  if (t->hour > 23) return kSceRtcBadHour;
  if (t->minute > 59) return kSceRtcBadMinute;
  if (t->second > 59) return kSceRtcBadSecond;
  if (t->microsecond > 999999) return kSceRtcBadMicrosecond;
  return kSceRtcValid;
}

int sceRtcGetTick(const ScePspDateTime* time, SceUInt64* tick) {
  if (!tick || sceRtcCheckValid(time) != kSceRtcValid) return kSceErrorIllegalArgument;
  // 1970-01-01 is day 719162 on this scale.
  int64_t days = DaysFromCivil(time->year, time->month, time->day) - DaysFromCivil(1, 1, 1);
  int64_t us = days * kUsPerDay + ((int64_t(time->hour) * 60 + time->minute) * 60 + time->second) * 1000000LL +
               time->microsecond;
  *tick = SceUInt64(us);
  return 0;
}

int sceRtcSetTick(ScePspDateTime* time, const SceUInt64* tick) {
  if (!time || !tick) return kSceErrorIllegalArgument;
  int64_t us = int64_t(*tick);
  int64_t days = us / kUsPerDay;
  int64_t rest = us % kUsPerDay;
  int y;
  unsigned m, d;
  CivilFromDays(days + DaysFromCivil(1, 1, 1), &y, &m, &d);
  // Refused before the first field is written, so a bad tick leaves time as it was.
  if (y < 1 || y > 9999) return kSceErrorIllegalArgument;
  time->year = uint16_t(y);
  time->month = uint16_t(m);
  time->day = uint16_t(d);
  time->microsecond = uint32_t(rest % 1000000);
  int64_t secs = rest / 1000000;
  time->second = uint16_t(secs % 60);
  time->minute = uint16_t(secs / 60 % 60);
  time->hour = uint16_t(secs / 3600);
  return 0;
}

void PlatformClockUseRealTime() { PlatformKernelResetClock(false); }

void PlatformClockUseVirtualTime(const ScePspDateTime& start) {
  SceUInt64 tick = 0;
  sceRtcGetTick(&start, &tick);
  // A start date that is refused leaves tick at 0, so the clock then begins at 0001-01-01.
  gStartTick = tick;
  PlatformKernelResetClock(true);
}

int sceRtcGetCurrentTick(SceUInt64* tick) {
  if (!tick) return kSceErrorIllegalArgument;
  if (PlatformClockIsVirtual()) {
    *tick = gStartTick + SceUInt64(PlatformClockNowUs());
  } else {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    *tick = SceUInt64(std::chrono::duration_cast<std::chrono::microseconds>(now).count() + kUnixEpochTick);
  }
  return 0;
}

int sceRtcGetCurrentClockLocalTime(ScePspDateTime* time) {
  if (!time) return kSceErrorIllegalArgument;
  if (PlatformClockIsVirtual()) {
    SceUInt64 tick;
    sceRtcGetCurrentTick(&tick);
    return sceRtcSetTick(time, &tick);
  }
  auto now = std::chrono::system_clock::now().time_since_epoch();
  int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  std::time_t secs = std::time_t(us / 1000000);
  std::tm tm{};
  localtime_r(&secs, &tm);
  time->year = uint16_t(tm.tm_year + 1900);
  time->month = uint16_t(tm.tm_mon + 1);
  time->day = uint16_t(tm.tm_mday);
  time->hour = uint16_t(tm.tm_hour);
  time->minute = uint16_t(tm.tm_min);
  // The host may report a leap second as 60, which sceRtcCheckValid would refuse.
  time->second = uint16_t(tm.tm_sec > 59 ? 59 : tm.tm_sec);
  time->microsecond = uint32_t(us % 1000000);
  return 0;
}

// ---- Display

namespace {
// Rounds up so that VblankCount of the result is n again: blank 1 falls at 16667 us, since 16666
// us still counts as 0.
int64_t VblankTime(int64_t n) { return (n * 1000000 + kPlatformVblankPerSecond - 1) / kPlatformVblankPerSecond; }
int64_t VblankCount(int64_t us) { return us * kPlatformVblankPerSecond / 1000000; }
}  // namespace

unsigned sceDisplayGetVcount() { return unsigned(VblankCount(PlatformClockNowUs())); }

static int WaitVblank(bool callbacks) {
  int64_t now = PlatformClockNowUs();
  // The following blank, even when one starts right now: at 16667 us it waits until 33334.
  return PlatformKernelDelayUntil(VblankTime(VblankCount(now) + 1), callbacks) < 0 ? -1 : 0;
}

int sceDisplayWaitVblankStart() { return WaitVblank(false); }
int sceDisplayWaitVblankStartCB() { return WaitVblank(true); }

int sceDisplayGetCurrentHcount() {
  int64_t now = PlatformClockNowUs();
  int64_t start = VblankTime(VblankCount(now));
  int64_t period = 1000000 / kPlatformVblankPerSecond;
  int64_t line = (now - start) * 286 / period;
  // The last microsecond of a 16667 us period works out as 286, one past the last line.
  return int(line > 285 ? 285 : line);
}

bool PlatformParseDateTime(const char* text, ScePspDateTime* out) {
  if (!text || !out) return false;
  int y, mo, d, h, mi, s, n = 0;
  if (std::sscanf(text, "%4d-%2d-%2d %2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &n) != 6) return false;
  // n is how much sscanf consumed, so trailing text is refused.
  if (text[n] != '\0') return false;
  if (y < 1 || mo < 1 || d < 1 || h < 0 || mi < 0 || s < 0) return false;
  ScePspDateTime t{uint16_t(y), uint16_t(mo), uint16_t(d), uint16_t(h), uint16_t(mi), uint16_t(s), 0};
  if (sceRtcCheckValid(&t) != kSceRtcValid) return false;
  *out = t;
  return true;
}
