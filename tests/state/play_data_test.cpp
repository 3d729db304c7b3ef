#include "game/state/wemPlayData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DaysTestUtil.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"

namespace {

// A new game begun on 10 January 2005, whose player "ルル" plays on this day (and last played on it).
void PlayOn(int32_t y, int32_t m, int32_t d) {
  StartUpAt(2005, 1, 10, 10, 0, 0);
  kmwemSetPlayerNickName(Sjis("ルル").c_str());
  SetGameClock(y, m, d);
  const wemDateTime now = wemDateOf(*kmwemGetGameTime());
  kmwemSetLastPlayTime(&now);
  kmwemSetDiaryToday(kmWemDiaryCount(kmwemGetGameTime()));
  kmwemClearDiaryToday(true);
}

// Midnight passes while playing; the text of the day that ended, as the diary window reads it.
std::string TextOfToday() {
  const wemGameTime day = *kmwemGetGameTime();
  SetGameClock(day.year, day.month, day.day + 1);
  kmwemMakeDiaryDuringPlay();
  return kmwemGetDiaryText(&day);
}

// Today's event slot, read from the block (the getter of a "room" start accounts no play time).
int32_t EventSlot(int32_t slot) {
  int32_t size;
  kmLaunchRoom = 1;
  const uint8_t* block = (const uint8_t*)kmwemGetSavePlayData(&size);
  kmLaunchRoom = 0;
  return ReadI32(block, 4904 + 4800 * slot + 4 * kmwemGetDiaryToday());
}

TEST(wemPlayData, DiaryDayIndexOfADate) {
  PlayOn(2011, 9, 1);
  struct Case {
    int32_t y, m, d;
    int32_t index;
  };
  const Case cases[] = {
      {2005, 1, 10, 0},
      {2005, 1, 11, 1},
      {2005, 2, 1, 22},
      {2006, 1, 10, 365},
      {2005, 1, 5, -5},    // before the first day in its month: not reduced
      {2004, 12, 31, -1},  // a month before the first day's
      {2011, 9, 2, -1},    // after today
      {2008, 4, 24, 0},    // day 1200 takes the ring slot of day 0
      {2008, 4, 25, 1},
      // 2400 days after the first day's month began, before its day: the ring slot of day 2394
      {2011, 8, 1, 1194},
  };
  for (const Case& c : cases) {
    const wemGameTime t = DateOf(c.y, c.m, c.d);
    EXPECT_EQ(kmWemDiaryCount(&t), c.index) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST(wemPlayData, EventsOfOneKindReplaceEachOther) {
  struct Case {
    const char* what;
    std::vector<int32_t> codes;
    int32_t slot1, slot2;
  };
  const Case cases[] = {
      {"level 5 then level 10", {21, 22}, 22, 0},
      {"a level and a faint", {22, 27}, 22, 27},
      {"a third kind is dropped", {22, 27, 109}, 22, 27},
      {"a faint replaces the faint of slot 2", {22, 27, 28}, 22, 28},
      {"a code of no kind takes a free slot", {5, 121}, 5, 121},
      {"money records are two kinds", {34, 35, 34}, 34, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayOn(2005, 3, 1);
    for (int32_t code : c.codes) kmwemSetEventDiaryFlag(code);
    EXPECT_EQ(EventSlot(0), 0);
    EXPECT_EQ(EventSlot(1), c.slot1);
    EXPECT_EQ(EventSlot(2), c.slot2);
  }
}

TEST(wemPlayData, DiaryTextJoinsTheDaysSentences) {
  PlayOn(2005, 3, 1);
  kmwemIncGambleWin();
  kmwemIncGambleWin();
  kmwemClearJigsaw(0);
  EXPECT_EQ(TextOfToday(), Sjis("ルル<n>今日でギャンブル2連勝！<n>ルル<n>ジグソーパズルを完成。<n>1個目の完成だ。<n>"
                                "根気強いところを見せた。"));

  // a visit pattern first, then the event
  PlayOn(2005, 3, 2);
  for (int32_t i = 0; i < 3; i++) kmwemIncGambleLose();
  int32_t size;
  uint8_t* block = (uint8_t*)kmwemGetSavePlayData(&size);
  const int32_t code = 2;
  std::memcpy(block + 4904 + 4 * kmwemGetDiaryToday(), &code, 4);
  EXPECT_EQ(TextOfToday(), Sjis("最近よく見かける。<n>元気そうだ。<n>ルル<n>今日でギャンブル3連敗…。"));

  // today's entry is not shown, nor a day whose ring slot holds another date
  PlayOn(2005, 3, 3);
  kmwemClearJigsaw(0);
  const wemGameTime today = *kmwemGetGameTime();
  EXPECT_STREQ(kmwemGetDiaryText(&today), "");
  const wemGameTime other = DateOf(2005, 3, 2);
  EXPECT_STREQ(kmwemGetDiaryText(&other), "");
}

TEST(wemPlayData, TagsAreExpandedOnceAndNeverAgainInTheirValues) {
  PlayOn(2005, 3, 1);
  struct Case {
    const char* what;
    const char* nickname;
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"a nickname holding its own tag", "<PN>", "<PN>さん<n><PN>", "<PN>さん<n><PN>"},
      {"a nickname holding another tag", "<UN><HORO>", "<PN>", "<UN><HORO>"},
      {"a half tag at the end", "ルル", "<PN><PN", "ルル<PN"},
      {"unknown tags pass", "ルル", "<n><p><col.red><PN></col>", "<n><p><col.red>ルル</col>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(kmwemSetPlayerNickName(Sjis(c.nickname).c_str()), 1);
    std::vector<char> buffer(WEM_TEXT_BUFFER_SIZE);
    std::strcpy(buffer.data(), Sjis(c.text).c_str());
    EXPECT_EQ(std::string(kmwemExpandDiaryTags(buffer.data())), Sjis(c.want));
  }
}

TEST(wemPlayData, ExpansionStopsAtTheBufferAndAtACharacterBoundary) {
  PlayOn(2005, 3, 1);
  ASSERT_EQ(kmwemSetPlayerNickName(Sjis("ルルルルルル").c_str()), 1);  // 12 bytes
  std::string text = "a";
  while (text.size() + 4 < WEM_TEXT_BUFFER_SIZE) text += "<PN>";
  std::vector<char> buffer(WEM_TEXT_BUFFER_SIZE + 16, 'x');
  std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
  const std::string out = kmwemExpandDiaryTags(buffer.data());
  EXPECT_EQ(out.size(), (size_t)WEM_TEXT_BUFFER_SIZE - 1);  // "a" and whole characters only
  const std::string first = std::string("a").append(Sjis("ルルルルルル"));
  EXPECT_EQ(out.substr(0, 13), first);
  EXPECT_EQ(buffer[WEM_TEXT_BUFFER_SIZE], 'x');
}

TEST(wemPlayData, TagValuesOfTheDay) {
  PlayOn(2005, 3, 1);
  kmwemSetPlayerHoroscope(7);
  for (int32_t i = 0; i < 23; i++) kmwemClearSearchPath(0);
  kmwemClearCert(3);
  kmwemBookDaySpending(1234);
  kmwemBookAngel(90);
  kmwemBookAdana(Sjis("うっかり者").c_str());
  TextOfToday();  // the day whose values the tags take
  struct Case {
    const char* text;
    std::string want;
  };
  const Case cases[] = {
      {"<LAST_DAN>", Sjis("探し道の英雄")},
      {"<ACC_DAN>", "23"},
      {"<LAST_CERT>", kmvoraGetCertName(3)},
      {"<ACC_CERT>", "1"},
      {"<DAYPAY>", "1234"},
      {"<DAYINCOME>", "0"},
      {"<LAST_ANGEL>", Sjis("ワニ")},
      {"<ACC_ANGEL>", "2"},  // the new game met the first angel
      {"<ACC_ADANA>", "1"},
      {"<DIARY_UN>", Sjis("うっかり者")},
      {"<HORO>", Sjis("蠍座")},
      {"<LAST_STARPANEL>", ""},
  };
  for (const Case& c : cases) {
    std::vector<char> buffer(WEM_TEXT_BUFFER_SIZE);
    std::strcpy(buffer.data(), c.text);
    EXPECT_EQ(std::string(kmwemExpandDiaryTags(buffer.data())), c.want) << c.text;
  }
}

TEST(wemPlayData, CountersSetTheirMilestoneEvents) {
  struct Case {
    const char* what;
    int32_t (*inc)();
    int32_t times;
    int32_t code;
  };
  const Case cases[] = {
      {"fifth hair style", kmwemIncHairStyleCount, 5, 71},
      {"50th islander talk", kmwemIncTalkCount, 50, 57},
      {"10th quiz", kmwemIncQuizCount, 10, 114},
      {"20th cave", kmwemIncCaveCount, 20, 65},
      {"50th rock", kmwemIncRockCount, 50, 79},
      {"10th fish", kmwemIncFishCount, 10, 101},
      {"9th fish: nothing", kmwemIncFishCount, 9, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayOn(2005, 3, 1);
    int32_t count = 0;
    for (int32_t i = 0; i < c.times; i++) count = c.inc();
    EXPECT_EQ(count, c.times);
    EXPECT_EQ(EventSlot(1), c.code);
  }

  PlayOn(2005, 3, 1);
  kmwemSetPlayCounter(WEM_PLAY_COUNT_FAINT, 75);
  EXPECT_EQ(EventSlot(1), 31);
  EXPECT_EQ(kmwemGetPlayCounter(WEM_PLAY_COUNT_FAINT), 75);
  EXPECT_EQ(kmwemGetPlayCounter(1), -1);
  kmwemSetPlayCounter(3, 9);  // no such kind
  EXPECT_EQ(kmwemGetPlayCounter(3), -1);
}

TEST(wemPlayData, PlayTimeMilestonesAreNotedOnce) {
  PlayOn(2005, 3, 1);
  kmwemSetTotalPlayTime(75 * 3600);
  kmwemMakeDiaryFlag(kmwemGetDiaryToday());
  EXPECT_EQ(EventSlot(1), 18);  // the last reached: 75 hours
  kmwemSetEventDiaryFlag(27);
  kmwemMakeDiaryFlag(kmwemGetDiaryToday());
  EXPECT_EQ(EventSlot(1), 18);  // marked: not again
  EXPECT_EQ(EventSlot(2), 27);
}

TEST(wemPlayData, FeatureClears) {
  PlayOn(2005, 3, 1);
  EXPECT_EQ(kmwemClearCross(17), 17);
  EXPECT_EQ(kmwemClearCross(17), -1);  // the same crossword twice on one day counts once
  EXPECT_EQ(kmwemClearCross(26), 26);
  EXPECT_EQ(TextOfToday().find(Sjis("2個目のクリアだ")) != std::string::npos, true);
  EXPECT_EQ(kmwemClearStarPanel(3), 3);
  kmvoraSetStarPanelCompFlag(4);
  EXPECT_EQ(kmwemClearStarPanel(4), -1);
  kmvoraClearStarPanelCompFlag(4);
  EXPECT_EQ(kmwemClearSearchPath(9), 9);
  EXPECT_EQ(kmwemClearJigsaw(-3), -3);
}

TEST(wemPlayData, PlayFlagWordsBySelectorBit) {
  PlayOn(2005, 3, 1);
  EXPECT_EQ(kmwemSetPlayFlag(0x20000004u), 1);
  EXPECT_EQ(kmwemTestPlayFlag(0x20000004u), 1);
  EXPECT_EQ(kmwemTestPlayFlag(0x10000004u), 0);  // another word
  EXPECT_EQ(kmwemTestPlayFlag(0x40000004u), 0);
  EXPECT_EQ(kmwemSetPlayFlag(0x4u), 0);  // no word selected
  EXPECT_EQ(kmwemTestPlayFlag(0x4u), 0);
}

TEST(wemPlayData, MoneyIsBookedOnTodayWithItsRecords) {
  PlayOn(2005, 3, 1);
  EXPECT_EQ(kmwemBookDayIncome(500), 1);
  EXPECT_EQ(kmwemBookDayIncome(99999999), 1);  // capped
  EXPECT_EQ(kmwemBookDaySpending(10), 1);
  SetGameClock(2005, 3, 2);
  const wemGameTime now = *kmwemGetGameTime();
  kmwemSetDiaryToday(kmWemDiaryCount(&now));
  kmwemClearDiaryToday(true);
  EXPECT_EQ(kmwemBookDayIncome(600), 0);  // below the record
  EXPECT_EQ(kmwemBookDaySpending(20), 1);
  std::vector<char> buffer(WEM_TEXT_BUFFER_SIZE);
  std::strcpy(buffer.data(), "<DAYINCOME>");
  TextOfToday();
  EXPECT_STREQ(kmwemExpandDiaryTags(buffer.data()), "600");
}

TEST(wemPlayData, BlockHasItsSizeAndRoundTrips) {
  PlayOn(2005, 3, 1);
  kmwemIncGambleWin();
  kmwemBookAdana("nick");
  const std::vector<uint8_t> saved = SavePlayData();
  ASSERT_EQ(saved.size(), 57480u);

  StartUpAt(2006, 6, 6);
  UnalignedBlock stored(saved.data(), (int32_t)saved.size());
  kmwemSetSavePlayData(stored.data(), (int32_t)saved.size());
  int32_t size = 0;
  const uint8_t* record = (const uint8_t*)kmwemGetSavePlayData(&size);
  EXPECT_EQ(size, 57480);
  // the getter accounts the play time: compare the rest
  EXPECT_EQ(std::memcmp(record + 104, saved.data() + 104, saved.size() - 104), 0);
  EXPECT_EQ(kmwemGetPlayCounter(WEM_PLAY_COUNT_WIN), 1);

  // a block of another size leaves the record as it was
  std::vector<uint8_t> other(saved);
  other[19388] = 77;
  kmwemSetSavePlayData(other.data(), 57479);
  EXPECT_EQ(kmwemGetPlayCounter(WEM_PLAY_COUNT_WIN), 1);
}

TEST(wemPlayData, OutOfRangeValuesOfASaveFileAreRefused) {
  StartUpAt(2005, 3, 1);
  std::vector<uint8_t> block = SavePlayData();
  const int32_t ringPos = 12345, today = -7, badYear = -30000;
  std::memcpy(&block[50676], &ringPos, 4);
  std::memcpy(&block[19364], &today, 4);
  std::memcpy(&block[40], &badYear, 4);   // the last-play year
  std::memset(&block[55480], 'x', 2000);  // nicknames without their NUL
  SetGameClock(2005, 3, 5);
  kmwemSetSavePlayData(block.data(), (int32_t)block.size());
  kmwemBookAdana("a");  // the ring position is usable
  EXPECT_EQ(kmwemGetDiaryToday(), 0);
  EXPECT_EQ(wemDateNumber(*kmwemGetLastPlayTime()), 20050305);
  int32_t size;
  const uint8_t* record = (const uint8_t*)kmwemGetSavePlayData(&size);
  EXPECT_EQ(ReadI32(record, 50676), 1);
  for (int32_t n = 0; n < 100; n++) EXPECT_EQ(record[55480 + 20 * n + 19], 0) << n;
  kmwemEnterLoadGame();
  kmwemExitLoadGame();  // no walk from a broken date
}

// The save task sets the game-data block before the play record: the game time it holds is the file's
// own until the clock next runs, and a broken last-play date is replaced by today from the clock, not by
// that time (which would start a walk of millions of years).
TEST(wemPlayData, ABrokenLastPlayDateIsReplacedByTodayFromTheClock) {
  StartUpAt(2005, 3, 1);
  std::vector<uint8_t> play = SavePlayData();
  int32_t n = 0;
  const uint8_t* g = static_cast<const uint8_t*>(kmwemGetSaveGameData(&n));
  std::vector<uint8_t> game(g, g + n);
  std::memset(&game[16], 0xFF, 28);  // the stored game time: no date at all
  const int32_t badYear = 0;
  std::memcpy(&play[40], &badYear, 4);
  SetGameClock(2005, 3, 5);
  kmwemSetSaveGameData(game.data(), (int32_t)game.size());
  kmwemSetSavePlayData(play.data(), (int32_t)play.size());
  EXPECT_EQ(wemDateNumber(*kmwemGetLastPlayTime()), 20050305);
  kmwemEnterLoadGame();
  kmwemExitLoadGame();
}

}  // namespace
