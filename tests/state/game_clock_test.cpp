// The game clock on the real clock, its offset, and the calendar values of the day.
#include <gtest/gtest.h>

#include <cstdlib>

#include "StateTestUtil.h"
#include "game/state/wemGameData.h"

namespace {

TEST(GameClock, FollowsTheRealClockWithZeroOffset) {
  SetGameClock(2005, 12, 31, 23, 59, 59);
  SetRealClock(2006, 1, 1, 0, 0, 0);
  const wemGameTime* t = kmwemUpdateGameTime();
  EXPECT_EQ(t, kmwemGetGameTime());
  EXPECT_EQ(t->year, 2006);
  EXPECT_EQ(t->month, 1);
  EXPECT_EQ(t->day, 1);
  EXPECT_EQ(t->hour, 0);
  EXPECT_EQ(t->week, 0);  // a Sunday
  EXPECT_EQ(t->area, 0);
}

TEST(GameClock, CarriesOffsetsThroughTheCalendar) {
  struct Case {
    int32_t real[6];
    int32_t offset[6];
    int32_t want[7];  // year, month, day, hour, minute, second, day of week
  } cases[] = {
      // one second past the year's end
      {{2005, 12, 31, 23, 59, 59}, {0, 0, 0, 0, 0, 1}, {2006, 1, 1, 0, 0, 0, 0}},
      // a negative second borrows a minute, hour and day
      {{2006, 3, 1, 0, 0, 0}, {0, 0, 0, 0, 0, -1}, {2006, 2, 28, 23, 59, 59, 2}},
      // leap day kept, the day after it
      {{2008, 2, 28, 23, 0, 0}, {0, 0, 0, 1, 0, 0}, {2008, 2, 29, 0, 0, 0, 5}},
      // month offset past December
      {{2005, 11, 15, 10, 0, 0}, {0, 3, 0, 0, 0, 0}, {2006, 2, 15, 10, 0, 0, 3}},
      // month offset before January
      {{2005, 2, 10, 10, 0, 0}, {0, -3, 0, 0, 0, 0}, {2004, 11, 10, 10, 0, 0, 3}},
      // a day offset of many months
      {{2005, 1, 1, 10, 0, 0}, {0, 0, 365, 0, 0, 0}, {2006, 1, 1, 10, 0, 0, 0}},
      // a negative day offset into the previous year
      {{2005, 1, 5, 10, 0, 0}, {0, 0, -10, 0, 0, 0}, {2004, 12, 26, 10, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SetRealClock(c.real[0], c.real[1], c.real[2], c.real[3], c.real[4], c.real[5]);
    kmwemSetGameTimeOffset(c.offset[0], c.offset[1], c.offset[2], c.offset[3], c.offset[4], c.offset[5]);
    const wemGameTime* t = kmwemUpdateGameTime();
    const int32_t got[7] = {t->year, t->month, t->day, t->hour, t->minute, t->second, t->week};
    for (int i = 0; i < 7; i++)
      EXPECT_EQ(got[i], c.want[i]) << "field " << i << " of " << c.real[0] << "-" << c.real[1];
  }
  kmwemResetGameTimeOffset();
}

TEST(GameClock, TimeAreaByHour) {
  const int32_t want[24] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 5, 5, 5, 5, 5};
  for (int32_t h = 0; h < 24; h++) {
    SetGameClock(2005, 6, 15, h);
    EXPECT_EQ(kmwemGetTimeArea(), want[h]) << "hour " << h;
  }
}

TEST(GameClock, SetGameTimeKeepsItsDistanceToTheRealClock) {
  SetRealClock(2005, 12, 15, 8, 0, 0);
  EXPECT_EQ(kmwemSetGameTime(2006, 1, 30, 9, 30, 0), 1);
  EXPECT_EQ(kmwemGetGameTimeOffset()->marker, -1);
  SetRealClock(2005, 12, 20, 8, 0, 0);
  const wemGameTime* t = kmwemUpdateGameTime();
  EXPECT_EQ(t->year, 2006);
  EXPECT_EQ(t->month, 2);
  EXPECT_EQ(t->day, 4);
  EXPECT_EQ(t->hour, 9);
  EXPECT_EQ(t->minute, 30);
  kmwemResetGameTimeOffset();
}

TEST(GameClock, WeatherIsDrawnOnceAtEachTenMinuteMark) {
  SetGameClock(2005, 6, 15, 12, 9, 59);
  kmwemSetWeather(3);  // not a value the draw gives
  SetRealClock(2005, 6, 15, 12, 10, 0);
  kmwemUpdateGameTime();
  EXPECT_EQ(kmwemGetWeatherChangeFlag(), 1);
  EXPECT_NE(kmwemGetWeather(), 3);

  // While the change is not applied nothing is drawn.
  kmwemSetWeather(3);
  kmwemUpdateGameTime();
  SetRealClock(2005, 6, 15, 12, 20, 0);
  kmwemUpdateGameTime();
  EXPECT_EQ(kmwemGetWeather(), 3);

  // Applied within the same second: the latch holds until the mark has passed.
  kmwemSetWeatherChangeFlag(0);
  kmwemUpdateGameTime();
  EXPECT_EQ(kmwemGetWeather(), 3);
  EXPECT_EQ(kmwemGetWeatherChangeFlag(), 0);
  SetRealClock(2005, 6, 15, 12, 20, 1);
  kmwemUpdateGameTime();
  SetRealClock(2005, 6, 15, 12, 30, 0);
  kmwemUpdateGameTime();
  EXPECT_NE(kmwemGetWeather(), 3);
  EXPECT_EQ(kmwemGetWeatherChangeFlag(), 1);
  kmwemClearWeatherChange();
}

TEST(GameClock, WeatherDrawByMonth) {
  // r = rand() % 100; the lowest r giving 1 and giving 2 (101 = never).
  struct Case {
    int32_t month, from1, from2;
  } cases[] = {{0, 101, 101}, {1, 101, 80}, {2, 101, 70}, {3, 80, 90},   {4, 90, 101},  {5, 90, 101},  {6, 75, 101},
               {7, 90, 101},  {8, 90, 101}, {9, 80, 101}, {10, 90, 101}, {11, 90, 101}, {12, 101, 80}, {13, 101, 101}};
  for (const Case& c : cases) {
    wemGameTime t = {2005, c.month, 1, 0, 0, 0, 0, 0};
    for (unsigned seed = 1; seed < 300; seed++) {
      srand(seed);
      const int32_t r = rand() % 100;
      const int32_t want = r >= c.from2 ? 2 : r >= c.from1 && r < c.from2 ? 1 : 0;
      srand(seed);
      ASSERT_EQ(kmwemDrawWeather(&t), want) << "month " << c.month << " r " << r;
    }
  }
}

TEST(GameClock, SeasonOfTheMonth) {
  const int32_t want[14] = {-1, 3, 3, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3, -1};
  for (int32_t m = 0; m < 14; m++) {
    wemGameTime t = {2005, m, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(kmwemCalcSeason(&t), want[m]) << "month " << m;
  }
}

TEST(GameClock, MoonAge) {
  struct Case {
    int32_t year, month, day, age;
  } cases[] = {
      {2005, 1, 10, 27},                    // (421050 - 365400) / 19 = 2928; 2928 + 1 + 10 - 2 = 2937
      {2005, 1, 13, 0},  {2005, 6, 15, 7},  // 2928 + 6 + 15 - 2 = 2947
      {1740, 1, 1, 0},                      // 210 * 1740 = 365400 exactly
      {1000, 6, 15, -1},                    // a negative intermediate gives -1, not a negative age
  };
  for (const Case& c : cases) {
    wemGameTime t = {c.year, c.month, c.day, 0, 0, 0, 0, 0};
    EXPECT_EQ(kmwemCalcMoonAge(&t), c.age) << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(GameClock, SettersRefuseOnlyAboveTheirRange) {
  struct Case {
    int32_t (*set)(int32_t);
    int32_t (*get)();
    int32_t limit;  // largest value stored
  } cases[] = {{kmwemSetSeason, kmwemGetSeason, 3},
               {kmwemSetWeather, kmwemGetWeather, 3},
               {kmwemSetMoonAge, kmwemGetMoonAge, 29}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.set(c.limit), 1);
    EXPECT_EQ(c.set(c.limit + 1), 0);
    EXPECT_EQ(c.get(), c.limit);
    EXPECT_EQ(c.set(-1), 1);  // signed test of the upper bound only
    EXPECT_EQ(c.get(), -1);
    c.set(0);
  }
}

TEST(GameClock, FirstWeekdayOfAMonth) {
  struct Case {
    int32_t year, month, week;
  } cases[] = {{2005, 1, 6}, {2005, 2, 2}, {2005, 6, 3}, {2000, 1, 6}, {2008, 3, 6}, {2006, 1, 0}};
  for (const Case& c : cases) EXPECT_EQ(kmwemCalcFirstWeekday(c.year, c.month), c.week) << c.year << "-" << c.month;
}

TEST(GameClock, StatueBitsAndItems) {
  kmwemClearStatues();  // none on the pedestals, given or hinted, whatever a test before set
  kmwemSetStatueFlag(0);
  kmwemSetStatueFlag(23);
  kmwemSetStatueFlag(24);
  kmwemSetStatueFlag(39);
  EXPECT_EQ(kmwemGetStatueFlag(23), 1);
  EXPECT_EQ(kmwemGetStatueFlag(39), 1);
  EXPECT_EQ(kmwemGetStatueFlag(22), 0);
  EXPECT_EQ(kmwemGetStatueBits(), 0x1u | (1u << 23) | (1u << 24));  // bit 15 of the second word falls off
  EXPECT_EQ(kmwemGetStatueFlag(40), 0);
  kmwemSetStatueFlag(-1);  // ignored
  kmwemSetStatueFlag(64);
  for (int n : {0, 23, 24, 39}) kmwemClearStatueFlag(n);
  EXPECT_EQ(kmwemGetStatueBits(), 0u);

  EXPECT_EQ(kmwemConvIDStatue2ItemData(0), 255);
  EXPECT_EQ(kmwemConvIDStatue2ItemData(39), 288);
  EXPECT_EQ(kmwemConvIDStatue2ItemData(40), -1);
  EXPECT_EQ(kmwemConvIDItemData2Statue(249), 1);
  EXPECT_EQ(kmwemConvIDItemData2Statue(100), -1);

  kmwemSetStatuePresentFlag(5);  // given without the hint
  EXPECT_EQ(kmwemCheckStatue(), 0);
  kmwemSetStatueHintFlag(5);
  EXPECT_EQ(kmwemCheckStatue(), 1);
  kmwemClearStatuePresentFlag(5);
  kmwemClearStatueHintFlag(5);
}

TEST(GameClock, SaveBlockRoundTripAndTheOffsetIsDropped) {
  int32_t size = 0;
  void* record = kmwemGetSaveGameData(&size);
  ASSERT_EQ(size, 112);
  SetGameClock(2005, 6, 15, 10, 1, 1);
  kmwemSetMoonAge(7);
  kmwemSetSeason(1);
  kmwemSetStatueHintFlag(30);
  kmwemSetJigsawCompCount(4);
  kmwemSetGameTimeOffset(1, 2, 3, 4, 5, 6);
  UnalignedBlock saved(record, size);

  kmwemSetMoonAge(0);
  kmwemClearStatueHintFlag(30);
  kmwemSetJigsawCompCount(0);
  kmwemSetSaveGameData(saved.data(), size);
  EXPECT_EQ(kmwemGetMoonAge(), 7);
  EXPECT_EQ(kmwemGetSeason(), 1);
  EXPECT_EQ(kmwemGetStatueHintFlag(30), 1);
  EXPECT_EQ(kmwemGetJigsawCompCount(), 4);
  const wemGameTimeOffset* o = kmwemGetGameTimeOffset();
  EXPECT_EQ(o->year | o->month | o->day | o->hour | o->minute | o->second | o->marker, 0);
  // the loaded game runs on the real clock
  SetRealClock(2007, 3, 3, 3, 3, 3);
  EXPECT_EQ(kmwemUpdateGameTime()->year, 2007);
  EXPECT_EQ(kmwemGetGameTime()->day, 3);

  // A block of another size leaves the record as it was.
  kmwemSetMoonAge(9);
  kmwemSetSaveGameData(saved.data(), size - 1);
  EXPECT_EQ(kmwemGetMoonAge(), 9);
  kmwemClearStatueHintFlag(30);
  kmwemSetJigsawCompCount(0);
}

TEST(GameClock, SaveBlockValuesOutOfRangeAreRefused) {
  int32_t size = 0;
  void* record = kmwemGetSaveGameData(&size);
  SetGameClock(2005, 6, 15);
  UnalignedBlock saved(record, size);
  struct Case {
    int32_t offset, stored;
  } cases[] = {{4, -3}, {4, 30}, {8, -1}, {8, 4}, {12, -2}, {12, 99}, {80, -5}, {80, 25}, {108, -1}, {108, 72}};
  for (const Case& c : cases) {
    UnalignedBlock bad = saved;
    std::memcpy(bad.bytes() + c.offset, &c.stored, 4);
    kmwemSetSaveGameData(bad.data(), size);
    int32_t n = 0;
    const int32_t got = ReadI32(kmwemGetSaveGameData(&n), c.offset);
    EXPECT_NE(got, c.stored) << "offset " << c.offset;
    EXPECT_GE(got, c.offset == 80 ? -1 : 0) << "offset " << c.offset;
  }
}

}  // namespace
