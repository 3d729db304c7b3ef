// Dates of the day logic: the seven-value date and time the game keeps (the last play, the diary's
// first day, the play start), and the calendar steps of the day walks. Dates compare as
// year * 10000 + month * 100 + day.
#pragma once

#include <cstdint>

#include "game/state/wemGameData.h"

// A date and time without the time area: year, month, day, hour, minute, second, day of week.
struct wemDateTime {
  int32_t year;
  int32_t month;
  int32_t day;
  int32_t hour;
  int32_t minute;
  int32_t second;
  int32_t week;  // 0 = Sunday
};
static_assert(sizeof(wemDateTime) == 28, "a stored date is seven 32-bit values");

// The comparison key of a date (64-bit: a year read from a save file may be anything).
inline int64_t wemDateKey(int32_t year, int32_t month, int32_t day) {
  return (int64_t)year * 10000 + (int64_t)month * 100 + day;
}
inline int64_t wemDateKey(const wemDateTime& t) { return wemDateKey(t.year, t.month, t.day); }
inline int64_t wemDateKey(const wemGameTime& t) { return wemDateKey(t.year, t.month, t.day); }

inline int32_t wemDateNumber(const wemDateTime& t) { return t.year * 10000 + t.month * 100 + t.day; }

// A game time of a date at midnight (day of week and time area 0).
inline wemGameTime wemGameTimeOf(int32_t year, int32_t month, int32_t day) {
  wemGameTime t = {};
  t.year = year;
  t.month = month;
  t.day = day;
  return t;
}

inline wemDateTime wemDateOf(const wemGameTime& t) {
  return {t.year, t.month, t.day, t.hour, t.minute, t.second, t.week};
}

// Days since 1970-01-01 of a proleptic Gregorian date; any month and day are carried arithmetically.
inline int64_t wemDayNumber(int64_t year, int64_t month, int64_t day) {
  year += (month - 1) / 12;
  month = (month - 1) % 12 + 1;
  if (month <= 0) {
    month += 12;
    year--;
  }
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// A date of years 1-9999 that the calendar has (month 1-12, day within the month).
bool wemIsValidDate(int32_t year, int32_t month, int32_t day);

// The day after a date: day + 1, or the 1st of the next month after the month's last day (January
// of the next year after December). A month outside 1-12 steps to January of the next year.
void wemNextDay(int32_t* year, int32_t* month, int32_t* day);

// Real seconds from one date and time to another (negative when the second is earlier).
int64_t wemSecondsBetween(const wemDateTime& from, const wemDateTime& to);
