#include "game/state/kmFortune.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "FortuneTestUtil.h"
#include "common/StateImportFake.h"
#include "game/state/voraFortuneData.h"

namespace {

using Six = std::array<int32_t, 6>;

Six texts() {
  return {voraScript.iFortuneText[0], voraScript.iFortuneText[1], voraScript.iFortuneText[2],
          voraScript.iFortuneText[3], voraScript.iFortuneText[4], voraScript.iFortuneText[5]};
}
Six values() {
  return {voraScript.iFortune[0], voraScript.iFortune[1], voraScript.iFortune[2],
          voraScript.iFortune[3], voraScript.iFortune[4], voraScript.iFortune[5]};
}

void setBirthday(int32_t y, int32_t m, int32_t d) {
  voraScript.iBirthYear = y;
  voraScript.iBirthMonth = m;
  voraScript.iBirthDay = d;
}

class kmFortune : public testing::Test {
 protected:
  void SetUp() override {
    fortuneSetClock(2005, 6, 15, 12, 0);
    fortuneSetPlayer(1980, 10, 24, 7, 8, 1);
    kmvoraClearEventFlag(0);
  }
};

// The chart of 2005-06-15 12:00 is Sun 84, Moon 174, Mercury 97, Venus 104, Mars 2.
TEST_F(kmFortune, WorkedHoroscopeReading) {
  setBirthday(1980, 10, 24);  // the Sun at 210 degrees at noon: Scorpio, 7
  kmHoroscopeFortune(KM_FORTUNE_RANKING);
  EXPECT_EQ(voraScript.iHoroscope, 7);
  EXPECT_EQ(texts(), (Six{126, 65, 113, 65, 62, 64}));
  EXPECT_EQ(values(), (Six{-17, -100, 10, -100, 6, 95}));
  EXPECT_EQ(kmFortuneLuckyColorOf(texts()[0]), 7);
}

TEST_F(kmFortune, WorkedBloodReading) {
  voraScript.iBlood = 1;
  kmBloodFortune(KM_FORTUNE_RANKING);
  EXPECT_EQ(texts(), (Six{133, 62, 53, 62, 59, 61}));
  EXPECT_EQ(values(), (Six{12, 6, -91, 6, 51, 91}));
}

// 1917-10-04 08:12: Sun 190, Moon 52, Mercury 172, Venus 230, Mars 133. Each planet stands in a sign of
// its own (6, 5, 7, 4) and every kind scores differently, so a reading that takes the wrong body shows.
TEST_F(kmFortune, ReadingWithEachPlanetInItsOwnSign) {
  fortuneSetClock(1917, 10, 4, 8, 12);
  setBirthday(1990, 4, 5);  // the Sun in Aries, 0
  kmHoroscopeFortune(KM_FORTUNE_RANKING);
  EXPECT_EQ(voraScript.iHoroscope, 0);
  EXPECT_EQ(texts(), (Six{23, 16, 5, 14, 13, 15}));
  EXPECT_EQ(values(), (Six{19, 59, -42, 38, -6, 46}));

  fortuneSetClock(1917, 10, 4, 8, 12);
  voraScript.iBlood = 2;
  kmBloodFortune(KM_FORTUNE_RANKING);
  EXPECT_EQ(texts(), (Six{89, 11, 77, 9, 8, 10}));
  EXPECT_EQ(values(), (Six{-40, -59, -87, -38, -2, -14}));
}

TEST_F(kmFortune, DayReadingStoresBaseFortuneAndLuckyColour) {
  for (int32_t k = 0; k < 6; k++) kmwemSetPlayerBaseFortune(k, 55);
  kmvoraSetLuckyColor(-1);
  kmHoroscopeFortune(KM_FORTUNE_DAY);  // the player's birthday, 1980-10-24
  EXPECT_EQ(voraScript.iHoroscopeTotal, -17);
  EXPECT_EQ(kmwemGetPlayerBaseFortune(0), 55);  // the day start sets the overall value itself
  const Six want = {55, -100, 10, -100, 6, 95};
  for (int32_t k = 0; k < 6; k++) EXPECT_EQ(kmwemGetPlayerBaseFortune(k), want[k]) << k;
  EXPECT_EQ(kmwemGetPlayerLuckyColor(), 7);
  EXPECT_EQ(kmvoraGetLuckyColor(), 7);

  kmZodiacFortune(KM_FORTUNE_DAY);
  kmBloodFortune(KM_FORTUNE_DAY);
  EXPECT_EQ(voraScript.iBloodTotal, 12);
}

TEST_F(kmFortune, SamePersonalNumberSameReading) {
  setBirthday(1980, 10, 24);
  kmHoroscopeFortune(KM_FORTUNE_RANKING);
  Six horoscopeTexts = texts(), horoscopeValues = values();
  voraScript.iZodiac = 7;
  kmZodiacFortune(KM_FORTUNE_RANKING);
  EXPECT_EQ(texts(), horoscopeTexts);
  EXPECT_EQ(values(), horoscopeValues);
}

TEST_F(kmFortune, BloodTypeAUsesSkyNumbersUnshifted) {
  // 2005-03-09 12:00: Sun 348, Moon 331, Venus 343: sky number 144 for the Sun and Venus, text 0
  fortuneSetClock(2005, 3, 9, 12, 0);
  voraScript.iBlood = 0;
  kmBloodFortune(KM_FORTUNE_RANKING);
  EXPECT_EQ(voraScript.iFortuneText[QX_FORTUNE_2_LOVE], 0);
  EXPECT_EQ(voraScript.iFortuneText[QX_FORTUNE_6_PERSONAL], 0);
}

TEST_F(kmFortune, RankingKindReadsTheSkyAtTheLayoutTimeOfDay) {
  fortuneSetClock(2005, 6, 15, 21, 45, 12, 0);
  setBirthday(1980, 10, 24);
  kmHoroscopeFortune(KM_FORTUNE_RANKING);
  EXPECT_EQ(texts(), (Six{126, 65, 113, 65, 62, 64}));
  EXPECT_EQ(kmwemGetGameTime()->hour, 12);  // copied into the clock record until its next update
  EXPECT_EQ(kmwemGetGameTime()->minute, 0);
}

TEST_F(kmFortune, TellingSetsTheBaseFortuneOnceThenBlends) {
  kmHoroscopeFortune(KM_FORTUNE_TELL);
  EXPECT_EQ(kmvoraGetEventFlag(0), 1);
  const Six first = {-17, -100, 10, -100, 6, 95};
  for (int32_t k = 0; k < 6; k++) EXPECT_EQ(kmwemGetPlayerBaseFortune(k), first[k]) << k;
  EXPECT_EQ(kmvoraGetLuckyColor(), 7);

  for (int32_t k = 0; k < 6; k++) kmwemSetPlayerBaseFortune(k, 40);
  kmHoroscopeFortune(KM_FORTUNE_TELL);
  const Six blended = {11, -30, 25, -30, 23, 67};  // (40 + v) / 2, truncated toward zero
  for (int32_t k = 0; k < 6; k++) EXPECT_EQ(kmwemGetPlayerBaseFortune(k), blended[k]) << k;
  kmHoroscopeFortune(KM_FORTUNE_TELL);  // a second blend halves again toward the reading
  const Six twice = {-3, -65, 17, -65, 14, 81};
  for (int32_t k = 0; k < 6; k++) EXPECT_EQ(kmwemGetPlayerBaseFortune(k), twice[k]) << k;
}

TEST_F(kmFortune, ProfileReadingsTakeTheProfileWindowsInputs) {
  // the profile stand-in has nothing typed yet (-1 everywhere): the readings still stay in range
  kmHoroscopeFortune(KM_FORTUNE_PROFILE);
  EXPECT_EQ(voraScript.iBirthYear, -1);
  EXPECT_GE(voraScript.iHoroscope, 0);
  EXPECT_LE(voraScript.iHoroscope, 11);
  kmZodiacFortune(KM_FORTUNE_PROFILE);
  EXPECT_EQ(voraScript.iZodiac, kmZodiacOfYear(-1, -1));
  for (int32_t k = 0; k < 6; k++) {
    EXPECT_GE(voraScript.iFortune[k], -100);
    EXPECT_LE(voraScript.iFortune[k], 100);
  }
}

TEST_F(kmFortune, ProfileWithoutBloodTypeDrawsOne) {
  std::srand(7);
  voraScript.iBlood = 9;
  kmBloodFortune(KM_FORTUNE_PROFILE);  // the profile stand-in offers the choice without a blood type
  EXPECT_GE(voraScript.iBlood, 0);
  EXPECT_LE(voraScript.iBlood, 3);
}

// A save whose birthday year lies far outside any calendar still reads a sign and text numbers of the
// tables (such years once gave longitudes of -2^31, or never returned).
TEST_F(kmFortune, DayReadingOfADamagedBirthdayYearStaysInTheTables) {
  for (int32_t year : {INT32_MAX, INT32_MIN, 1000000, 300000}) {
    SCOPED_TRACE(year);
    fortuneSetPlayer(year, 6, 15, 7, 8, 1);
    kmHoroscopeFortune(KM_FORTUNE_DAY);
    EXPECT_GE(voraScript.iHoroscope, 0);
    EXPECT_LT(voraScript.iHoroscope, 12);
    for (int32_t t : texts()) {
      EXPECT_GE(t, 0);
      EXPECT_LT(t, 144);
    }
    EXPECT_GE(kmvoraGetLuckyColor(), 0);
  }
}

TEST_F(kmFortune, TellerRotatesThroughThreeKindsADay) {
  voraScriptCommand program[1] = {{187, {0}}};
  voraSetScriptCommands(program, 1);
  voraScript.iNPCChrID = 3;  // a teller other than model 259
  kmvoraSetDayFlag16(25, 0);
  const int32_t kinds[4] = {QX_FORTUNE_3_HEALTH, QX_FORTUNE_4_JOB, QX_FORTUNE_5_MONEY, QX_FORTUNE_3_HEALTH};
  for (int32_t turn = 0; turn < 4; turn++) {
    EXPECT_EQ(scpHoroscopeProc(0), 1);
    int32_t k = kinds[turn];
    EXPECT_EQ(voraScript.work_common, k);
    EXPECT_EQ(voraScript.work_common2, voraScript.iFortuneText[k] + 144 * (turn % 3));
    EXPECT_EQ(voraScript.work_common3, voraScript.iFortune[k]);
  }
  // a counter out of range tells nothing and comes back into the turn
  voraScript.work_common = -7;
  kmvoraSetDayFlag16(25, 5);
  scpHoroscopeProc(0);
  EXPECT_EQ(voraScript.work_common, -7);
  EXPECT_EQ(kmvoraGetDayFlag16(25), 0);
  voraSetScriptCommands(nullptr, 0);
}

TEST_F(kmFortune, ZodiacAndBloodCommandsTellTheOverallReading) {
  voraScriptCommand program[2] = {{188, {3}}, {189, {3}}};
  voraSetScriptCommands(program, 2);
  voraScript.iZodiac = 7;
  EXPECT_EQ(scpZodiacProc(0), 1);
  EXPECT_EQ(voraScript.work_common, 0);
  EXPECT_EQ(voraScript.work_common2, 126);
  EXPECT_EQ(voraScript.work_common3, -17);
  voraScript.iBlood = 1;
  EXPECT_EQ(scpBloodProc(1), 2);
  EXPECT_EQ(voraScript.work_common2, 133);
  EXPECT_EQ(voraScript.work_common3, 12);
  voraSetScriptCommands(nullptr, 0);
}

TEST(kmFortuneDates, SignOfDay) {
  const int32_t cases[][3] = {
      {1, 19, 9},  {1, 20, 10}, {2, 18, 10}, {2, 19, 11}, {3, 20, 11}, {3, 21, 0},   {4, 19, 0}, {4, 20, 1},
      {5, 21, 2},  {6, 21, 2},  {6, 22, 3},  {7, 23, 4},  {8, 22, 4},  {8, 23, 5},   {9, 23, 6}, {10, 23, 6},
      {10, 24, 7}, {11, 23, 8}, {12, 21, 8}, {12, 22, 9}, {0, 21, 0},  {13, 20, 11},
  };
  for (const auto& c : cases) EXPECT_EQ(kmHoroscopeSignOfDay(c[0], c[1]), c[2]) << c[0] << "/" << c[1];
}

TEST(kmFortuneDates, ZodiacYearMonthDestinyNineStar) {
  EXPECT_EQ(kmZodiacOfYear(1980, 10), 8);         // monkey
  EXPECT_EQ(kmZodiacOfYear(2008, 1), 0);          // rat
  EXPECT_EQ(kmZodiacOfYear(2019, 5), 11);         // boar
  EXPECT_EQ(kmYearMonthNumber(1980, 10, 24), 6);  // row (3960 + 13) % 10 = 3, column 1987 % 10 = 7
  EXPECT_EQ(kmYearMonthNumber(1980, 1, 5), 8);    // as month 13 of 1979: row 4, column 6
  EXPECT_EQ(kmDestinyNumber(1980, 10, 24), 6);    // 25, then 7
  EXPECT_EQ(kmDestinyNumber(2000, 1, 1), 3);      // 4: one step even when below 10
  EXPECT_EQ(kmDestinyNumber(1999, 9, 29), 2);     // 48, 12, 3
  EXPECT_EQ(kmNineStarOfYear(2000, 2, 3), 0);     // still 1999
  EXPECT_EQ(kmNineStarOfYear(2000, 2, 4), 8);
  EXPECT_EQ(kmNineStarOfYear(1902, 6, 1), 7);
  EXPECT_EQ(kmNineStarOfYear(1901, 6, 1), 8);  // the cycle runs on before 1902
  EXPECT_EQ(kmNineStarOfYear(1893, 6, 1), 7);
}

TEST(kmFortuneDates, LuckyColourTable) {
  EXPECT_EQ(kmFortuneLuckyColorOf(0), 5);
  EXPECT_EQ(kmFortuneLuckyColorOf(74), 6);
  EXPECT_EQ(kmFortuneLuckyColorOf(126), 7);
  EXPECT_EQ(kmFortuneLuckyColorOf(138), 5);
  EXPECT_EQ(kmFortuneLuckyColorOf(143), 5);
}

}  // namespace
