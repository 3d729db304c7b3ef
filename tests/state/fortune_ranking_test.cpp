#include "game/state/kmFortuneRanking.h"

#include <gtest/gtest.h>

#include <vector>

#include "FortuneTestUtil.h"
#include "common/StateImportFake.h"
#include "game/state/kmFortune.h"
#include "game/state/voraFortuneData.h"

namespace {

class kmFortuneRankingTest : public testing::Test {
 protected:
  void SetUp() override {
    fortuneSetClock(2005, 6, 15, 12, 0);
    fortuneSetPlayer(1980, 10, 24, 7, 8, 1);
  }
};

// The sum of the six values of the horoscope reading for sign s's first day in the given year.
int32_t horoscopeTotal(int32_t birthYear, int32_t s) {
  voraScript.iBirthYear = birthYear;
  voraScript.iBirthMonth = kmFortuneSignMonth(s);
  voraScript.iBirthDay = kmFortuneSignDay(s);
  kmHoroscopeFortune(KM_FORTUNE_RANKING);
  int32_t total = 0;
  for (int32_t k = 0; k < 6; k++) total += voraScript.iFortune[k];
  return total;
}

// The totals of the 576 combinations, read one reading at a time.
std::vector<int32_t> allTotals(int32_t birthYear) {
  int32_t horoscope[12], zodiac[12], blood[4];
  for (int32_t s = 0; s < 12; s++) horoscope[s] = horoscopeTotal(birthYear, s);
  for (int32_t z = 0; z < 12; z++) {
    voraScript.iZodiac = z;
    kmZodiacFortune(KM_FORTUNE_RANKING);
    zodiac[z] = voraScript.iFortune[0];
  }
  for (int32_t b = 0; b < 4; b++) {
    voraScript.iBlood = b;
    kmBloodFortune(KM_FORTUNE_RANKING);
    blood[b] = voraScript.iFortune[0];
  }
  std::vector<int32_t> totals(576);
  for (int32_t id = 0; id < 576; id++) totals[id] = horoscope[id / 48] + zodiac[id / 4 % 12] + blood[id % 4];
  return totals;
}

TEST_F(kmFortuneRankingTest, RanksAreAPermutationWithTiesByAscendingId) {
  std::vector<int32_t> totals = allTotals(1980);
  int32_t best = 0;
  for (int32_t id = 1; id < 576; id++) {
    if (totals[id] > totals[best]) best = id;
  }
  std::vector<int32_t> seen(577, 0);
  bool tieSeen = false;
  for (int32_t id = 0; id < 576; id++) {
    fortuneSetPlayer(1980, 10, 24, id / 48, id / 4 % 12, id % 4);
    kmFortuneRanking();
    int32_t above = 0;
    for (int32_t other = 0; other < 576; other++) {
      if (totals[other] > totals[id] || (totals[other] == totals[id] && other < id)) above++;
      if (other != id && totals[other] == totals[id]) tieSeen = true;
    }
    ASSERT_EQ(kmvoraGetTodayRank(), above + 1) << "id " << id;
    seen[above + 1]++;
    int32_t s, z, b;
    kmvoraGetTodayBest(&s, &z, &b);
    ASSERT_EQ(48 * s + 4 * z + b, best);
  }
  for (int32_t rank = 1; rank <= 576; rank++) EXPECT_EQ(seen[rank], 1) << rank;
  EXPECT_TRUE(tieSeen);  // the day has shared totals, so the tie rule was exercised
}

TEST_F(kmFortuneRankingTest, RankingUsesThePlayersBirthYear) {
  fortuneSetPlayer(1975, 4, 2, 0, 3, 2);
  kmFortuneRanking();
  std::vector<int32_t> totals = allTotals(1975);
  int32_t mine = 48 * 0 + 4 * 3 + 2;
  int32_t above = 0;
  for (int32_t other = 0; other < 576; other++) {
    if (totals[other] > totals[mine] || (totals[other] == totals[mine] && other < mine)) above++;
  }
  EXPECT_EQ(kmvoraGetTodayRank(), above + 1);
}

TEST_F(kmFortuneRankingTest, SignRankingOfTheFixedYear) {
  fortuneSetPlayer(1999, 1, 1, 9, 3, 0);  // the sign ranking ignores the player's birth year
  kmSignRanking();
  int32_t total[12];
  for (int32_t s = 0; s < 12; s++) total[s] = horoscopeTotal(1980, s);
  for (int32_t s = 0; s < 12; s++) {
    int32_t above = 0;
    for (int32_t o = 0; o < 12; o++) {
      if (total[o] > total[s] || (total[o] == total[s] && o < s)) above++;
    }
    EXPECT_EQ(kmvoraGetSignRank(s), above + 1) << s;
  }
}

TEST_F(kmFortuneRankingTest, RepresentativeBirthdaysAtNoon) {
  // The first day of a sign at 12:00 is not always inside the sign yet: in 1980 the Aquarius and
  // Pisces rows read as Capricorn and Aquarius; in 2001 every row reads as its own sign.
  const int32_t natal1980[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 10};
  for (int32_t s = 0; s < 12; s++) {
    voraScript.iBirthYear = 1980;
    voraScript.iBirthMonth = kmFortuneSignMonth(s);
    voraScript.iBirthDay = kmFortuneSignDay(s);
    kmHoroscopeFortune(KM_FORTUNE_RANKING);
    EXPECT_EQ(voraScript.iHoroscope, natal1980[s]) << s;
    voraScript.iBirthYear = 2001;
    voraScript.iBirthMonth = kmFortuneSignMonth(s);
    voraScript.iBirthDay = kmFortuneSignDay(s);
    kmHoroscopeFortune(KM_FORTUNE_RANKING);
    EXPECT_EQ(voraScript.iHoroscope, s) << s;
  }
}

}  // namespace
