#include "game/state/kmAstro.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>

namespace {

struct AstroCase {
  int32_t year, month, day, hour, minute;
  int32_t expect[5];  // Sun, Moon, Mercury, Venus, Mars
};

std::tuple<int, int, int, int, int> chartOf(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi) {
  kmAstroChart c;
  kmAstroPositions(y, mo, d, h, mi, &c);
  return {c.sun, c.moon, c.mercury, c.venus, c.mars};
}

// Instants across 1900-2099 with the longitudes of an independent transcription of the method
// (astro_reference.py), each body at least 0.1 degree from a whole degree. It also agreed with a
// modern ephemeris to 0.06 degree.
const AstroCase referenceCases[] = {
#include "astro_cases.inc"
};

TEST(kmAstro, ChartsOfTheWorkedExamples) {
  EXPECT_EQ(chartOf(2005, 6, 15, 12, 0), std::make_tuple(84, 174, 97, 104, 2));
  EXPECT_EQ(chartOf(1980, 10, 24, 12, 0), std::make_tuple(210, 34, 229, 172, 248));
}

TEST(kmAstro, ReferenceInstants1900To2099) {
  for (const AstroCase& c : referenceCases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute);
    EXPECT_EQ(chartOf(c.year, c.month, c.day, c.hour, c.minute),
              std::make_tuple(c.expect[0], c.expect[1], c.expect[2], c.expect[3], c.expect[4]));
  }
}

TEST(kmAstro, OutOfRangeFieldsCarry) {
  struct Carry {
    int32_t in[5];
    int32_t same[5];
  };
  const Carry cases[] = {
      {{2005, 6, 14, 24, 0}, {2005, 6, 15, 0, 0}},    // 24:00 is the next day
      {{2005, 6, 15, 11, 60}, {2005, 6, 15, 12, 0}},  // 60 minutes is the next hour
      {{2005, 2, 29, 12, 0}, {2005, 3, 1, 12, 0}},    // no 29 February in a common year
      {{1900, 2, 29, 12, 0}, {1900, 3, 1, 12, 0}},    // nor in a century year
      {{2004, 12, 31, 23, 60}, {2005, 1, 1, 0, 0}},   // into the next year
      {{2005, 13, 1, 12, 0}, {2006, 1, 1, 12, 0}},
      {{2005, 6, 15, 12, -30}, {2005, 6, 15, 11, 30}},  // negative values borrow
      {{2005, 3, 0, 12, 0}, {2005, 2, 28, 12, 0}},
      {{2005, 1, 1, -1, 0}, {2004, 12, 31, 23, 0}},
  };
  for (const Carry& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in[0] << "-" << c.in[1] << "-" << c.in[2] << " " << c.in[3] << ":" << c.in[4]);
    EXPECT_EQ(chartOf(c.in[0], c.in[1], c.in[2], c.in[3], c.in[4]),
              chartOf(c.same[0], c.same[1], c.same[2], c.same[3], c.same[4]));
  }
  // a real leap day stays where it is (the Moon moves about 13 degrees a day)
  EXPECT_NE(std::get<1>(chartOf(2000, 2, 29, 12, 0)), std::get<1>(chartOf(2000, 3, 1, 12, 0)));
}

TEST(kmAstro, MoonJustBelowAFullTurnIs359) {
  // the Moon lies at 359.36 degrees
  EXPECT_EQ(std::get<1>(chartOf(2005, 6, 1, 8, 0)), 359);
}

TEST(kmAstro, FarOutOfRangeInputEndsInRange) {
  kmAstroChart c;
  kmAstroPositions(2005, 6, 15, 1000000, 2000000000, &c);
  for (int32_t v : {c.sun, c.moon, c.mercury, c.venus, c.mars}) {
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 360);
  }
}

// A damaged or edited save may hold any birthday year. The day number of such a year is beyond 32 bits,
// the planets' eccentricities leave the ellipse (Kepler's steps stop converging: years around a million
// never returned) and the Moon's series take square roots of negative values: every chart still ends,
// and every longitude is a degree 0-359 that the fortune tables can be indexed with.
TEST(kmAstro, BirthdayYearsFarOutsideAnyCalendarGiveDegrees) {
  const int32_t years[] = {INT32_MAX, INT32_MIN, 2000000000, -2000000000, 100000000, 5000000,
                           1000000,   300000,    -300000,    100000,      -100000};
  const int32_t months[] = {1, 2, 6, 13, INT32_MAX, INT32_MIN};
  for (int32_t y : years)
    for (int32_t m : months) {
      SCOPED_TRACE(testing::Message() << y << "-" << m);
      kmAstroChart c;
      kmAstroPositions(y, m, 15, 12, 0, &c);
      for (int32_t v : {c.sun, c.moon, c.mercury, c.venus, c.mars}) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 360);
      }
    }
}

}  // namespace
