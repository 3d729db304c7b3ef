// HTTP dates: the three date forms read, quoted and broken texts, two-digit years in the current
// century, the clamp past 2038, the written form and the order of times.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>

#include "browser/loader/net/HttpDate.h"
#include "platform/PlatformClock.h"

namespace {

class HttpDateTest : public ::testing::Test {
 protected:
  void SetUp() override { PlatformClockUseVirtualTime(ScePspDateTime{2024, 5, 1, 12, 0, 0, 0}); }
};

TEST_F(HttpDateTest, ReadsTheThreeFormsQuotedOrNot) {
  struct Case {
    const char* text;
    int want;
  };
  const Case cases[] = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"Sun Nov  6 08:49:37 1994", 784111777},
      {"Sunday, 06-Nov-1994 08:49:37 GMT", 784111777},
      {"sunday, 06-nov-1994 08:49:37 gmt", 784111777},     // letters without case
      {"Mon, 06 Nov 1994 08:49:37 GMT", 784111777},        // the weekday is not checked
      {"  \"Sun, 06 Nov 1994 08:49:37 GMT\"", 784111777},  // quoted
      {"'Sun, 06 Nov 1994 08:49:37 GMT'; ", 784111777},
      {"\"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},    // an unclosed quote runs to the end
      {"Sun, 06 Nov 1994 08:49:37 GMT ;\t", 784111777},  // trailing blanks and ';'
      {"Thu, 01 Jan 2037 00:00:00 GMT", 2114380800},
      {"Thu, 29 Feb 2024 23:59:59 GMT", 1709251199},  // a leap day
      {"Tue, 29 Feb 2000 12:00:00 GMT", 951825600},   // a century divisible by 400 leaps
      {"Tue, 19 Jan 2038 03:14:07 GMT", INT_MAX},     // the last second of the range
      {"Thu, 01 Jan 1970 00:00:01 GMT", 1},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},  // the usual "delete this cookie" date
      {"Wed, 31 Dec 1969 23:59:59 GMT", 0},  // before 1970: expired
      {"Fri, 01 Jan 1960 00:00:00 GMT", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(http_parseDate(c.text), c.want) << c.text;
}

TEST_F(HttpDateTest, ClampsDatesPastTheEndOfTheRange) {
  const char* const texts[] = {
      "Tue, 19 Jan 2038 03:14:08 GMT",
      "Sunday, 06-Nov-94 08:49:37 GMT",  // two-digit year read in 2024: 2094
      "Fri, 31 Dec 9999 23:59:59 GMT",     "Sat Jan  1 00:00:00 2050", "Mon, 01 Jan 100000 00:00:00 GMT",
      "Wednesday, 09-Nov-99 23:12:40 GMT",  // 2099
  };
  for (const char* t : texts) EXPECT_EQ(http_parseDate(t), INT_MAX) << t;
}

TEST_F(HttpDateTest, TwoDigitYearsFallInTheCurrentCentury) {
  EXPECT_EQ(http_parseDate("Thursday, 01-Jan-37 00:00:00 GMT"), 2114380800);
  EXPECT_EQ(http_parseDate("Sat, 01 Jan 00 00:00:00 GMT"), 946684800);
  PlatformClockUseVirtualTime(ScePspDateTime{1999, 12, 31, 23, 0, 0, 0});
  EXPECT_EQ(http_parseDate("Sunday, 06-Nov-94 08:49:37 GMT"), 784111777);
}

TEST_F(HttpDateTest, RefusesTextsThatAreNotDates) {
  struct Case {
    const char* text;
    int want;
  };
  const Case cases[] = {
      {nullptr, -1},
      {"", -1},
      {"  \t", -1},
      {"ab", -1},
      {"\"\"", -1},
      {"0", 0},
      {"0, 01 Jan 1970", 0},
      {"\"0\"", 0},
      {"-1", -1},
      {"Funday, 06 Nov 1994 08:49:37 GMT", -1},
      {"Sun, 06 Nox 1994 08:49:37 GMT", -1},
      {"Sun, 06 November 1994 08:49:37 GMT", -1},   // the GMT forms take three-letter months only
      {"Sun November 6 08:49:37 1994", 784111777},  // asctime takes long month names
      {"Sun, 06 Nov 1994 08:49 GMT", -1},           // a field missing
      {"Sun Nov  6 08:49:37", -1},
      {"Sun, 06 Nov 1994 08:49:37 UTC", -1},  // not GMT: read as asctime, which fails
      {"Sun, 31 Nov 1994 08:49:37 GMT", -1},  // fields out of range are no date
      {"Sun, 29 Feb 2023 08:49:37 GMT", -1},
      {"Mon, 29 Feb 2100 00:00:00 GMT", -1},  // other centuries do not leap
      {"Thu, 29 Feb 1900 00:00:00 GMT", -1},
      {"Sun, 00 Nov 1994 08:49:37 GMT", -1},
      {"Sun, 06 Nov 1994 24:00:00 GMT", -1},
      {"Sun, 06 Nov 1994 08:60:00 GMT", -1},
      {"Sun, 06 Nov 1994 08:49:60 GMT", -1},
      {"Sun, 06 Nov 1994 08:49:-1 GMT", -1},
      {"Sunday, 06 November 1994 08:49:37 in the GMT", -1},     // 44 characters, not a date
      {"Sunday, 06 November 1994 08:49:37 something GMT", -1},  // over 47 characters
      {"Sun, 99999999999999999999 Nov 1994 08:49:37 GMT", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(http_parseDate(c.text), c.want) << (c.text ? c.text : "NULL");
}

TEST_F(HttpDateTest, WritesTheRfc1123Form) {
  struct Case {
    int time;
    const char* want;
  };
  const Case cases[] = {
      {784111777, "Sun, 06 Nov 1994 08:49:37 GMT"},
      {2114380800, "Thu, 01 Jan 2037 00:00:00 GMT"},
      {INT_MAX, "Tue, 19 Jan 2038 03:14:07 GMT"},
      {1, "Thu, 01 Jan 1970 00:00:01 GMT"},
      {1709251199, "Thu, 29 Feb 2024 23:59:59 GMT"},
      {0, ""},
      {-1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(http_formatDate(c.time), c.want) << c.time;
    if (c.time > 0) {
      EXPECT_EQ(http_parseDate(http_formatDate(c.time)), c.time);
    }
  }
}

TEST_F(HttpDateTest, EachThreadWritesIntoItsOwnBuffer) {
  const std::string mine = http_formatDate(784111777);
  const char* before = http_formatDate(784111777);
  std::thread other([] { EXPECT_STREQ(http_formatDate(INT_MAX), "Tue, 19 Jan 2038 03:14:07 GMT"); });
  other.join();
  EXPECT_EQ(mine, before);
}

TEST_F(HttpDateTest, OrdersExpiredBeforeNoneBeforeRealTimes) {
  struct Case {
    int a, b, want;
  };
  const Case cases[] = {
      {0, -1, -1},
      {-1, 0, 1},
      {0, 0, 0},
      {-1, -1, 0},
      {-1, 5, -1},
      {5, -1, 1},
      {0, 5, -1},
      {5, 5, 0},
      {4, 5, -1},
      {INT_MAX, 1, 1},
      {1, INT_MAX, -1},
      {INT_MIN, INT_MAX, -1},
      {INT_MAX, INT_MIN, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(http_compareTime(c.a, c.b), c.want) << c.a << " " << c.b;
}

}  // namespace
