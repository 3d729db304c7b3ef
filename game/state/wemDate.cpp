// Calendar steps of the day logic (see wemDate.h).
#include "game/state/wemDate.h"

#include "platform/PlatformClock.h"

// Range checks come first, so sceRtcGetDaysInMonth is asked about months 1-12 of years 1-9999 and
// nothing else; 2023-02-29 then fails because 29 > 28.
bool wemIsValidDate(int32_t year, int32_t month, int32_t day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  return day <= sceRtcGetDaysInMonth(year, month);
}

void wemNextDay(int32_t* year, int32_t* month, int32_t* day) {
  if (*month < 1 || *month > 12) {
    *year += 1;
    *month = 1;
    *day = 1;
    return;
  }
  if (*day < sceRtcGetDaysInMonth(*year, *month)) {
    *day += 1;
    return;
  }
  *day = 1;
  if (++*month > 12) {
    *month = 1;
    *year += 1;
  }
}

int64_t wemSecondsBetween(const wemDateTime& from, const wemDateTime& to) {
  // Whole days carry month and year ends: 31 December 23:59:50 to 1 January 00:00:10 gives 86400 -
  // 82800 - 3540 - 40 = 20.
  const int64_t days = wemDayNumber(to.year, to.month, to.day) - wemDayNumber(from.year, from.month, from.day);
  return days * 86400 + (int64_t)(to.hour - from.hour) * 3600 + (int64_t)(to.minute - from.minute) * 60 +
         (to.second - from.second);
}
