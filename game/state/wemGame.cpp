// The game's days: new game, loaded game, day change and play time (see wemGame.h). Compiled with
// Shift-JIS literals.
#include "game/state/wemGame.h"

#include <cstring>

#include "game/state/bixSaveData.h"
#include "game/state/hobiBottleMail.h"
#include "game/state/qujCrossword.h"
#include "game/state/qujGrid.h"
#include "game/state/tezRoom.h"
#include "game/state/voraDayStart.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/voraNewGame.h"
#include "game/state/wemBonusJigsaw.h"
#include "game/state/wemDayRules.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSaveData.h"
#include "gxo/GxoSystem.h"
#include "gxo/kmMain.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformLog.h"

namespace {

// Starts at 1 and is set to 0 by the first addition, so one run counts once however often the game
// is saved.
int32_t wemPendingPlayCount = 1;  // runs not yet added to the total play count
wemDateTime wemPreviousPlayTime;  // the last-play time as loaded
wemDateTime wemPlayStart;         // where the current stretch of play time began
wemDateTime wemCrossDate;         // the crossword of the week is chosen up to this date
// 0 from kmwemEnterLoadGame until kmwemExitLoadGame puts it back to 1; kmwemSetDiaryMoneyFlag can
// change it at other times.
uint8_t wemDiaryMoneyFlag = 1;

// The equipment slot that kmwemInitDay empties when a new day has begun.
constexpr int32_t kLuckyItemSlot = 4;

// The starting items, outfit and furniture by sex.
struct wemStartKit {
  const char* item[10];
  int32_t head, upper, lower;
  int32_t furniture[8];  // bed, floor, closet, stand, desk, mirror, wall, curtain
};
// Row 1 is used for sex 1, row 0 for any other value.
const wemStartKit kStartKit[2] = {
    {{"i129", "i158", "i243", "i255", "i268", "i279", "i283", "i292", "i302", "i310"},
     10,
     29,
     28,
     {3, 5, 8, 9, 3, 2, 2, 0}},
    {{"i128", "i158", "i244", "i255", "i268", "i279", "i283", "i292", "i301", "i311"},
     9,
     28,
     28,
     {4, 5, 8, 9, 3, 2, 1, 1}},
};

// Adds the seconds since the play start to the total play time. Real elapsed seconds, counted by the
// calendar, so that play across the end of a month or a year counts what it lasted; a clock set
// back (negative) adds nothing.
void addPlayTimeSinceStart(const wemDateTime& now) {
  const int64_t elapsed = wemSecondsBetween(wemPlayStart, now);
  if (elapsed <= 0) return;
  // Added in 64 bits and capped, so the stored 32-bit total stops at its maximum instead of
  // wrapping round to a small number.
  const int64_t total = (int64_t)kmwemGetTotalPlayTime() + elapsed;
  kmwemSetTotalPlayTime(total > UINT32_MAX ? UINT32_MAX : (uint32_t)total);
}

void addPendingPlayCount() {
  // Adding a count that is already 0 changes nothing, which lets the save and day change paths all
  // call this without checking first.
  kmwemSetPlayCounter(WEM_PLAY_COUNT_TOTAL, kmwemGetPlayCounter(WEM_PLAY_COUNT_TOTAL) + wemPendingPlayCount);
  wemPendingPlayCount = 0;
}

void logTimes(const char* what, const wemDateTime& now, const wemDateTime& start) {
  GxoPrintf("%s: lasttime %d:%d:%d %d:%d:%d\n", what, now.year, now.month, now.day, now.hour, now.minute, now.second);
  GxoPrintf("%s: noxplaytime %d:%d:%d %d:%d:%d\n", what, start.year, start.month, start.day, start.hour, start.minute,
            start.second);
}

// The fortune of the day as the trace shows it.
void traceDayFortune(const wemGameTime& today) {
  PlatformTrace("day %04d-%02d-%02d fortune %d %d %d %d %d %d lucky colour %d rank %d\n", today.year, today.month,
                today.day, kmwemGetPlayerBaseFortune(0), kmwemGetPlayerBaseFortune(1), kmwemGetPlayerBaseFortune(2),
                kmwemGetPlayerBaseFortune(3), kmwemGetPlayerBaseFortune(4), kmwemGetPlayerBaseFortune(5),
                kmwemGetPlayerLuckyColor(), kmvoraGetTodayRank());
}

}  // namespace

