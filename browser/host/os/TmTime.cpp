// Calendar time over the platform's real-time clock: the zone offset, broken-down times, conversion
// back, formatting and the diagnostic print (see TmTime.h).
#include "browser/host/os/TmTime.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/PlatformClock.h"
#include "platform/PlatformKernel.h"
#include "platform/PlatformLog.h"

namespace {

// Converts between the platform clock's microsecond ticks, 32-bit seconds since 1970 and
// broken-down calendar fields, and formats those fields as text. Universal time is the base:
// tm_localtime adds the stored zone offset before it converts, and tm_mktime subtracts it on the
// way back. The offset is 0 until tm_setZone has succeeded, so that call belongs before any local
// conversion. Both broken-down conversions fill the same static record, so a caller that needs two
// results has to copy the first.
constexpr int64_t kUsPerSecond = 1000000;
// Seconds from 0001-01-01 (the clock's tick origin) to 1970-01-01.
constexpr int64_t kEpochSeconds = 62135596800LL;

// Seconds to add to universal time to get local time, for example 32400 for a zone nine hours
// ahead.
int gZoneOffset = 0;
int gZoneDst = 0;
tm_Time gShared{};

const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// Brings a 64-bit count into the range 0 to TM_TIME_MAX, so that the narrowing to int cannot wrap.
int Clamp(int64_t s) { return s < 0 ? 0 : s > TM_TIME_MAX ? TM_TIME_MAX : int(s); }

// Leaves *out untouched when the clock cannot be read; tm_time then reports 0.
bool UtcSeconds(int64_t* out) {
  SceUInt64 tick = 0;
  if (sceRtcGetCurrentTick(&tick) != 0) return false;
  *out = int64_t(tick) / kUsPerSecond - kEpochSeconds;
  return true;
}

}  // namespace

void tm_setZone() {
  SceUInt64 utc = 0, local = 0;
  ScePspDateTime lt{};
  if (sceRtcGetCurrentTick(&utc) != 0 || sceRtcGetCurrentClockLocalTime(&lt) != 0 || sceRtcGetTick(&lt, &local) != 0)
    return;
  // the two reads are a moment apart: the nearest whole second
  const int64_t d = int64_t(local) - int64_t(utc);
  // Division truncates towards zero, so half a second is added away from zero first. A difference
  // of -17,999,998,500 us becomes -18,000,498,500 and yields -18000; without the half it would be
  // -17999.
  gZoneOffset = int((d >= 0 ? d + kUsPerSecond / 2 : d - kUsPerSecond / 2) / kUsPerSecond);
  gZoneDst = 0;
}

int tm_zoneOffset() { return gZoneOffset; }

int tm_time(int* out) {
  int64_t s = 0;
  const int t = UtcSeconds(&s) ? Clamp(s) : 0;
  if (out) *out = t;
  return t;
}

double tm_difftime(int a, int b) { return double(a) - double(b); }

tm_Time* tm_gmtime(const int* time) {
  if (!time || *time < 0) return nullptr;
  // The sum is formed in 64 bits, since the tick origin lies far outside the int range; time 0
  // becomes the tick of 1970-01-01 00:00:00.
  const SceUInt64 tick = SceUInt64((int64_t(*time) + kEpochSeconds) * kUsPerSecond);
  ScePspDateTime d{};
  if (sceRtcSetTick(&d, &tick) != 0) return nullptr;
  tm_Time& t = gShared;
  t = tm_Time{};
  t.tm_sec = d.second;
  t.tm_min = d.minute;
  t.tm_hour = d.hour;
  t.tm_mday = d.day;
  t.tm_mon = d.month - 1;
  t.tm_year = d.year > 1900 ? d.year - 1900 : d.year;
  t.tm_wday = sceRtcGetDayOfWeek(d.year, d.month, d.day);
  // Days before this one in the year, leap years included through the clock's month lengths: 1
  // March 2024 gives 0 + 31 + 29 = 60.
  int yday = d.day - 1;
  for (int m = 1; m < d.month; m++) yday += sceRtcGetDaysInMonth(d.year, m);
  t.tm_yday = yday;
  return &t;
}

tm_Time* tm_localtime(const int* time) {
  if (!time) return nullptr;
  // The clamp also keeps tm_gmtime from refusing a small value: time 3600 with offset -18000 gives
  // -14400, which becomes 0 and so the start of 1970.
  const int local = Clamp(int64_t(*time) + gZoneOffset);
  tm_Time* t = tm_gmtime(&local);
  if (t) t->tm_isdst = gZoneDst;
  return t;
}

// The weekday, day of the year and daylight fields are not read. A result of 0 is ambiguous: with
// offset 32400, the valid local time 1970-01-01 09:00:00 also gives 0.
int tm_mktime(const tm_Time* t) {
  if (!t) return 0;
  const int year = t->tm_year + 1900;
  if (year < 1 || year > 9999 || t->tm_mon < 0 || t->tm_mon > 11 || t->tm_mday < 1 || t->tm_mday > 31 ||
      t->tm_hour < 0 || t->tm_hour > 23 || t->tm_min < 0 || t->tm_min > 59 || t->tm_sec < 0 || t->tm_sec > 59)
    return 0;
  const ScePspDateTime d{uint16_t(year),
                         uint16_t(t->tm_mon + 1),
                         uint16_t(t->tm_mday),
                         uint16_t(t->tm_hour),
                         uint16_t(t->tm_min),
                         uint16_t(t->tm_sec),
                         0};
  SceUInt64 tick = 0;
  if (sceRtcGetTick(&d, &tick) != 0) return 0;  // a day the month does not have
  return Clamp(int64_t(tick) / kUsPerSecond - kEpochSeconds - gZoneOffset);
}

