/*
 * Checks the text Ziz speaks for a given clock, play history and set of flags. A table of cases is
 * run through one helper, which starts a new game, sets the state and returns the talk; each case
 * then looks for phrases that must or must not occur in it. The same table is run in several time
 * zones, and the talks must be identical. The tests after it hold several talks in one game,
 * because a talk changes what the next one may say. Starting a game comes first in each, before
 * flags or times are set.
 */
#include "game/state/wemZizTalk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

#include "DaysTestUtil.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemDate.h"

namespace {

// Spares the table the last field of the struct, which is zero in each case.
wemDateTime At(int32_t y, int32_t m, int32_t d, int32_t h, int32_t mi, int32_t s) { return {y, m, d, h, mi, s, 0}; }

// One row of the table. Phrases are fragments, searched for anywhere in the talk, so a row says
// nothing about the rest of the text.
struct TalkCase {
  const char* what;
  wemDateTime now;
  // The day's first talk measures the time away from here, not from the previous talk. In
  // "morning" this is one second short of a day while the previous talk is exactly a day old, and
  // no absence is mentioned. Exactly two days still count as about one; a second more gives the
  // next remark.
  wemDateTime lastPlay;
  // Used once Ziz has talked today: the gap from here to now picks the opening words. More than a
  // day gives none.
  wemDateTime previous;  // the previous talk
  // Bit 0 set means that today's first talk is over, so a row with 0 gets the greeting by the
  // hour. 0xffffffff marks the other daily remarks as said too.
  uint32_t daily;        // daily flags before the talk
  std::vector<const char*> said;
  std::vector<const char*> notSaid;
};

// A game on whose island Ziz has introduced himself already; the clock at `now`.
std::string Talk(const TalkCase& c) {
  StartUpAt(2006, 1, 1);
  // Bit 0 records the introduction. Without it the talk would be the introduction alone, and no
  // row would find its phrases.
  kmwemSetTalkLifeFlags(0, 0x1);
  kmwemSetTalkDailyFlags(c.daily);
  kmwemSetTalkWeeklyFlags(0);
  // The clock is set after the start, which happens on 1 January. Flags and times likewise come
  // after it, as a new game brings its own.
  SetGameClock(c.now.year, c.now.month, c.now.day, c.now.hour, c.now.minute, c.now.second);
  kmwemSetLastPlayTime(&c.lastPlay);
  *kmwemGetPreviousPlayTime() = c.previous;
  return kmwemMakeZizTalk();
}

// The talks, each on a fresh game (see Talk).
const TalkCase kCases[] = {
    // first talk of the day: greeting by the hour, then by the time away
    {"night",
     At(2006, 5, 3, 3, 0, 0),
     At(2006, 5, 3, 2, 0, 0),
     At(2006, 5, 2, 1, 0, 0),
     0,
     {"こんな夜中にどうしたの？"},
     {"日ぶり", "ごぶさた"}},
    {"morning",
     At(2006, 5, 3, 7, 0, 0),
     At(2006, 5, 2, 7, 0, 1),
     At(2006, 5, 2, 7, 0, 0),
     0,
     {"あ、おはよう"},
     {"日ぶり"}},
    {"a day away",
     At(2006, 5, 3, 12, 0, 0),
     At(2006, 5, 2, 12, 0, 0),
     At(2006, 5, 2, 12, 0, 0),
     0,
     {"ハロー、", "だいたい１日ぶりだね！"},
     {}},
    {"two days and a second away",
     At(2006, 5, 3, 15, 0, 1),
     At(2006, 5, 1, 15, 0, 0),
     At(2006, 5, 1, 15, 0, 0),
     0,
     {"気持ちのいい午後だね！", "ちょっとごぶさただったね。"},
     {"１日ぶり"}},
    {"a month away",
     At(2006, 6, 10, 19, 0, 0),
     At(2006, 5, 1, 19, 0, 0),
     At(2006, 5, 1, 19, 0, 0),
     0,
     {"晩ご飯はもう食べた？", "蜘蛛の巣だらけ"},
     {}},
    {"late evening",
     At(2006, 5, 3, 22, 0, 0),
     At(2006, 5, 3, 21, 0, 0),
     At(2006, 5, 3, 21, 0, 0),
     0,
     {"すっかり夜もふけたねー。"},
     {}},
    // talked today already: by the hours and minutes since the previous talk
    {"half a minute later",
     At(2006, 5, 3, 10, 0, 30),
     At(2006, 5, 3, 9, 0, 0),
     At(2006, 5, 3, 10, 0, 0),
     0xffffffff,
     {"どうしたの、さっき話したばかりなのに。"},
     {"ハロー", "幸運ランキング"}},
    {"ten minutes later",
     At(2006, 5, 3, 10, 10, 0),
     At(2006, 5, 3, 9, 0, 0),
     At(2006, 5, 3, 10, 0, 0),
     0x1,
     {"あ、また会ったね。"},
     {}},
    {"forty minutes later",
     At(2006, 5, 3, 10, 40, 0),
     At(2006, 5, 3, 9, 0, 0),
     At(2006, 5, 3, 10, 0, 0),
     0x1,
     {"僕、頼られてるんだなあ"},
     {}},
    {"three hours later",
     At(2006, 5, 3, 13, 0, 0),
     At(2006, 5, 3, 9, 0, 0),
     At(2006, 5, 3, 10, 0, 0),
     0x1,
     {"おっと、また僕の話が聞きたいの？"},
     {}},
    {"five hours later",
     At(2006, 5, 3, 15, 0, 0),
     At(2006, 5, 3, 9, 0, 0),
     At(2006, 5, 3, 10, 0, 0),
     0x1,
     {"元気に島を歩き回ってる"},
     {}},
    {"thirteen hours later",
     At(2006, 5, 3, 23, 0, 0),
     At(2006, 5, 3, 9, 0, 0),
     At(2006, 5, 3, 10, 0, 0),
     0x1,
     {"ちょうどいい時に来てくれたね！"},
     {}},
    {"a day and more later",
     At(2006, 5, 4, 11, 0, 0),
     At(2006, 5, 3, 9, 0, 0),
     At(2006, 5, 3, 10, 0, 0),
     0x1,
     {},
     {"ちょうどいい時", "元気に", "おっと", "頼られてる", "また会った", "さっき話した"}},
    // New York's clocks go forward at 2:00 on 2006-04-02: wall-clock differences do not see it
    {"two days across a clock change",
     At(2006, 4, 3, 12, 0, 1),
     At(2006, 4, 1, 12, 0, 0),
     At(2006, 4, 1, 12, 0, 0),
     0,
     {"ちょっとごぶさただったね。"},
     {"１日ぶり"}},
    {"two hours across a clock change",
     At(2006, 4, 2, 3, 40, 0),
     At(2006, 4, 2, 1, 0, 0),
     At(2006, 4, 2, 1, 30, 0),
     0x1,
     {"おっと、また僕の話が聞きたいの？"},
     {"頼られてる"}},
    // ... and back at 2:00 on 2006-10-29
    {"two days across the clock going back",
     At(2006, 10, 29, 12, 0, 0),
     At(2006, 10, 27, 12, 0, 0),
     At(2006, 10, 27, 12, 0, 0),
     0,
     {"だいたい１日ぶりだね！"},
     {"ごぶさた"}},
    // the week ahead: a Monday sees the Wednesday sale after tomorrow; a Tuesday does not see tomorrow's
    {"Monday before a sales Wednesday",
     At(2006, 5, 8, 12, 0, 0),
     At(2006, 5, 8, 11, 0, 0),
     At(2006, 5, 8, 11, 0, 0),
     0,
     {"今週は特売日があるみたい。"},
     {"今日は特売日"}},
    {"Tuesday before a sales Wednesday",
     At(2006, 5, 9, 12, 0, 0),
     At(2006, 5, 9, 11, 0, 0),
     At(2006, 5, 9, 11, 0, 0),
     0,
     {"今日は火曜日！"},
     {"今週は特売日"}},
    {"the sales Wednesday",
     At(2006, 5, 10, 12, 0, 0),
     At(2006, 5, 10, 11, 0, 0),
     At(2006, 5, 10, 11, 0, 0),
     0,
     {"今日は特売日だね！"},
     {"今週は特売日"}},
    {"Saturday tests no day",
     At(2006, 5, 20, 12, 0, 0),
     At(2006, 5, 20, 11, 0, 0),
     At(2006, 5, 20, 11, 0, 0),
     0,
     {},
     {"今週は", "今週のうちに"}},
    {"Sunday tests no day",
     At(2006, 5, 21, 12, 0, 0),
     At(2006, 5, 21, 11, 0, 0),
     At(2006, 5, 21, 11, 0, 0),
     0,
     {"幸運ランキング"},
     {"今週は", "今週のうちに"}},
    {"daily remarks said already",
     At(2006, 5, 10, 12, 0, 0),
     At(2006, 5, 10, 11, 0, 0),
     At(2006, 5, 10, 9, 0, 0),
     0xffffffff,
     {},
     {"今日は特売日", "幸運ランキング", "今日は、"}},
};

std::vector<std::string> TalksIn(const char* zone) {
  // The zone belongs to the whole process, and tzset makes the C library take up the new value.
  // The zone stays set on return, so a caller that cares must put the old one back.
  setenv("TZ", zone, 1);
  tzset();
  std::vector<std::string> talks;
  // Keeps the order of the table, so talks[i] belongs to kCases[i].
  for (const TalkCase& c : kCases) talks.push_back(Talk(c));
  return talks;
}

TEST(wemZizTalk, RemarksForDatesFlagsAndTimes) {
  const std::vector<std::string> talks = TalksIn("UTC");
  for (size_t i = 0; i < std::size(kCases); i++) {
    const TalkCase& c = kCases[i];
    for (const char* s : c.said) EXPECT_NE(talks[i].find(Sjis(s)), std::string::npos) << c.what << ": " << s;
    // The source text is UTF-8 and the talk is not, so phrases go through Sjis before the search.
    for (const char* s : c.notSaid) EXPECT_EQ(talks[i].find(Sjis(s)), std::string::npos) << c.what << ": " << s;
  }
}

TEST(wemZizTalk, TheSameInEveryTimeZone) {
  const char* const saved = std::getenv("TZ");
  // A copy is taken because the pointer from getenv may no longer hold the old value once setenv
  // has changed the variable.
  const std::string before = saved ? saved : "";
  const std::vector<std::string> utc = TalksIn("UTC");
  // New York has the clock changes that some rows straddle, and Lord Howe shifts by half an hour
  // instead of a full one. Any difference computed through local time would show up as a different
  // talk.
  for (const char* zone : {"Asia/Tokyo", "America/New_York", "Europe/London", "Australia/Lord_Howe"})
    EXPECT_EQ(TalksIn(zone), utc) << zone;
  // Decided by the pointer and not by the copy: an unset TZ and an empty one both leave the copy
  // empty, but they are different settings.
  if (saved)
    setenv("TZ", before.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST(wemZizTalk, FirstTalkIsTheIntroductionAlone) {
  StartUpAt(2006, 5, 3, 10);
  // The introduction replaces the greeting and has no closing words. It still counts as a talk:
  // twenty seconds later Ziz says they have only just spoken, and the usual closing returns.
  const std::string first = kmwemMakeZizTalk();
  EXPECT_NE(first.find(Sjis("僕はジズ。")), std::string::npos);
  EXPECT_EQ(first.find(Sjis("ハロー")), std::string::npos);
  EXPECT_EQ(first.find("<PN>"), std::string::npos);  // tags expanded
  EXPECT_STREQ(kmwemGetZizEndString(), "");
  SetGameClock(2006, 5, 3, 10, 0, 20);
  const std::string second = kmwemMakeZizTalk();
  EXPECT_NE(second.find(Sjis("どうしたの、さっき話したばかりなのに。")), std::string::npos);
  EXPECT_EQ(std::string(kmwemGetZizEndString()), Sjis("じゃ、今日も楽しく過ごしてね！"));
}

TEST(wemZizTalk, NothingToTellClosesSo) {
  StartUpAt(2006, 5, 20, 10);  // a Saturday
  // Silences the remarks one kind at a time. The three words of life flags cover what is said once
  // ever, and the daily flags cover what is said once a day.
  kmwemSetTalkLifeFlags(0, 0xffffffff);
  kmwemSetTalkLifeFlags(1, 0xffffffff);
  kmwemSetTalkLifeFlags(2, 0xffffffff);
  kmwemSetTalkDailyFlags(0xffffffff);
  *kmwemGetPreviousPlayTime() = At(2006, 5, 20, 10, 0, 0);
  // The new date is a Sunday, when the week ahead is not mentioned, and a gap of more than a day
  // has no opening words.
  SetGameClock(2006, 5, 21, 11, 0, 0);  // 25 hours later: no greeting
  // Money, nickname and certificate are compared with the values remembered from the previous
  // talk. Making them equal leaves no change to remark on.
  kmwemSetTalkMoney(kmwemGetPlayerMoney());
  std::strcpy(kmwemGetTalkAdana(), kmwemGetPlayerAdana());
  kmwemSetTalkCert(kmwemGetLastCert());
  const std::string talk = kmwemMakeZizTalk();
  EXPECT_EQ(talk, "") << talk;
  EXPECT_EQ(std::string(kmwemGetZizEndString()),
            Sjis("と思ったけど・・・特になにもないなぁ<n>とりあえず、今日も楽しく過ごしてね！"));
}

TEST(wemZizTalk, MoneyRemarks) {
  StartUpAt(2006, 5, 3, 10);
  kmwemSetTalkLifeFlags(0, 0x1);
  // Each talk below remembers the money it saw, and the next compares with that. The steps are
  // 99999999, 40000000, 80000000 and 50, so the remarks run poorer, richer, poorer.
  kmwemSetPlayerMoney(99999999);
  const std::string rich = Sjis("「超富豪」");
  const std::string richer = Sjis("お金持ちになってない？");
  const std::string poorer = Sjis("だいぶ減っちゃってる");
  std::string talk = kmwemMakeZizTalk();
  EXPECT_NE(talk.find(rich), std::string::npos);
  EXPECT_EQ(talk.find(richer), std::string::npos);  // no money at a previous talk
  talk = kmwemMakeZizTalk();
  EXPECT_EQ(talk.find(rich), std::string::npos);  // once a day
  kmwemSetPlayerMoney(40000000);
  talk = kmwemMakeZizTalk();
  EXPECT_NE(talk.find(poorer), std::string::npos);
  kmwemSetPlayerMoney(80000000);
  talk = kmwemMakeZizTalk();
  EXPECT_NE(talk.find(richer), std::string::npos);
  // The remembered amount is the one at the latest talk, not the highest so far.
  EXPECT_EQ(kmwemGetTalkMoney(), 80000000);
  // a new day: the class of wealth again
  kmwemSetTalkDailyFlags(0);
  kmwemSetPlayerMoney(50);
  talk = kmwemMakeZizTalk();
  EXPECT_NE(talk.find(Sjis("「極貧」")), std::string::npos);
  EXPECT_NE(talk.find(poorer), std::string::npos);
}

TEST(wemZizTalk, ProgressRemarksOnceEver) {
  StartUpAt(2006, 5, 3, 10);
  kmwemSetTalkLifeFlags(0, 0x1);
  // The remark about 100 starts comes at 120 as well, so passing the mark is enough and the count
  // need not be met exactly.
  kmwemSetPlayCounter(WEM_PLAY_COUNT_TOTAL, 120);
  kmwemSetLastCert(3);
  std::string talk = kmwemMakeZizTalk();
  EXPECT_NE(talk.find(Sjis("ちょうど１００回起動しました！")), std::string::npos);
  EXPECT_NE(talk.find(Sjis("に<n>合格したんだってね。")), std::string::npos);
  // The tag stands for the certificate's name and must have been replaced in the finished text.
  EXPECT_EQ(talk.find("<ZIZ_LAST_CERT>"), std::string::npos);
  // With the daily flags cleared, nothing kept per day can hold the two remarks back, so their
  // absence shows that they are remembered beyond the day.
  kmwemSetTalkDailyFlags(0);
  talk = kmwemMakeZizTalk();
  EXPECT_EQ(talk.find(Sjis("起動しました")), std::string::npos);
  EXPECT_EQ(talk.find(Sjis("合格したんだってね")), std::string::npos);
}

TEST(wemZizTalk, FiftiethTalkBooksItsDiaryEvent) {
  StartUpAt(2006, 5, 3, 10);
  kmwemSetTalkLifeFlags(0, 0x1);
  // The talk itself raises the counter, so 49 beforehand makes this the fiftieth.
  kmwemSetPlayCounter(WEM_PLAY_COUNT_ZIZ, 49);
  // The event is booked under the current diary day, so that day is set from the game clock and
  // emptied first. A 50 found afterwards can only come from the talk.
  kmwemSetDiaryToday(kmWemDiaryCount(kmwemGetGameTime()));
  kmwemClearDiaryToday(true);
  kmwemMakeZizTalk();
  EXPECT_EQ(kmwemGetPlayCounter(WEM_PLAY_COUNT_ZIZ), 50);
  // today's event slots, read from the block (a "room" start's getter accounts no play time)
  int32_t size;
  kmLaunchRoom = 1;
  const uint8_t* block = (const uint8_t*)kmwemGetSavePlayData(&size);
  // A global, put back so that later tests do not run as a "room" start.
  kmLaunchRoom = 0;
  bool booked = false;
  // Each slot is an array of 4800 bytes, one 32-bit number per diary day. Slot 1 begins at 4904 +
  // 4800 = 9704, so day 10 would be read at 9744. Either slot may hold the event.
  for (int32_t slot = 1; slot < 3; slot++)
    booked |= ReadI32(block, 4904 + slot * 4800 + 4 * kmwemGetDiaryToday()) == 50;
  EXPECT_TRUE(booked);
}

}  // namespace