// Brings the game to a playable new game without any input: the records are cleared first, then
// the two halves of the new game run in their required order, Enter before Exit.
void kmwemStartUpGame() {
  GxoPrintf("kmwem int:%d\n", (int32_t)sizeof(int32_t));
  GxoPrintf("kmwem int:%d\n", (int32_t)sizeof(int));
  GxoPrintf("kmwem gamedata:%d\n", 112);
  GxoPrintf("kmwem playerdata:%d\n", 368);
  GxoPrintf("kmwem playdata:%d\n", 57480);
  GxoPrintf("kmwem playeritem:%d\n", 1600);
  GxoPrintf("kmwem playeritem_hidden:%d\n", 1600);
  kmwemResetBonusJigsaw();
  wemPreviousPlayTime = {};
  wemPlayStart = {};
  wemPendingPlayCount = 1;
  kmwemResetGameTimeOffset();
  kmwemSetPlayerReserved(0);
  kmqujGridClearAll();
  kmwemEnterNewGame();
  wemDiaryMoneyFlag = 1;
  kmwemExitNewGame();
  GxoPrintf("kmwem StartUp Game End\n");
}

void kmwemInitGame() {
  kmwemClearWeatherChange();
  GxoSetSaveDataTitle(1, "吉吉の島クロスワードデータ");
  GxoSetSaveDetail(1, "「吉吉の島」ダウンロードクロスワードデータ");
  GxoSetSaveIcon0(1, "disc0:/PSP_GAME/USRDIR/ICON3.PNG");
  GxoSetSaveIcon1(1, "");
  GxoSetSaveDataTitle(2, "吉吉の島ジグソーパズルデータ");
  GxoSetSaveDetail(2, "「吉吉の島」ボーナスジグソーデータ");
  GxoSetSaveIcon0(2, "disc0:/PSP_GAME/USRDIR/ICON2.PNG");
  GxoSetSaveIcon1(2, "");
  wemDiaryMoneyFlag = 1;
  GxoPrintf("kmwem Init Game End\n");
}

void kmwemExitGame() { GxoPrintf("kmwem Exit Game End\n"); }

void kmwemShutDownGame() { GxoPrintf("kmwem ShutDown Game End\n"); }

void kmwemFrameGame() {
  kmwemUpdateGameTime();
  kmwemMakePlayerFortune();
}

// The first half of a new game: empties the records and sets the dates. kmwemExitNewGame builds on
// this and must follow it.
void kmwemEnterNewGame() {
  GxoPrintf("----------------kmwem Enter NewGame Call from TEZ--------------\n");
  kmwemSetCrossListPos(0);
  kmwemClearStatues();
  // The player record of a new game: no name, 1000 money, level 1, 15 HP.
  kmwemResetPlayerData();
  kmwemClearPlayData();
  kmwemClearPlayerItems();

  GxoRefreshSystemTime();
  // The time is read once and used for all the dates below. While the date stays the same, the
  // kmwemInitDay of the second half finds no days to walk and chooses no weekly crossword.
  const wemDateTime now = wemDateOf(*kmwemUpdateGameTime());
  kmwemSetDiaryStartDay(&now);
  kmwemSetLastPlayTime(&now);
  wemPreviousPlayTime = now;
  wemPlayStart = now;
  wemCrossDate = now;
  kmwemSetDiaryToday(0);
  wemPendingPlayCount = 1;

  kmwemResetGameTimeOffset();
  GxoPrintf("----------------kmwem Enter NewGame End--------------\n");
}

void kmwemExitNewGame() {
  GxoPrintf("kmwem Exit NewGame Call from TEZ\n");
  kmvoraInitNewGame();
  kmhobiInitNameCard();
  kmwemInitDay();
  kmbixResetIsland();

  // Read here rather than in kmwemEnterNewGame, which resets the player record, so the kit follows
  // the sex stored between the two calls.
  const wemStartKit& kit = kStartKit[kmwemGetPlayerSex() == 1 ? 1 : 0];
  for (const char* code : kit.item) kmwemAddPlayerItemCode(code);
  kmqujSetClothHead(kit.head);
  kmqujSetClothUpper(kit.upper);
  kmqujSetClothLower(kit.lower);
  kmqujSetFurnitureBed(kit.furniture[0]);
  kmqujSetFurnitureFloor(kit.furniture[1]);
  kmqujSetFurnitureCloset(kit.furniture[2]);
  kmqujSetFurnitureStand(kit.furniture[3]);
  kmqujSetFurnitureDesk(kit.furniture[4]);
  kmqujSetFurnitureMirror(kit.furniture[5]);
  kmqujSetFurnitureWall(kit.furniture[6]);
  kmqujSetFurnitureCurtain(kit.furniture[7]);

  // Set after kmwemInitDay, so the first crossword is entry 0 of the list (id 1) whatever the day
  // start did. With the position at 1, the next draw from the list gives id 26.
  kmwemSetCrossMapID(kmwemGetCrossListEntry(0));
  kmwemSetCrossListPos(1);
  GxoPrintf("crossmap id:%d\n", kmwemGetCrossMapID());
  GxoPrintf("kmwem Exit NewGame End\n");
}

