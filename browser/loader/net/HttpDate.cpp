// HTTP dates (see HttpDate.h): date texts read (the GMT forms and the asctime form), dates written
// for requests and saved cookies, and times compared.
#include "browser/loader/net/HttpDate.h"

#include <strings.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "browser/host/os/TmTime.h"

namespace {

// Converts between date texts and int seconds since 1970 in universal time, with its own calendar
// arithmetic. Reading splits the text with sscanf, checks the fields against the name tables and
// month lengths, and goes through a day number to seconds; writing takes the reverse path. The
// values 0 and -1 stand apart from real times: they are written as an empty text and sort before
// the others.
constexpr int kMaxDateLength = 47;

struct NamePair {
  const char* shortName;
  const char* longName;
};

constexpr NamePair kDays[] = {{"Sun", "Sunday"},   {"Mon", "Monday"}, {"Tue", "Tuesday"}, {"Wed", "Wednesday"},
                              {"Thu", "Thursday"}, {"Fri", "Friday"}, {"Sat", "Saturday"}};
constexpr NamePair kMonths[] = {{"Jan", "January"},   {"Feb", "February"}, {"Mar", "March"},    {"Apr", "April"},
                                {"May", "May"},       {"Jun", "June"},     {"Jul", "July"},     {"Aug", "August"},
                                {"Sep", "September"}, {"Oct", "October"},  {"Nov", "November"}, {"Dec", "December"}};

// Index of the name among the short or long names (letters without case), or kNoName.
constexpr int kNoName = -1;
template <size_t N>
int FindName(const NamePair (&table)[N], const char* name) {
  for (size_t i = 0; i < N; ++i)
    if (strcasecmp(name, table[i].shortName) == 0 || strcasecmp(name, table[i].longName) == 0) return int(i);
  return kNoName;
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// month0 must be 0 to 11, as it indexes the table unchecked. February has 29 days in 2024 and 28
// in 1900.
int DaysInMonth(int64_t year, int month0) {
  static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDaysIn[month0] + (month0 == 1 && IsLeap(year) ? 1 : 0);
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian), for any year.
int64_t DaysFromCivil(int64_t y, int m, int d) {  // m 1-12
  // Years are counted from March so that the leap day comes last: January 1970 belongs to 1969
  // here.
  y -= m <= 2;
  // Subtracting 399 makes the division round down for negative years: -1 gives era -1 and yoe 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days. For 1970-01-01, era is 4 and doe 135080, and 584388 + 135080 -
  // 719468 = 0.
  return era * 146097 + doe - 719468;
}

struct Civil {
  int64_t year;
  int month;  // 1-12
  int day;
};

Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing by 365. Day 0 has doe 135080, giving yoe 369 and doy
  // 306, hence January 1, 1970.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = int(doy - (153 * mp + 2) / 5 + 1);
  const int m = int(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

// Rounds down where plain division rounds toward zero: time -2 falls in day -1, leaving 86398
// seconds rather than a negative rest.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

int CurrentYear() {
  const int now = tm_time(nullptr);
  return int(CivilFromDays(FloorDiv(now, 86400)).year);
}

}  // namespace

int http_parseDate(const char* text) {
  if (!text) return HTTP_TIME_NONE;
  while (*text == ' ' || *text == '\t') ++text;
  const char* start = text;
  size_t len;
  if (*text == '"' || *text == '\'') {
    ++start;
    const char* close = strchr(start, *text);
    len = close ? size_t(close - start) : strlen(start);
  } else {
    len = strlen(start);
  }
  while (len > 0 && (start[len - 1] == ' ' || start[len - 1] == '\t' || start[len - 1] == ';')) --len;
  if (len == 0 || len > size_t(kMaxDateLength)) return HTTP_TIME_NONE;
  // Tested before the minimum length, so that a bare "0" gives 0 instead of no date.
  if (start[0] == '0') return 0;
  if (len < 3) return HTTP_TIME_NONE;

  char value[kMaxDateLength + 1];
  memcpy(value, start, len);
  value[len] = '\0';

  char dayName[kMaxDateLength + 1] = {};
  char monthName[kMaxDateLength + 1] = {};
  char sep1 = 0, sep2 = 0;
  int day = 0, year = 0, hour = 0, minute = 0, second = 0;
  // Separators are read as single characters, so "06 Nov 1994" and "06-Nov-94" both fit and '-' is
  // not taken as the year's sign. A month wider than %3s would swallow "Nov-94" whole.
  if (strcasecmp(value + len - 3, "GMT") == 0) {
    if (sscanf(value, "%47s %d%c%3s%c%d %d:%d:%d", dayName, &day, &sep1, monthName, &sep2, &year, &hour, &minute,
               &second) != 9)
      return HTTP_TIME_NONE;
  } else {
    if (sscanf(value, "%47s %47s %d %d:%d:%d %d", dayName, monthName, &day, &hour, &minute, &second, &year) != 7)
      return HTTP_TIME_NONE;
  }
  if (year < 100) year += CurrentYear() / 100 * 100;

  const size_t dayLen = strlen(dayName);
  if (dayLen > 0 && dayName[dayLen - 1] == ',') dayName[dayLen - 1] = '\0';
  if (FindName(kDays, dayName) == kNoName) return HTTP_TIME_NONE;  // the weekday itself is not checked against the date
  const int month0 = FindName(kMonths, monthName);
  // Must precede the range test, where month0 indexes the month lengths.
  if (month0 < 0) return HTTP_TIME_NONE;

  // A field out of range is not a date (rather than some other time).
  if (day < 1 || day > DaysInMonth(year, month0) || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 ||
      second > 59)
    return HTTP_TIME_NONE;

  // Universal time computed directly and wide, so that dates past 2038 clamp instead of wrapping.
  const int64_t t = DaysFromCivil(year, month0 + 1, day) * 86400 + hour * 3600 + minute * 60 + second;
  // Without this, one second before 1970 would come out as -1, which http_compareTime does not
  // treat as a time.
  if (t <= 0) return 0;
  if (t > INT32_MAX) return INT32_MAX;
  return int(t);
}

const char* http_formatDate(int time) {
  // The next call on the same thread overwrites the returned text.
  thread_local char buffer[64];
  if (time == 0 || time == -1) {
    buffer[0] = '\0';
    return buffer;
  }
  const int64_t days = FloorDiv(time, 86400);
  const int64_t secs = int64_t(time) - days * 86400;
  const Civil c = CivilFromDays(days);
  // The rest of days is -6 to 6, so adding 11 keeps the sum positive. Time 784111777 is day 9075:
  // 3 + 11 = 14 gives 0, Sunday.
  const int weekday = int(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[weekday].shortName, c.day,
           kMonths[c.month - 1].shortName, int(c.year), int(secs / 3600), int(secs / 60 % 60), int(secs % 60));
  return buffer;
}

// The order is 0, then -1, then other values by size: comparing -1 with 100 gives -1, and -1 with
// 0 gives 1.
int http_compareTime(int a, int b) {
  if (a == 0 || b == 0) return a == b ? 0 : a == 0 ? -1 : 1;
  if (a == -1 || b == -1) return a == b ? 0 : a == -1 ? -1 : 1;
  return a < b ? -1 : a > b ? 1 : 0;
}
