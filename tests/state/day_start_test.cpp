#include "game/state/voraDayStart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "FortuneTestUtil.h"
#include "common/StateImportFake.h"
#include "game/state/voraFortuneData.h"

namespace {

std::vector<uint8_t> fortuneBytes() {
  int32_t size;
  const uint8_t* p = (const uint8_t*)kmvoraGetFortuneData(&size);
  return std::vector<uint8_t>(p, p + size);
}

std::vector<int32_t> dayResults() {
  std::vector<int32_t> v;
  for (int32_t k = 0; k < 6; k++) v.push_back(kmwemGetPlayerBaseFortune(k));
  v.push_back(kmwemGetPlayerLuckyColor());
  v.push_back(kmvoraGetLuckyColor());
  v.push_back(kmvoraGetTodayRank());
  int32_t s, z, b;
  kmvoraGetTodayBest(&s, &z, &b);
  v.insert(v.end(), {s, z, b});
  for (int32_t sign = 0; sign < 12; sign++) v.push_back(kmvoraGetSignRank(sign));
  return v;
}

class voraDayStart : public testing::Test {
 protected:
  void SetUp() override {
    // the previous layout was made the day before at 12:00
    fortuneSetClock(2005, 6, 14, 12, 0);
    fortuneSetPlayer(1980, 10, 24, 7, 8, 1);
    fortuneSetClock(2005, 6, 15, 12, 0, 12, 0);
    wemGameTime yesterday = {2005, 6, 14, 12, 0, 0, 2, 3};
    kmvoraSetNPCLayoutTime(&yesterday);
    kmvoraSetEventFlag16(6, 0);
    std::srand(1);
  }
};

TEST_F(voraDayStart, FillsTheFortuneOfTheDay) {
  for (int32_t i = 0; i < 16; i++) kmvoraSetDayFlag(i);
  for (int32_t i = 0; i < 72; i++) kmvoraSetDayFlag16(i, (int16_t)(i + 1));
  kmvoraSetMarianneText("m");
  kmvoraSetTarotText("t");
  kmvoraSetTarotCard(12);
  kmvoraSetMarianneLevel(3);

  kmvoraInitDayStart();

  for (int32_t i = 0; i < 16; i++) EXPECT_EQ(kmvoraGetDayFlag(i), 0) << i;
  for (int32_t i = 0; i < 72; i++) EXPECT_EQ(kmvoraGetDayFlag16(i), 0) << i;
  EXPECT_EQ(kmvoraGetMarianneText(), nullptr);
  EXPECT_EQ(kmvoraGetTarotText(), nullptr);
  EXPECT_EQ(kmvoraGetTarotCard(), 12);  // levels and the tarot card stay
  EXPECT_EQ(kmvoraGetMarianneLevel(), 3);

  // horoscope of 1980-10-24 on the 12:00 chart: love..personal and the lucky colour
  const int32_t want[6] = {0, -100, 10, -100, 6, 95};
  for (int32_t k = 1; k < 6; k++) EXPECT_EQ(kmwemGetPlayerBaseFortune(k), want[k]) << k;
  // overall: the truncated mean of the three totals (horoscope -17, zodiac of the monkey, blood B 12)
  float mean =
      ((float)voraScript.iHoroscopeTotal + (float)voraScript.iZodiacTotal + (float)voraScript.iBloodTotal) / 3.0f;
  EXPECT_EQ(voraScript.iHoroscopeTotal, -17);
  EXPECT_EQ(voraScript.iBloodTotal, 12);
  EXPECT_EQ(kmwemGetPlayerBaseFortune(0), (int32_t)mean);
  EXPECT_EQ(kmwemGetPlayerLuckyColor(), 7);
  EXPECT_EQ(kmvoraGetLuckyColor(), 7);

  EXPECT_GE(kmvoraGetTodayRank(), 1);
  EXPECT_LE(kmvoraGetTodayRank(), 576);
  std::set<int32_t> ranks;
  for (int32_t s = 0; s < 12; s++) ranks.insert(kmvoraGetSignRank(s));
  EXPECT_EQ(ranks.size(), 12u);
  EXPECT_EQ(*ranks.begin(), 1);
  EXPECT_EQ(*ranks.rbegin(), 12);

  int16_t dayNumber = kmvoraGetEventFlag16(8);
  EXPECT_GE(dayNumber, 1);
  EXPECT_LE(dayNumber, 3);

  // the residents were laid out for today, keeping the earlier time of day
  const int32_t* layout = kmvoraGetNPCLayoutTime();
  EXPECT_EQ(layout[2], 15);
  EXPECT_EQ(layout[3], 12);
}

TEST_F(voraDayStart, SameDaySameFortune) {
  fortuneSetClock(2005, 6, 15, 12, 0, 9, 30);
  wemGameTime yesterday = {2005, 6, 14, 9, 30, 0, 2, 2};
  kmvoraSetNPCLayoutTime(&yesterday);
  kmvoraInitDayStart();
  std::vector<uint8_t> firstRecord = fortuneBytes();
  std::vector<int32_t> first = dayResults();
  // later that day (the clock update brings back the real time of day) the day start runs again
  kmvoraSetMarianneText("told");
  fortuneSetClock(2005, 6, 15, 12, 0, 9, 30);
  kmvoraInitDayStart();
  EXPECT_EQ(fortuneBytes(), firstRecord);
  EXPECT_EQ(dayResults(), first);
  EXPECT_EQ(kmvoraGetNPCLayoutTime()[3], 9);
}

TEST_F(voraDayStart, CrosswordOfTheWeek) {
  kmvoraSetEventFlag16(6, (int16_t)kmwemGetCrossMapID());
  kmvoraSetEventFlag(1);
  kmvoraInitDayStart();
  EXPECT_EQ(kmvoraGetEventFlag(1), 1);  // the same week: still solved

  kmvoraSetEventFlag16(6, -1);  // as after a new game
  kmvoraInitDayStart();
  EXPECT_EQ(kmvoraGetEventFlag(1), 0);
  EXPECT_EQ(kmvoraGetEventFlag16(6), kmwemGetCrossMapID());
}

TEST_F(voraDayStart, LuckyColourAlwaysInRange) {
  for (int32_t day = 1; day <= 28; day += 3) {
    fortuneSetClock(2007, 2, day, 7, 45);
    kmvoraInitDayStart();
    EXPECT_GE(kmwemGetPlayerLuckyColor(), 0);
    EXPECT_LE(kmwemGetPlayerLuckyColor(), 9);
    EXPECT_EQ(kmwemGetPlayerLuckyColor(), kmvoraGetLuckyColor());
  }
}

}  // namespace
