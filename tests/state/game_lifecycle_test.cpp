/*
 * Takes the game through start-up, new game, save, load at another date and day change, and checks
 * what each step leaves in the player, calendar, crossword, diary and play-time state. The usual
 * path is StartUpAt, some changes through the setters, then SavePlayData, whose bytes go to LoadAt
 * with a new date. The state is global, so the tests that depend on it begin with a fresh start. A
 * test that changes the ether address or kmLaunchRoom sets it again before it ends, because both
 * would carry over into later tests.
 */
#include "game/state/wemGame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "DaysTestUtil.h"
#include "game/state/voraNewGame.h"
#include "game/state/wemDayRules.h"
#include "platform/PlatformWlan.h"

namespace {

// The expected kit of one sex. notHeld is the item the other kit has in its place, so handing out
// the wrong kit, or both, fails.
struct StartKit {
  int32_t sex;
  const char* items[10];
  const char* notHeld;
  int32_t head, upper, lower;
  // Bed, floor, closet, stand, desk, mirror, wall, curtain: the order in which ExpectStartKit
  // calls the getters.
  int32_t furniture[8];
};

// The row index equals the sex. The start-up test relies on this when it takes kKits[0] for sex 0.
const StartKit kKits[] = {
    {0,
     {"i129", "i158", "i243", "i255", "i268", "i279", "i283", "i292", "i302", "i310"},
     "i128",
     10,
     29,
     28,
     {3, 5, 8, 9, 3, 2, 2, 0}},
    {1,
     {"i128", "i158", "i244", "i255", "i268", "i279", "i283", "i292", "i301", "i311"},
     "i129",
     9,
     28,
     28,
     {4, 5, 8, 9, 3, 2, 1, 1}},
};

void ExpectStartKit(const StartKit& kit) {
  // The count must be exactly one, so an item given twice fails just as a missing one does.
  for (const char* code : kit.items) EXPECT_EQ(kmwemCountPlayerItem(kmwemFindItemDataCode(code)), 1) << code;
  EXPECT_EQ(kmwemCountPlayerItem(kmwemFindItemDataCode(kit.notHeld)), 0);
  EXPECT_EQ(kmqujGetClothHead(), kit.head);
  EXPECT_EQ(kmqujGetClothUpper(), kit.upper);
  EXPECT_EQ(kmqujGetClothLower(), kit.lower);
  const int32_t furniture[8] = {kmqujGetFurnitureBed(),   kmqujGetFurnitureFloor(),  kmqujGetFurnitureCloset(),
                                kmqujGetFurnitureStand(), kmqujGetFurnitureDesk(),   kmqujGetFurnitureMirror(),
                                kmqujGetFurnitureWall(),  kmqujGetFurnitureCurtain()};
  for (int32_t s = 0; s < 8; s++) EXPECT_EQ(furniture[s], kit.furniture[s]) << s;
}

TEST(wemGame, StartUpLeavesACompleteNewGame) {
  StartUpAt(2005, 10, 1, 10, 0, 0);

  EXPECT_EQ(kmwemGetPlayerMoney(), 1000);
  EXPECT_EQ(kmwemGetPlayerLevel(), 1);
  EXPECT_EQ(kmwemGetPlayerHP(), 15);
  EXPECT_EQ(kmwemGetPlayerMaxHP(), 15);
  EXPECT_EQ(kmwemGetPlayerSex(), 0);
  ExpectStartKit(kKits[0]);

  // the crossword list at its first position: its first number is the week's, the next one is 1
  EXPECT_EQ(kmwemGetCrossMapID(), 1);
  EXPECT_EQ(kmwemGetCrossListPos(), 1);

  // the diary starts today, and today is its first day
  EXPECT_EQ(wemDateNumber(*kmwemGetDiaryStartDay()), 20051001);
  EXPECT_EQ(wemDateNumber(*kmwemGetLastPlayTime()), 20051001);
  EXPECT_EQ(kmwemGetDiaryToday(), 0);
  EXPECT_EQ(kmwemGetPlayCounter(WEM_PLAY_COUNT_TOTAL), 0);
  // The run that has just begun is only pending. The first save or day change moves it into the
  // total, which is why the counter above is still 0.
  EXPECT_EQ(kmwemGetPendingPlayCount(), 1);
  EXPECT_EQ(kmwemGetTotalPlayTime(), 0u);
  // the day change ran: season and moon age of the day, the fortune's lucky colour
  EXPECT_EQ(kmwemGetSeason(), WEM_SEASON_AUTUMN);
  EXPECT_EQ(kmwemGetMoonAge(), kmwemCalcMoonAge(kmwemGetGameTime()));
  EXPECT_GE(kmwemGetPlayerLuckyColor(), 0);
  EXPECT_LE(kmwemGetPlayerLuckyColor(), 9);
}

TEST(wemGame, NewGameGivesTheStartingKitOfTheSex) {
  // The second pass runs over the state of the first: i129 was held as sex 0 and must be gone for
  // sex 1, so a new game has to replace the inventory and not just add to it.
  for (const StartKit& kit : kKits) {
    SCOPED_TRACE(kit.sex);
    NewGameAt(2005, 10, 1, kit.sex);
    EXPECT_EQ(kmwemGetPlayerMoney(), 1000);
    ExpectStartKit(kit);
  }
}

TEST(wemGame, UserIdIsTheInvertedAddressReversedThenTheTick) {
  // Traced through: the 8-byte buffer 00 1d d9 12 34 56 00 00 reversed is 00 00 56 34 12 d9 1d 00,
  // and inverting each byte (0x56 to 0xa9, 0x1d to 0xe2) gives the wanted bytes.
  const uint8_t mac[6] = {0x00, 0x1d, 0xd9, 0x12, 0x34, 0x56};
  PlatformSetEtherAddr(mac);
  StartUpAt(2005, 10, 1, 10, 0, 0);
  const uint8_t* uid = kmvoraGetUid();
  // the address buffer's last two bytes are zero, so they give 0xff in bytes 0 and 1
  const uint8_t want[8] = {0xff, 0xff, 0xa9, 0xcb, 0xed, 0x26, 0xe2, 0xff};
  for (int32_t i = 0; i < 8; i++) EXPECT_EQ(uid[i], want[i]) << i;
  // the tick of the start-up, most significant byte first
  const ScePspDateTime at = ClockAt(2005, 10, 1, 10, 0, 0);
  SceUInt64 tick = 0;
  ASSERT_EQ(sceRtcGetTick(&at, &tick), 0);
  // For j = 0 the shift is 56, so uid[8] is the top byte of the tick; for j = 7 it is 0, so
  // uid[15] is the lowest.
  for (int32_t j = 0; j < 8; j++) EXPECT_EQ(uid[8 + j], (uint8_t)(tick >> (56 - 8 * j))) << j;

  // another new game a second later: the same address bytes, another tick
  uint8_t first[16];
  // Copied out because the next start-up may write the new id where uid points, and the comparison
  // would then be of the new id with itself.
  std::memcpy(first, uid, 16);
  StartUpAt(2005, 10, 1, 10, 0, 1);
  EXPECT_EQ(std::memcmp(first, kmvoraGetUid(), 8), 0);
  EXPECT_NE(std::memcmp(first + 8, kmvoraGetUid() + 8, 8), 0);

  // The address outlives a start-up, as the equal first halves above show, so another one is set
  // here to keep the test's own address from reaching later tests.
  const uint8_t standIn[6] = {0x02, 0x00, 0x00, 0x4b, 0x4d, 0x01};
  PlatformSetEtherAddr(standIn);
}

TEST(wemGame, SavingAddsThePlayTimeSinceThePlayStart) {
  struct Case {
    const char* what;
    int32_t from[5];  // year, month, day, hour, minute of the start
    int32_t to[5];
    uint32_t seconds;
  };
  // The middle cases fail if days are not carried over month ends: 23:00 to 1:00 is 7200 seconds
  // only with the date counted, and 28 February to 1 March 2008 is two days because of the 29th.
  // With the clock set back the difference is -86400, which must add 0 and not wrap round in the
  // unsigned total.
  const Case cases[] = {
      {"same day", {2005, 10, 1, 10, 0}, {2005, 10, 1, 10, 30}, 1800},
      {"across the new year", {2005, 12, 31, 23, 0}, {2006, 1, 1, 1, 0}, 7200},
      {"across the end of a 30-day month", {2005, 4, 30, 23, 0}, {2005, 5, 1, 1, 0}, 7200},
      {"across February of a leap year", {2008, 2, 28, 12, 0}, {2008, 3, 1, 12, 0}, 2 * 86400},
      {"clock set back", {2005, 10, 1, 10, 0}, {2005, 9, 30, 10, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartUpAt(c.from[0], c.from[1], c.from[2], c.from[3], c.from[4]);
    // Only the clock moves here, with no load, so the play start is still the moment of StartUpAt.
    SetGameClock(c.to[0], c.to[1], c.to[2], c.to[3], c.to[4], 0);
    SavePlayData();
    EXPECT_EQ(kmwemGetTotalPlayTime(), c.seconds);
  }
}

TEST(wemGame, SavingTwiceAddsTheTimeBetweenAndCountsTheRunOnce) {
  StartUpAt(2005, 10, 1, 10, 0, 0);
  SetGameClock(2005, 10, 1, 10, 20, 0);
  SavePlayData();
  EXPECT_EQ(kmwemGetTotalPlayTime(), 1200u);
  EXPECT_EQ(kmwemGetPlayCounter(WEM_PLAY_COUNT_TOTAL), 1);
  SetGameClock(2005, 10, 1, 11, 5, 30);
  SavePlayData();
  // From 10:20:00 to 11:05:30 is 45 minutes 30 seconds, or 2730. The first save must have moved
  // the play start to 10:20; measured from 10:00 again, the second would add 3930.
  EXPECT_EQ(kmwemGetTotalPlayTime(), 1200u + 2730u);
  // The first save used up the pending run, so later saves of the same run leave the counter at 1.
  EXPECT_EQ(kmwemGetPlayCounter(WEM_PLAY_COUNT_TOTAL), 1);
  EXPECT_EQ(wemDateNumber(*kmwemGetLastPlayTime()), 20051001);
  EXPECT_EQ(kmwemGetLastPlayTime()->hour, 11);
  EXPECT_EQ(kmwemGetPlayStart()->minute, 5);
}

TEST(wemGame, SavingInARoomStartChangesNoTime) {
  StartUpAt(2005, 10, 1, 10, 0, 0);
  kmLaunchRoom = 1;
  // 23 hours after the start and on another date, so an ordinary save would change the total, the
  // last play time and the play start checked below.
  SetGameClock(2005, 10, 2, 9, 0, 0);
  SavePlayData();
  // The flag is global. Left at 1, it would keep the saves of later tests from adding time.
  kmLaunchRoom = 0;
  EXPECT_EQ(kmwemGetTotalPlayTime(), 0u);
  EXPECT_EQ(kmwemGetPlayCounter(WEM_PLAY_COUNT_TOTAL), 0);
  EXPECT_EQ(wemDateNumber(*kmwemGetLastPlayTime()), 20051001);
  EXPECT_EQ(kmwemGetLastPlayTime()->hour, 10);
  EXPECT_EQ(wemDateNumber(*kmwemGetPlayStart()), 20051001);
}

TEST(wemGame, WeeklyRemarksAreClearedWhenASundayPassed) {
  struct Case {
    const char* what;
    int32_t saved[3];
    int32_t loaded[3];
    bool daily, weekly;  // cleared
  };
  // 2 and 9 October 2005 are Sundays. Only days after the saved one count: loading again on Sunday
  // the 9th clears nothing, while Saturday the 8th to the 9th clears both. Going back from the 9th
  // to the 2nd clears nothing, although the 2nd is a Sunday.
  const Case cases[] = {
      {"Friday to the next Wednesday", {2005, 10, 7}, {2005, 10, 12}, true, true},
      {"Monday to Saturday", {2005, 10, 3}, {2005, 10, 8}, true, false},
      {"Saturday to Sunday", {2005, 10, 8}, {2005, 10, 9}, true, true},
      {"ten days away", {2005, 10, 1}, {2005, 10, 11}, true, true},
      {"the same day", {2005, 10, 9}, {2005, 10, 9}, false, false},
      {"the clock set back", {2005, 10, 9}, {2005, 10, 2}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartUpAt(c.saved[0], c.saved[1], c.saved[2]);
    // The two masks differ, so a load that mixed up the daily and weekly words would fail the
    // cases that keep both.
    kmwemSetTalkDailyFlags(0x1f);
    kmwemSetTalkWeeklyFlags(0x0f);
    const std::vector<uint8_t> block = SavePlayData();
    LoadAt(block, c.loaded[0], c.loaded[1], c.loaded[2]);
    EXPECT_EQ(kmwemGetTalkDailyFlags(), c.daily ? 0u : 0x1fu);
    EXPECT_EQ(kmwemGetTalkWeeklyFlags(), c.weekly ? 0u : 0x0fu);
  }
}

TEST(wemGame, LoadAfterTenDaysNotesTheDaysAway) {
  StartUpAt(2005, 10, 1, 10, 0, 0);
  // The diary text begins with the nickname, so it is set before the load that writes the entries.
  kmwemSetPlayerNickName(Sjis("ルル").c_str());
  // SavePlayData is an argument, so it runs before LoadAt moves the clock: the block is written on
  // the 1st and loaded on the 11th.
  LoadAt(SavePlayData(), 2005, 10, 11);

  // the nine days away have the entry "did not come"; today has none yet
  for (int32_t day = 2; day <= 10; day++) {
    const wemGameTime date = DateOf(2005, 10, day);
    EXPECT_EQ(std::string(kmwemGetDiaryText(&date)), Sjis("ルル<n>今日は姿を見せず。")) << day;
  }
  const wemGameTime today = DateOf(2005, 10, 11);
  EXPECT_STREQ(kmwemGetDiaryText(&today), "");
  // Diary days count from 0 at the start day, so 11 October in a diary begun on the 1st is day 10.
  EXPECT_EQ(kmwemGetDiaryToday(), 10);
  EXPECT_EQ(wemDateNumber(*kmwemGetPreviousPlayTime()), 20051001);

  // the day of the return is completed at the next load: back after more than a week
  LoadAt(SavePlayData(), 2005, 10, 12);
  EXPECT_EQ(std::string(kmwemGetDiaryText(&today)), Sjis("ルル<n>一週間以上ぶりに<n>島に戻ってきた。"));
}

TEST(wemGame, LoadsOnOneDayCountEntriesOfTheDay) {
  StartUpAt(2005, 10, 3, 9, 0, 0);
  kmwemSetPlayerNickName(Sjis("ルル").c_str());
  // Each pass saves and loads once, at 10, 11, 12 and 13 o'clock. The text of the 3rd is read only
  // after the load on the 4th, which completes that day.
  for (int32_t hour = 10; hour <= 13; hour++) LoadAt(SavePlayData(), 2005, 10, 3, hour);
  // a new game counts no entry of its day; each load on that day counts one: four, above 3 on completion
  LoadAt(SavePlayData(), 2005, 10, 4);
  const wemGameTime day = DateOf(2005, 10, 3);
  EXPECT_EQ(std::string(kmwemGetDiaryText(&day)), Sjis("ルル<n>今日は何度も<n>島にやってきた。"));
}

// The visit-pattern code of each day as the day starts of real loads leave it (a game begun on 1 October
// 2005 at 9:00, then loaded at these days and hours of October), on both sides of every threshold.
TEST(wemGame, VisitPatternCodesOfRealDayStarts) {
  struct Load {
    int32_t day, hour;
  };
  struct Case {
    const char* what;
    std::vector<Load> loads;
    std::vector<std::pair<int32_t, int32_t>> codes;  // day of October, its slot-0 code
  };
  // The last load of each list is there to complete the day before it, whose code is then checked.
  // Runs of days include 1 October, the day of the new game, so the 4th is the fourth day in a
  // row. Days without a load get 1.
  const Case cases[] = {
      // the first load of a day is its first entry
      {"three entries in a day", {{2, 10}, {2, 11}, {2, 12}, {3, 10}}, {{2, 0}}},
      {"four entries in a day", {{2, 10}, {2, 11}, {2, 12}, {2, 13}, {3, 10}}, {{2, 10}}},
      {"seven entries in a day", {{2, 10}, {2, 11}, {2, 12}, {2, 13}, {2, 14}, {2, 15}, {2, 16}, {3, 10}}, {{2, 10}}},
      {"eight entries in a day",
       {{2, 10}, {2, 11}, {2, 12}, {2, 13}, {2, 14}, {2, 15}, {2, 16}, {2, 17}, {3, 10}},
       {{2, 11}}},
      {"the fourth day in a row follows three", {{2, 10}, {3, 10}, {4, 10}, {5, 10}}, {{3, 0}, {4, 2}}},
      {"the ninth day in a row follows eight",
       {{2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 10}, {7, 10}, {8, 10}, {9, 10}, {10, 10}},
       {{4, 2}, {5, 0}, {8, 0}, {9, 3}}},
      {"back after three days away", {{5, 10}, {6, 10}}, {{2, 1}, {4, 1}, {5, 0}}},
      {"back after four days away", {{6, 10}, {7, 10}}, {{5, 1}, {6, 6}}},
      {"back after seven days away", {{9, 10}, {10, 10}}, {{9, 6}}},
      {"back after eight days away", {{10, 10}, {11, 10}}, {{9, 1}, {10, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartUpAt(2005, 10, 1, 9, 0, 0);
    for (const Load& load : c.loads) LoadAt(SavePlayData(), 2005, 10, load.day, load.hour);
    const std::vector<uint8_t> block = SavePlayData();
    // The slot-0 codes lie in the block as 4-byte integers, one for each day of the month: day 2
    // is at 4908 and day 10 at 4940.
    for (const auto& [day, code] : c.codes) EXPECT_EQ(ReadI32(block.data(), 4904 + 4 * (day - 1)), code) << day;
  }
}

TEST(wemGame, LoadWithTheClockSetBackWritesNoDiary) {
  StartUpAt(2005, 10, 9, 9, 0, 0);
  // The date moves without a load or a kmwemInitDay call, so no day is completed between the 9th
  // and the 12th.
  SetGameClock(2005, 10, 12, 9, 0, 0);
  const std::vector<uint8_t> block = SavePlayData();  // last played on the 12th
  LoadAt(block, 2005, 10, 10);
  for (int32_t day = 9; day <= 12; day++) {
    const wemGameTime date = DateOf(2005, 10, day);
    EXPECT_STREQ(kmwemGetDiaryText(&date), "") << day;
  }
  // The load on the 10th must not pull the last play time back from the 12th.
  EXPECT_EQ(wemDateNumber(*kmwemGetLastPlayTime()), 20051012);
}

TEST(wemGame, DayChangeChoosesTheCrosswordOfEachMondayWalked) {
  StartUpAt(2005, 10, 1, 10, 0, 0);  // a Saturday
  kmwemSetStatueFlag(6);
  LoadAt(SavePlayData(), 2005, 10, 18);  // Mondays 3 (the month's first), 10 and 17
  // Three plain steps from position 1 would take entries 1, 2 and 3 and end at 4. Entry 2 and
  // position 3 fit a list begun again on the month's first Monday, taking entries 0, 1 and 2.
  EXPECT_EQ(kmwemGetCrossMapID(), kmwemGetCrossListEntry(2));
  EXPECT_EQ(kmwemGetCrossListPos(), 3);

  // without statue 6 nothing is chosen
  StartUpAt(2005, 10, 1, 10, 0, 0);
  kmwemClearStatueFlag(6);
  LoadAt(SavePlayData(), 2005, 10, 18);
  EXPECT_EQ(kmwemGetCrossMapID(), 1);
  EXPECT_EQ(kmwemGetCrossListPos(), 1);
}

TEST(wemGame, SalesDaysAreTheSecondAndFourthWednesday) {
  struct Case {
    int32_t y, m, d;
    int32_t sales;
  };
  // The second Wednesday falls on the 8th to the 14th and the fourth on the 22nd to the 28th.
  // February 2006 has the earliest dates of both and September 2005 the latest, so an error of one
  // at either end shows.
  const Case cases[] = {
      {2005, 10, 12, 1},
      {2005, 10, 26, 1},
      {2005, 10, 5, 0},
      {2005, 10, 19, 0},
      {2005, 10, 13, 0},
      // September 2005 begins on a Thursday
      {2005, 9, 14, 1},
      {2005, 9, 28, 1},
      {2005, 9, 7, 0},
      {2005, 9, 21, 0},
      // February 2006 begins on a Wednesday
      {2006, 2, 8, 1},
      {2006, 2, 22, 1},
      {2006, 2, 1, 0},
      {2006, 2, 15, 0},
  };
  for (const Case& c : cases) {
    const wemGameTime t = DateOf(c.y, c.m, c.d);
    EXPECT_EQ(kmwemIsSalesDay(&t), c.sales) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(wemGame, DayChangeDuringPlayWritesYesterdayAndMovesTheTimes) {
  StartUpAt(2005, 10, 1, 22, 0, 0);
  kmwemSetPlayerNickName(Sjis("ルル").c_str());
  kmwemIncGambleWin();
  kmwemIncGambleWin();  // a streak of two on the 1st
  SetGameClock(2005, 10, 2, 0, 0, 30);
  // The day change is run directly, between its enter and exit calls, with no save or load to do
  // the work checked below.
  kmwemEmuInitDayEnter();
  kmwemInitDay();
  kmwemEmuInitDayExit();
  // From 22:00:00 to 00:00:30 is 7230 seconds: the day change adds play time as a save does.
  EXPECT_EQ(kmwemGetTotalPlayTime(), 2u * 3600 + 30);
  EXPECT_EQ(kmwemGetPlayCounter(WEM_PLAY_COUNT_TOTAL), 1);
  EXPECT_EQ(wemDateNumber(*kmwemGetLastPlayTime()), 20051002);
  EXPECT_EQ(wemDateNumber(*kmwemGetPlayStart()), 20051002);
  EXPECT_EQ(kmwemGetDiaryToday(), 1);
  const wemGameTime yesterday = DateOf(2005, 10, 1);
  // The 2 in the text is the streak from the two kmwemIncGambleWin calls, and the entry belongs to
  // the day that ended.
  EXPECT_EQ(std::string(kmwemGetDiaryText(&yesterday)), Sjis("ルル<n>今日でギャンブル2連勝！"));
}

}  // namespace
