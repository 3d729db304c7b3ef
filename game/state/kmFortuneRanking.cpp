// The daily ranking (see kmFortuneRanking.h). Compiled with Shift-JIS literals.
#include "game/state/kmFortuneRanking.h"

#include <cstdlib>

#include "game/state/kmFortune.h"
#include "game/state/kmStateImport.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"

namespace {

// Ranks birth profiles by the day's fortune values. Both rankings work through the shared script
// work record: they write a birth date, zodiac or blood type into it, call the matching reading
// and copy iFortune out before the next call overwrites it. The daily ranking needs only 12 + 12 +
// 4 readings, combines them into 576 totals, sorts these and stores the best combination and the
// player's place. The sign ranking sorts twelve horoscope sums alone.
constexpr int32_t kSigns = 12;
constexpr int32_t kZodiacs = 12;
constexpr int32_t kBloods = 4;
constexpr int32_t kEntries = kSigns * kZodiacs * kBloods;

// Both tables are indexed by sign number, so the month wraps from 12 to 1 at sign 10: sign 9
// starts on 12/22, sign 10 on 1/20.
const int32_t rankSignMonth[kSigns] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2};
const int32_t rankSignDay[kSigns] = {21, 21, 22, 22, 23, 23, 23, 24, 23, 22, 20, 19};

struct rankEntry {
  int32_t total;
  int32_t id;
  int32_t sign;
  int32_t zodiac;
  int32_t blood;
};

rankEntry rankEntries[kEntries];

// Largest total first; equal totals by ascending id.
int rankCompare(const void* a, const void* b) {
  const rankEntry* x = (const rankEntry*)a;
  const rankEntry* y = (const rankEntry*)b;
  // With readings of -100 to 100, a sum of eight stays within -800 to 800, so the subtraction
  // cannot overflow.
  if (x->total != y->total) return y->total - x->total;
  return x->id - y->id;
}

}  // namespace

int32_t kmFortuneSignMonth(int32_t sign) { return rankSignMonth[sign]; }
int32_t kmFortuneSignDay(int32_t sign) { return rankSignDay[sign]; }

void kmFortuneRanking() {
  voraScriptWork& voraScript = *kmStateImport().scriptWork;
  int32_t horoscope[kSigns][6];
  int32_t zodiac[kZodiacs];
  int32_t blood[kBloods];
  int32_t birthYear = kmwemGetPlayerBirthday()[0];

  // The player's birth year is used for every sign; only month and day vary.
  for (int32_t s = 0; s < kSigns; s++) {
    voraScript.iBirthYear = birthYear;
    voraScript.iBirthMonth = rankSignMonth[s];
    voraScript.iBirthDay = rankSignDay[s];
    kmHoroscopeFortune(KM_FORTUNE_RANKING);
    for (int32_t k = 0; k < 6; k++) horoscope[s][k] = voraScript.iFortune[k];
    kmStateImport().debugPrintf("星座[%d],%d,%d,%d,%d,%d,%d\n", s, horoscope[s][0], horoscope[s][1], horoscope[s][2],
                                horoscope[s][3], horoscope[s][4], horoscope[s][5]);
  }
  for (int32_t z = 0; z < kZodiacs; z++) {
    voraScript.iZodiac = z;
    kmZodiacFortune(KM_FORTUNE_RANKING);
    // Only the overall value counts for the zodiac, and likewise for the blood type below.
    zodiac[z] = voraScript.iFortune[0];
    kmStateImport().debugPrintf("干支[%d],%d\n", z, zodiac[z]);
  }
  for (int32_t b = 0; b < kBloods; b++) {
    voraScript.iBlood = b;
    kmBloodFortune(KM_FORTUNE_RANKING);
    blood[b] = voraScript.iFortune[0];
    kmStateImport().debugPrintf("血液型[%d],%d\n", b, blood[b]);
  }

  int32_t mySign = kmwemGetPlayerHoroscope();
  int32_t myZodiac = kmwemGetPlayerZodiac();
  int32_t myBlood = kmwemGetPlayerBlood();
  kmStateImport().debugPrintf("\nプレイヤーの星座[%d]\t%d\n", mySign, mySign);
  kmStateImport().debugPrintf("プレイヤーの干支[%d]\t%d\n", myZodiac, myZodiac);
  kmStateImport().debugPrintf("プレイヤーの血液型[%d]\t%d\n\n", myBlood, myBlood);
  kmStateImport().debugPrintf("プレイヤーの総合運\t%d\n", kmwemGetPlayerBaseFortune(0));

  for (int32_t s = 0; s < kSigns; s++) {
    const int32_t* h = horoscope[s];
    for (int32_t z = 0; z < kZodiacs; z++) {
      for (int32_t b = 0; b < kBloods; b++) {
        // Unique for each combination, 0 to 575: sign 2, zodiac 5, blood 3 gives 96 + 20 + 3 =
        // 119.
        int32_t id = 48 * s + 4 * z + b;
        rankEntries[id] = {h[0] + zodiac[z] + blood[b] + h[1] + h[2] + h[3] + h[4] + h[5], id, s, z, b};
      }
    }
  }
  std::qsort(rankEntries, kEntries, sizeof rankEntries[0], rankCompare);
  kmvoraSetTodayBest(rankEntries[0].sign, rankEntries[0].zodiac, rankEntries[0].blood);

  // The index after sorting gives the rank, so the first entry is rank 1. When no entry matches
  // the player's three values, no rank is stored.
  for (int32_t i = 0; i < kEntries; i++) {
    const rankEntry& e = rankEntries[i];
    if (e.sign == mySign && e.zodiac == myZodiac && e.blood == myBlood) {
      kmStateImport().debugPrintf("プレイヤーの集計値\t%d\n", e.total);
      kmvoraSetTodayRank(i + 1);
      kmStateImport().debugPrintf("プレイヤーの順位:%d\n\n", i + 1);
      break;
    }
  }
}

void kmSignRanking() {
  voraScriptWork& voraScript = *kmStateImport().scriptWork;
  rankEntry signs[kSigns];
  for (int32_t s = 0; s < kSigns; s++) {
    voraScript.iBirthYear = 1980;
    voraScript.iBirthMonth = rankSignMonth[s];
    voraScript.iBirthDay = rankSignDay[s];
    kmHoroscopeFortune(KM_FORTUNE_RANKING);
    int32_t total = 0;
    for (int32_t k = 0; k < 6; k++) total += voraScript.iFortune[k];
    signs[s] = {total, s, s, 0, 0};
  }
  std::qsort(signs, kSigns, sizeof signs[0], rankCompare);
  // Ranks here start at 0, unlike the daily rank: the best sign gets 0, the last 11.
  for (int32_t i = 0; i < kSigns; i++) kmvoraSetSignRank(signs[i].sign, (uint8_t)i);
}
