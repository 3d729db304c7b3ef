// The browser's calendar functions over the real-time clock: broken-down times, conversion back,
// formatting, the current time before 1970 and past 2038.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "browser/host/os/TmTime.h"
#include "platform/PlatformClock.h"

namespace {

// Takes the calendar year but a month counted from 0, so Make(1994, 10, 6, ...) is 6 November with
// a tm_year of 94. The braces follow the field order of tm_Time, seconds first.
tm_Time Make(int year, int mon, int mday, int hour, int min, int sec, int wday = 0, int yday = 0) {
  return tm_Time{sec, min, hour, mday, mon, year - 1900, wday, yday, 0};
}

TEST(TimeFunctions, BrokenDownUniversalTimes) {
  struct Case {
    int time;
    tm_Time want;
  };
  // Week days count from 0 for Sunday and days of the year from 0 for 1 January: 29 February 2000
  // is 31 + 28 = 59.
  const Case cases[] = {
      {0, Make(1970, 0, 1, 0, 0, 0, 4, 0)},
      {784111777, Make(1994, 10, 6, 8, 49, 37, 0, 309)},  // Sun, 06 Nov 1994 08:49:37 GMT
      {951782400, Make(2000, 1, 29, 0, 0, 0, 2, 59)},     // a leap day
      {1704067199, Make(2023, 11, 31, 23, 59, 59, 0, 364)},
      {INT_MAX, Make(2038, 0, 19, 3, 14, 7, 2, 18)},
  };
  for (const Case& c : cases) {
    const tm_Time* t = tm_gmtime(&c.time);
    ASSERT_NE(t, nullptr) << c.time;
    // Compares the whole structure, so a field missing from the message, such as tm_isdst, has to
    // match as well.
    EXPECT_EQ(std::memcmp(t, &c.want, sizeof c.want), 0)
        << c.time << ": " << t->tm_year << "-" << t->tm_mon << "-" << t->tm_mday << " " << t->tm_hour << ":"
        << t->tm_min << ":" << t->tm_sec << " w" << t->tm_wday << " y" << t->tm_yday;
    // The way back works on a copy and so does not depend on the storage that tm_gmtime returned.
    tm_Time copy = *t;
    EXPECT_EQ(tm_mktime(&copy), c.time);  // and back, the zone being universal time
  }
  EXPECT_EQ(tm_gmtime(nullptr), nullptr);
}

TEST(TimeFunctions, MktimeRefusesFieldsOutOfRangeAndClampsPast2038) {
  struct Case {
    const char* what;
    tm_Time t;
    int want;
  };
  // Fields are not carried over into the next unit, as C's mktime would do; the result is 0, the
  // same as for a time before 1970. 30 February passes a plain check for 1 to 31, so the length of
  // the month has to be looked up.
  const Case cases[] = {
      {"month 12", Make(2000, 12, 1, 0, 0, 0), 0},
      {"second 60", Make(2000, 0, 1, 0, 0, 60), 0},
      {"day 0", Make(2000, 0, 0, 0, 0, 0), 0},
      {"hour 24", Make(2000, 0, 1, 24, 0, 0), 0},
      {"year 0", Make(0, 0, 1, 0, 0, 0), 0},
      {"year 10000", Make(10000, 0, 1, 0, 0, 0), 0},
      {"before 1970", Make(1969, 11, 31, 23, 59, 59), 0},
      {"30 February", Make(2001, 1, 30, 0, 0, 0), 0},
      {"last second of 32 bits", Make(2038, 0, 19, 3, 14, 7), INT_MAX},
      {"one second later", Make(2038, 0, 19, 3, 14, 8), INT_MAX},
      {"year 9999", Make(9999, 11, 31, 23, 59, 59), INT_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(tm_mktime(&c.t), c.want) << c.what;
}

TEST(TimeFunctions, StrftimeConversions) {
  const tm_Time t = Make(1994, 10, 6, 8, 49, 37, 0, 309);
  struct Case {
    const char* format;
    const char* want;
  };
  // %j counts from 1, so a tm_yday of 309 prints 310, and %Z prints nothing. %U gives 309 / 7 = 44
  // here, where C's rule, (309 + 7 - 0) / 7, would give 45.
  const Case cases[] = {
      {"%a, %d %b %Y %H:%M:%S GMT", "Sun, 06 Nov 1994 08:49:37 GMT"},
      {"%A %B", "Sunday November"},
      {"%c", "11/06/94 08:49:37"},
      {"%x %X", "11/06/94 08:49:37"},
      {"%I %p %j %m %y %w %Z|%%", "08 AM 310 11 94 0 |%"},
      {"%U %W", "44 44"},
      {"plain", "plain"},
  };
  char buf[64];
  for (const Case& c : cases) {
    // The returned length leaves out the terminating NUL.
    EXPECT_EQ(tm_strftime(buf, sizeof buf, c.format, &t), int(std::strlen(c.want))) << c.format;
    EXPECT_STREQ(buf, c.want) << c.format;
  }
}

TEST(TimeFunctions, StrftimeHoursWeeksAndRoom) {
  char buf[32];
  struct Hour {
    int hour, min;
    const char* format;
    const char* want;
  };
  // Noon is already PM, and hour 0 prints as 12 on the twelve-hour clock.
  const Hour hours[] = {{11, 59, "%p", "AM"}, {12, 0, "%p", "PM"}, {0, 30, "%I", "12"}, {23, 0, "%I", "11"}};
  for (const Hour& h : hours) {
    const tm_Time t = Make(2020, 0, 1, h.hour, h.min, 0);
    ASSERT_GT(tm_strftime(buf, sizeof buf, h.format, &t), 0);
    EXPECT_STREQ(buf, h.want) << h.hour << ":" << h.min;
  }
  // 1 January on a Sunday: week 0 by both counts (C's %U would say 01)
  const tm_Time sunday = Make(2017, 0, 1, 0, 0, 0, 0, 0);
  ASSERT_EQ(tm_strftime(buf, sizeof buf, "%U %W", &sunday), 5);
  EXPECT_STREQ(buf, "00 00");
  // An unknown conversion, or a lone % at the end, makes the whole call return 0, even with
  // ordinary text in front of it.
  EXPECT_EQ(tm_strftime(buf, sizeof buf, "%q", &sunday), 0);
  EXPECT_EQ(tm_strftime(buf, sizeof buf, "tail %", &sunday), 0);
  // the NUL needs its byte
  const tm_Time day = Make(2024, 4, 1, 0, 0, 0);
  // The date has 10 characters: ten bytes are one too few and give 0, eleven just hold it.
  char ten[10], eleven[11];
  EXPECT_EQ(tm_strftime(ten, sizeof ten, "%Y-%m-%d", &day), 0);
  EXPECT_EQ(tm_strftime(eleven, sizeof eleven, "%Y-%m-%d", &day), 10);
  EXPECT_STREQ(eleven, "2024-05-01");
}

TEST(TimeFunctions, CurrentTimeFollowsTheClockAndStaysInThirtyTwoBits) {
  struct Case {
    ScePspDateTime start;
    int want;
  };
  // Months count from 1 in ScePspDateTime, unlike in tm_Time, so the 11 here is November.
  const Case cases[] = {
      {{1994, 11, 6, 8, 49, 37, 0}, 784111777},
      {{1965, 3, 1, 0, 0, 0, 0}, 0},          // before 1970
      {{2038, 1, 19, 3, 14, 7, 0}, INT_MAX},  // the last second that fits
      {{2040, 6, 1, 0, 0, 0, 0}, INT_MAX},    // past it: clamped
  };
  for (const Case& c : cases) {
    // Each case sets the virtual clock anew. Nothing below delays, so all the readings must give
    // the same second.
    PlatformClockUseVirtualTime(c.start);
    // Starts at a value that no case expects, which shows whether tm_time stored its result as
    // well as returning it.
    int out = -1;
    EXPECT_EQ(tm_time(&out), c.want) << c.start.year;
    EXPECT_EQ(out, c.want);
    EXPECT_EQ(tm_time(nullptr), c.want);
    tm_Timeval tv{};
    tm_Timezone tz{-1, -1};
    EXPECT_EQ(tm_gettimeofday(&tv, &tz), 0);
    EXPECT_EQ(tv.tv_sec, c.want);
    EXPECT_EQ(tv.tv_usec, 0);
  }
}

TEST(TimeFunctions, LocalTimeUsesTheZoneOfTheClock) {
  PlatformClockUseVirtualTime(ScePspDateTime{2024, 5, 1, 12, 0, 0, 0});
  tm_setZone();  // a virtual clock keeps universal time
  EXPECT_EQ(tm_zoneOffset(), 0);
  const int now = tm_time(nullptr);
  const tm_Time* t = tm_localtime(&now);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->tm_hour, 12);
  EXPECT_EQ(t->tm_isdst, 0);
  EXPECT_EQ(tm_difftime(now, now - 90), 90.0);
  tm_Timezone tz{};
  // The zone can be asked for alone, with no place for the time.
  tm_gettimeofday(nullptr, &tz);
  EXPECT_EQ(tz.tz_minuteswest, 0);
  // The result is the number of characters printed: "browser 9" and the line feed make 10.
  EXPECT_EQ(tm_print("%s %d\n", "browser", 9), 10);
}

}  // namespace
