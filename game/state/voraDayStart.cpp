// The day start (see voraDayStart.h). Compiled with Shift-JIS literals.
#include "game/state/voraDayStart.h"

#include <cstdint>
#include <cstdlib>

#include "game/state/kmFortune.h"
#include "game/state/kmFortuneRanking.h"
#include "game/state/kmStateImport.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"

namespace {

constexpr int32_t kDayFlags = 16;
constexpr int32_t kDayValues = 72;
constexpr int32_t kCrossCompFlag = 1;   // QX_EVENT_FLAG_CROSS_COMP
constexpr int32_t kCrossIdValue = 6;    // the remembered crossword id of the week
constexpr int32_t kDayNumberValue = 8;  // the number of the day, 1-3

}  // namespace

void kmMakeDayFortune() {
  voraScriptWork& voraScript = *kmStateImport().scriptWork;
  // Only the horoscope decides kinds 1-5 and the lucky colour; the zodiac and blood readings take
  // part through the overall value alone.
  kmHoroscopeFortune(KM_FORTUNE_DAY);
  kmZodiacFortune(KM_FORTUNE_DAY);
  kmBloodFortune(KM_FORTUNE_DAY);
  float total = (float)voraScript.iHoroscopeTotal + (float)voraScript.iZodiacTotal + (float)voraScript.iBloodTotal;
  kmwemSetPlayerBaseFortune(QX_FORTUNE_1_SYNHESIS, (int32_t)(total / 3.0f));
}

void kmvoraInitDayStart() {
  kmStateImport().debugPrintf("enter kmvoraInitDayStart.\n");
  for (int32_t i = 0; i < kDayFlags; i++) kmvoraClearDayFlag(i);
  for (int32_t i = 0; i < kDayValues; i++) kmvoraSetDayFlag16(i, 0);
  kmvoraClearFortuneTexts();

  kmMakeDayFortune();
  kmStateImport().debugPrintf("総合運　基本運勢値 = %d\n", kmwemGetPlayerBaseFortune(0));
  kmStateImport().debugPrintf("恋愛運　基本運勢値 = %d\n", kmwemGetPlayerBaseFortune(1));
  kmStateImport().debugPrintf("健康運　基本運勢値 = %d\n", kmwemGetPlayerBaseFortune(2));
  kmStateImport().debugPrintf("仕事運　基本運勢値 = %d\n", kmwemGetPlayerBaseFortune(3));
  kmStateImport().debugPrintf("金運　　基本運勢値 = %d\n", kmwemGetPlayerBaseFortune(4));
  kmStateImport().debugPrintf("対人運　基本運勢値 = %d\n", kmwemGetPlayerBaseFortune(5));
  kmStateImport().debugPrintf("ラッキーカラー = %d\n", kmwemGetPlayerLuckyColor());
  kmStateImport().debugPrintf("今日の運勢ランキング決定\n");

  kmFortuneRanking();
  kmSignRanking();

  kmvoraSetEventFlag16(kDayNumberValue, (int16_t)(std::rand() % 3 + 1));

  int32_t crossId = kmwemGetCrossMapID();
  if (kmvoraGetEventFlag16(kCrossIdValue) != crossId) {
    kmvoraResetCrosswordFlags();
    kmvoraClearEventFlag(kCrossCompFlag);
    kmvoraSetEventFlag16(kCrossIdValue, (int16_t)crossId);
  }

  // after the rankings: they read the time of day of the previous layout
  kmStateImport().initNPCDayStart();
  kmStateImport().debugPrintf("exit kmvoraInitDayStart.\n");
}
