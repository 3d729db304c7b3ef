// The browser's calendar time: current time, broken-down universal and local time, conversion back to
// seconds, formatting and the time of day, over the platform's real-time clock, with one time-zone
// offset taken from the clock's local time. A serialised print routine for diagnostics lives here too.
//
// Time values are seconds since 1970-01-01 00:00:00 universal time in a signed 32-bit int. Times past
// its end (2038-01-19 03:14:07) are clamped to INT32_MAX wherever they are computed; times before 1970
// become 0.
#pragma once

#include <cstdint>

struct tm_Time {
  int tm_sec;    // 0-59
  int tm_min;    // 0-59
  int tm_hour;   // 0-23
  int tm_mday;   // 1-31
  int tm_mon;    // 0-11
  int tm_year;   // year - 1900
  int tm_wday;   // 0 Sunday
  int tm_yday;   // 0-365
  int tm_isdst;  // always 0
};

struct tm_Timeval {
  int tv_sec;
  int tv_usec;
};

struct tm_Timezone {
  int tz_minuteswest;
  int tz_dsttime;
};

constexpr int TM_TIME_MAX = INT32_MAX;

// Stores the offset local - universal (seconds) from two clock reads; the old values stay on failure.
void tm_setZone();
int tm_zoneOffset();
int tm_time(int* out);
double tm_difftime(int a, int b);
// One shared record, overwritten by every call; NULL when the clock service refuses the value.
tm_Time* tm_gmtime(const int* time);
tm_Time* tm_localtime(const int* time);
// Local broken-down time to seconds; 0 for a field out of range (nothing is normalised).
int tm_mktime(const tm_Time* t);
// Characters written without the NUL; 0 when they and the NUL do not fit or a conversion is unknown
// (the buffer is then not terminated).
int tm_strftime(char* buffer, int size, const char* format, const tm_Time* t);
int tm_gettimeofday(tm_Timeval* tv, tm_Timezone* tz);
// Formats into one 1024-byte buffer under a semaphore and writes the text to the platform log; returns
// the formatted length.
int tm_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