void kmwemEnterLoadGame() {
  GxoPrintf("kmwem Enter LoadGame Call from TEZ\n");
  // Day walks for the crossword continue from the loaded last play, so the save has to be in
  // memory before this call.
  wemCrossDate = *kmwemGetLastPlayTime();
  wemDiaryMoneyFlag = 0;
  GxoPrintf("kmwem Enter LoadGame End\n");
}

void kmwemExitLoadGame() {
  GxoPrintf("kmwem Exit LoadGame Call from TEZ\n");
  const wemDateTime now = wemDateOf(*kmwemUpdateGameTime());
  kmvoraInitLoadGame();
  // Compares days, not times. On a later day both the day change and the diary run; on the same
  // day only the diary; with the clock set back neither does.
  const int64_t last = wemDateKey(*kmwemGetLastPlayTime());
  if (wemDateKey(now) > last) kmwemInitDay();
  if (wemDateKey(now) >= last) {
    wemPreviousPlayTime = *kmwemGetLastPlayTime();
    kmwemMakeDiary();
  }
  // Play time is counted from here, so the time between the last save and this load is not added.
  wemPlayStart = now;
  wemDiaryMoneyFlag = 1;
  GxoPrintf("kmwem Exit LoadGame End\n");
}

void kmwemInitDay() {
  GxoPrintf("kmwem Init Day Call from TEZ\n");
  // Copied by value, so the whole day change works with one date even if the clock passes midnight
  // meanwhile.
  const wemGameTime today = *kmwemUpdateGameTime();
  kmwemSetDiaryToday(kmWemDiaryCount(&today));
  const wemDateTime& start = *kmwemGetDiaryStartDay();
  GxoPrintf("kmwemInitDay DiaryStartDay %d:%d:%d\n", start.year, start.month, start.day);

  kmwemSetSeason(kmwemCalcSeason(&today));
  kmwemClearWeatherChange();
  kmwemSetWeather(kmwemDrawWeather(&today));
  kmwemSetMoonAge(kmwemCalcMoonAge(&today));

  const wemDateTime last = *kmwemGetLastPlayTime();
  const int64_t todayKey = wemDateKey(today);
  // Everything in this block depends on the last play still being an earlier day; once the
  // last-play time has moved to today, a repeated call leaves it out.
  if (wemDateKey(last) < todayKey) {
    kmwemSetTalkDailyFlags(0);
    kmwemSetPlayerEquip(kLuckyItemSlot, -1);
    kmwemClearDiaryToday(true);
    // Every Sunday walked after the last play clears the weekly remarks.
    int32_t y = last.year, m = last.month, d = last.day;
    // Brings a stored weekday into 0-6 even if it is negative: -1 becomes 6.
    int32_t week = ((last.week % 7) + 7) % 7;
    // Steps before it tests, so the day of the last play is left out and today is included. From a
    // Friday (5) to the next Monday it visits 6, 0 and 1, and the 0 clears the weekly flags.
    do {
      wemNextDay(&y, &m, &d);
      week = (week + 1) % 7;
      if (week == 0) kmwemSetTalkWeeklyFlags(0);
    } while (wemDateKey(y, m, d) < todayKey);
  }

  // The crossword of the week: each Monday walked since the crossword date chooses it.
  if (wemDateKey(wemCrossDate) < todayKey) {
    int32_t y = wemCrossDate.year, m = wemCrossDate.month, d = wemCrossDate.day;
    do {
      wemNextDay(&y, &m, &d);
      // 1 is Monday. After an absence over two Mondays both are chosen in turn: the list can move
      // on twice, and the later choice stands.
      if (sceRtcGetDayOfWeek(y, m, d) == 1) {
        const wemGameTime monday = wemGameTimeOf(y, m, d);
        kmwemChooseWeekCross(&monday);
      }
    } while (wemDateKey(y, m, d) < todayKey);
  }
  // Marks today as handled, so a second call on the same day does not draw another crossword.
  wemCrossDate = wemDateOf(today);
  GxoPrintf("crossmap id:%d\n", kmwemGetCrossMapID());

  for (int32_t kind = 0; kind < 6; kind++) kmwemSetPlayerAddFortune(kind, 0);

  kmhobiReloadCrossword();
  kmvoraInitDayStart();
  traceDayFortune(today);
  kmbixDayReset();
  GxoPrintf("kmwem Init Day End\n");
}