// A result of 0 is not always a failure: an empty format, or "%Z" alone, writes no characters but
// does terminate the buffer.
int tm_strftime(char* buffer, int size, const char* format, const tm_Time* t) {
  if (!buffer || !format || !t || size <= 0) return 0;
  int n = 0;
  // appends the text, cut to the room left (the NUL keeps its byte); false when it did not fit
  auto put = [&](const char* text) {
    const int len = int(std::strlen(text));
    // One byte is held back for the NUL: with size 8 and an empty buffer, "Wednesday" has room for
    // 7 of its 9 characters, so put fails.
    const int room = size - 1 - n;
    const int take = len < room ? len : room;
    std::memcpy(buffer + n, text, size_t(take > 0 ? take : 0));
    n += take > 0 ? take : 0;
    return take == len;
  };
  char part[64];
  for (const char* f = format; *f; f++) {
    if (*f != '%') {
      const char one[2] = {*f, 0};
      if (!put(one)) return 0;
      continue;
    }
    const int year = t->tm_year, yday = t->tm_yday, wday = t->tm_wday;
    // An out-of-range weekday or month falls back to entry 0, so the name tables are never indexed
    // outside their bounds.
    const int wd = wday >= 0 && wday < 7 ? wday : 0;
    const int mon = t->tm_mon >= 0 && t->tm_mon < 12 ? t->tm_mon : 0;
    switch (*++f) {
      case '%': std::snprintf(part, sizeof part, "%%"); break;
      case 'a': std::snprintf(part, sizeof part, "%.3s", kWeekdays[wd]); break;
      case 'A': std::snprintf(part, sizeof part, "%s", kWeekdays[wd]); break;
      case 'b': std::snprintf(part, sizeof part, "%.3s", kMonths[mon]); break;
      case 'B': std::snprintf(part, sizeof part, "%s", kMonths[mon]); break;
      case 'c':
        std::snprintf(part, sizeof part, "%02d/%02d/%02d %02d:%02d:%02d", t->tm_mon + 1, t->tm_mday, year % 100,
                      t->tm_hour, t->tm_min, t->tm_sec);
        break;
      case 'd': std::snprintf(part, sizeof part, "%02d", t->tm_mday); break;
      case 'H': std::snprintf(part, sizeof part, "%02d", t->tm_hour); break;
      // Hours 0 and 12 both print as 12, and 13 prints as 01.
      case 'I': std::snprintf(part, sizeof part, "%02d", t->tm_hour % 12 == 0 ? 12 : t->tm_hour % 12); break;
      case 'j': std::snprintf(part, sizeof part, "%03d", yday + 1); break;
      case 'm': std::snprintf(part, sizeof part, "%02d", t->tm_mon + 1); break;
      case 'M': std::snprintf(part, sizeof part, "%02d", t->tm_min); break;
      case 'p': std::snprintf(part, sizeof part, "%s", t->tm_hour < 12 ? "AM" : "PM"); break;
      case 'S': std::snprintf(part, sizeof part, "%02d", t->tm_sec); break;
      case 'U': std::snprintf(part, sizeof part, "%02d", (yday + (yday - wday + 8) % 7) / 7); break;
      case 'W': std::snprintf(part, sizeof part, "%02d", (yday + (yday - wday + 8) % 7 - 1) / 7); break;
      case 'w': std::snprintf(part, sizeof part, "%d", wday); break;
      case 'x': std::snprintf(part, sizeof part, "%02d/%02d/%02d", t->tm_mon + 1, t->tm_mday, year % 100); break;
      case 'X': std::snprintf(part, sizeof part, "%02d:%02d:%02d", t->tm_hour, t->tm_min, t->tm_sec); break;
      case 'y': std::snprintf(part, sizeof part, "%02d", year % 100); break;
      case 'Y': std::snprintf(part, sizeof part, "%04d", year + 1900); break;
      // No zone name is kept, so this conversion adds nothing.
      case 'Z': part[0] = 0; break;
      default: return 0;  // an unknown conversion, or "%" at the end
    }
    if (!put(part)) return 0;
  }
  buffer[n] = 0;
  return n;
}

// The result is 0 whether or not the clock could be read; on failure both structures keep their
// old contents.
int tm_gettimeofday(tm_Timeval* tv, tm_Timezone* tz) {
  SceUInt64 tick = 0;
  if (sceRtcGetCurrentTick(&tick) != 0) return 0;
  if (tv) {
    tv->tv_sec = Clamp(int64_t(tick) / kUsPerSecond - kEpochSeconds);
    // The 1970 origin is a whole number of seconds after the tick origin, so the remainder needs
    // no correction.
    tv->tv_usec = int(int64_t(tick) % kUsPerSecond);
  }
  if (tz) {
    tz->tz_minuteswest = gZoneOffset / 60;
    tz->tz_dsttime = gZoneDst;
  }
  return 0;
}

int tm_print(const char* format, ...) {
  static std::mutex guard;  // makes the semaphore once
  static SceUID sema = -1;
  {
    std::lock_guard<std::mutex> lk(guard);
    if (sema < 0) sema = sceKernelCreateSema("pspBrowser-printf", 0, 1, 1, nullptr);
  }
  static char text[1024];
  // Held until the text has been logged, because all callers share the one static buffer.
  sceKernelWaitSema(sema, 1, nullptr);
  va_list ap;
  va_start(ap, format);
  // The count is the full formatted length, which can exceed the 1023 characters that are kept.
  const int n = std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  // Passed as an argument, so a percent sign in the finished text is not read as a conversion.
  PlatformLog("%s", text);
  sceKernelSignalSema(sema, 1);
  return n;
}