// Books the run and the play time up to now but leaves wemPlayStart and the last-play time alone;
// kmwemEmuInitDayExit moves them. If the exit ran before kmwemInitDay, that function would see the
// last play as today and skip its daily resets.
void kmwemEmuInitDayEnter() {
  const wemDateTime now = wemDateOf(*kmwemGetGameTime());
  addPendingPlayCount();
  addPlayTimeSinceStart(now);
  logTimes("kmwemEmuInitDayEnter", now, wemPlayStart);
  GxoPrintf("kmwemEmuInitDayEnter\n");
}

void kmwemEmuInitDayExit() {
  kmwemMakeDiaryDuringPlay();
  const wemDateTime now = wemDateOf(*kmwemGetGameTime());
  wemPlayStart = now;
  wemCrossDate = now;
  kmwemSetLastPlayTime(&now);
  GxoPrintf("kmwemEmuInitDayExit\n");
}

void kmwemInitTimeArea() {
  GxoPrintf("kmwem Init TimeArea Call from TEZ\n");
  GxoPrintf("kmwem Init TimeArea End\n");
}

void kmwemEmuSleep() { GxoPrintf("kmwemEmuSleep\n"); }

void kmwemEmuWakeUp() { GxoPrintf("kmwemEmuWakeUp\n"); }

// Adds the elapsed time without moving wemPlayStart. kmwemGetSavePlayDataEmu does that, and a
// second call before it would count the same stretch again.
void kmwemEmuPlayDataEnter() {
  const wemDateTime now = wemDateOf(*kmwemGetGameTime());
  logTimes("kmwemEmuPlayDataEnter", now, wemPlayStart);
  addPlayTimeSinceStart(now);
}

void kmwemGetSavePlayDataEmu(const wemDateTime* date) {
  addPendingPlayCount();
  wemPlayStart = *date;
  kmwemSetLastPlayTime(date);
  wemCrossDate = *date;
  GxoPrintf("kmwemGetSavePlayDataEmu: totalplaytime %d totalplay %d\n", (int32_t)kmwemGetTotalPlayTime(),
            kmwemGetPlayCounter(WEM_PLAY_COUNT_TOTAL));
}

int32_t kmwemIsSalesDay(const wemGameTime* t) {
  if (sceRtcGetDayOfWeek(t->year, t->month, t->day) != 3) return 0;
  // Picks the second and fourth Wednesday. Normally these fall on days 8-13 and 22-27, where day /
  // 7 is 1 and 3. If the 1st is a Thursday (4), the Wednesdays are the 7th, 14th, 21st and 28th,
  // so the quotients wanted are 2 and 4.
  const int32_t w = t->day / 7;
  GxoPrintf("kmwemIsSalesDay:%d WEDNESDAY\n", w);
  if (sceRtcGetDayOfWeek(t->year, t->month, 1) == 4) return w == 2 || w == 4 ? 1 : 0;
  return w == 1 || w == 3 ? 1 : 0;
}

uint8_t kmwemGetDiaryMoneyFlag() { return wemDiaryMoneyFlag; }

void kmwemSetDiaryMoneyFlag(uint8_t value) { wemDiaryMoneyFlag = value; }

wemDateTime* kmwemGetPlayStart() { return &wemPlayStart; }

wemDateTime* kmwemGetPreviousPlayTime() { return &wemPreviousPlayTime; }

int32_t kmwemGetPendingPlayCount() { return wemPendingPlayCount; }

void kmwemAccountSavePlayTime() {
  // While kmLaunchRoom is set, neither the run, the play time nor the last-play date is touched.
  if (kmLaunchRoom) return;
  const wemDateTime now = wemDateOf(*kmwemGetGameTime());
  addPendingPlayCount();
  // Has to come before wemPlayStart moves to now, or the elapsed time would be 0; moving it
  // afterwards keeps the next save from counting this stretch again.
  addPlayTimeSinceStart(now);
  logTimes("kmwemGetSavePlayData", now, wemPlayStart);
  wemPlayStart = now;
  kmwemSetLastPlayTime(&now);
}
