// The play record: diary, counters, milestones and the play-data save block (see wemPlayData.h).
// Compiled with Shift-JIS literals.
#include "game/state/wemPlayData.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/state/qujCrossword.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraFortuneData.h"
#include "game/state/wemDayRules.h"
#include "game/state/wemGame.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"

namespace {

// Keeps the whole play history in one global record, wemPlay, which is also the save block byte
// for byte. The counters and "clear" functions raise totals, store the day's figures in per-day
// columns and book an event code for today; the columns form a ring indexed by days since
// startDay. The day walk, run at start or when the date changes during play, picks today's index
// and closes the days since lastPlay with a visit code. Reading a day goes the other way: its
// codes become texts, and the tags in them are filled from that day's columns. Today's index must
// therefore be set before events are booked.
struct wemPlayDataRecord {
  uint32_t playFlag[3];
  int32_t crossMapID;      // the crossword of the week
  uint32_t totalPlayTime;  // seconds
  uint32_t talkDailyFlags;
  uint32_t talkWeeklyFlags;
  uint32_t talkFlags[3];  // remarks said once ever
  wemDateTime lastPlay;   // the last save or day change
  int32_t totalPlay;      // program runs accounted
  int32_t talkMoney;      // money at the last talk
  int32_t talkCert;       // certification the talk last reported
  int32_t lastCert;       // the last certification passed
  char talkAdana[WEM_ADANA_SIZE];
  int32_t dayDate[WEM_DIARY_DAYS];  // yyyymmdd of each day written
  // Row 0 holds the visit code (1-13) written when a day is closed, rows 1 and 2 hold up to two
  // events of the day; 0 means empty.
  int32_t dayEvent[3][WEM_DIARY_DAYS];
  // Bit k is set once kPlayTimeMilestone[k] has been dealt with, so a play-time event is not
  // booked again on later days.
  uint32_t playTimeMilestones;
  wemDateTime startDay;  // the first day of play
  int32_t reserved0[7];
  // Ring index the event and counter functions write to. It is negative when kmWemDiaryCount finds
  // no index for today, so readers go through today() before using it as a subscript.
  int32_t todayIndex;
  // Played days closed in a row. Today is not in it, as a day is added only when the walk closes
  // it.
  int32_t continuousDays;
  // Days without play counted since the last played day was closed; it still holds the gap before
  // a day while that day is being closed.
  int32_t intervalDays;
  int32_t entriesToday;
  int32_t hairStyleCount;
  int32_t talkCount;
  int32_t gambleWin;
  int32_t winStreak;
  int32_t bestWinStreak;
  int32_t gambleLose;
  int32_t loseStreak;
  int32_t bestLoseStreak;
  int32_t quizCount;
  int32_t searchPathRank;
  int32_t jigsawCount;
  int32_t crossCount;
  int32_t starPanelCount;
  int32_t certCount;
  uint8_t dayWinStreak[WEM_DIARY_DAYS];
  uint8_t daySearchPath[WEM_DIARY_DAYS];
  uint8_t dayLoseStreak[WEM_DIARY_DAYS];
  uint8_t dayJigsaw[WEM_DIARY_DAYS];
  uint8_t dayCrossId[WEM_DIARY_DAYS];
  uint8_t dayCrossCount[WEM_DIARY_DAYS];
  uint8_t dayStarPanelId[WEM_DIARY_DAYS];  // 255 none
  uint8_t dayStarPanelCount[WEM_DIARY_DAYS];
  uint8_t dayCertId[WEM_DIARY_DAYS];
  uint8_t dayCertCount[WEM_DIARY_DAYS];
  int32_t caveCount;
  int32_t rockCount;
  int32_t fishCount;
  int32_t angelCount;
  int32_t dayAngelCount[WEM_DIARY_DAYS];
  int32_t dayAngelId[WEM_DIARY_DAYS];  // -1 none
  int32_t zizTalkCount;
  int32_t incomeRecord;
  int32_t spendingRecord;
  int32_t reserved1[2];
  int32_t faintCount;
  int32_t dayIncome[WEM_DIARY_DAYS];
  int32_t daySpending[WEM_DIARY_DAYS];
  // Entry written last. After a clear it is 0 and kmwemBookAdana advances before writing, so the
  // first nickname lands in entry 1 and 0 can stand for none in dayAdana.
  int32_t adanaPos;                  // 0-99
  int32_t dayAdana[WEM_DIARY_DAYS];  // ring position of the day's nickname, 0 none
  char adanaRing[WEM_ADANA_RING][WEM_ADANA_SIZE];
};
// The record is saved and loaded by plain memory copy, so its layout is the file format. A changed
// field type, order or array size would make existing saves unreadable or shift their values.
static_assert(sizeof(wemPlayDataRecord) == 57480, "the play-data block is 57480 bytes");
// The total size alone would not notice two fields of equal size trading places; these offsets pin
// the start of the main groups. The gaps also show the ring lengths: 4800 bytes of dayDate are
// 1200 days.
static_assert(
    offsetof(wemPlayDataRecord, lastPlay) == 40 && offsetof(wemPlayDataRecord, talkAdana) == 84 &&
        offsetof(wemPlayDataRecord, dayDate) == 104 && offsetof(wemPlayDataRecord, dayEvent) == 4904 &&
        offsetof(wemPlayDataRecord, playTimeMilestones) == 19304 && offsetof(wemPlayDataRecord, startDay) == 19308 &&
        offsetof(wemPlayDataRecord, todayIndex) == 19364 && offsetof(wemPlayDataRecord, hairStyleCount) == 19380 &&
        offsetof(wemPlayDataRecord, gambleWin) == 19388 && offsetof(wemPlayDataRecord, quizCount) == 19412 &&
        offsetof(wemPlayDataRecord, dayWinStreak) == 19436 && offsetof(wemPlayDataRecord, dayStarPanelId) == 26636 &&
        offsetof(wemPlayDataRecord, caveCount) == 31436 && offsetof(wemPlayDataRecord, dayAngelCount) == 31452 &&
        offsetof(wemPlayDataRecord, dayAngelId) == 36252 && offsetof(wemPlayDataRecord, zizTalkCount) == 41052 &&
        offsetof(wemPlayDataRecord, faintCount) == 41072 && offsetof(wemPlayDataRecord, dayIncome) == 41076 &&
        offsetof(wemPlayDataRecord, daySpending) == 45876 && offsetof(wemPlayDataRecord, adanaPos) == 50676 &&
        offsetof(wemPlayDataRecord, dayAdana) == 50680 && offsetof(wemPlayDataRecord, adanaRing) == 55480,
    "play-data field offsets");

wemPlayDataRecord wemPlay;
char wemDiaryText[WEM_TEXT_BUFFER_SIZE];
int32_t wemTagDay;  // the day whose values the tags take: that of the last diary text built

constexpr int32_t kMoneyCap = 99999999;
constexpr int32_t kNoStarPanel = 255;

// The diary texts: the separator, then one text per code 1-121.
const char* const kDiaryText[WEM_DIARY_CODE_MAX + 1] = {
    "<n>",
    // 1-13: the visit pattern
    "<PN><n>今日は姿を見せず。",
    "最近よく見かける。<n>元気そうだ。",
    "<PN><n>このところ毎日<n>島に来ている。<n>すっかり島の顔だ。",
    "<PN><n>もう半月も毎日<n>島に通っている。<n>よほど島が好きらしい。",
    "<PN><n>ひと月休まず<n>島にやってきた。<n>もはや島の住人だ。",
    "<PN><n>数日ぶりに<n>姿を見せた。",
    "<PN><n>一週間以上ぶりに<n>島に戻ってきた。",
    "<PN><n>半月以上ぶりの帰還。<n>みんな心配していた。",
    "<PN><n>ひと月以上ぶりに現れた。<n>島のみんなは大喜びだ。",
    "<PN><n>今日は何度も<n>島にやってきた。",
    "<PN><n>今日は一日中<n>島を出たり入ったり。",
    "<PN><n>今日は数えきれないほど<n>島に来た。",
    "<PN><n>今日の来島は３０回以上。<n>もう住んだらどうだろう。",
    // 14-20: play time
    "<PN><n>島での滞在時間が<n>１０時間を超えた。",
    "<PN><n>島での滞在時間が<n>２０時間を超えた。",
    "<PN><n>島での滞在時間が<n>３０時間を超えた。",
    "<PN><n>島での滞在時間が<n>５０時間を超えた。",
    "<PN><n>島での滞在時間が<n>７５時間を超えた。",
    "<PN><n>島での滞在時間が<n>１００時間を超えた。<n>立派な島の名物だ。",
    "<PN><n>島での滞在時間が<n>２００時間を超えた。<n>島の歴史に名を残した。",
    // 21-26: level
    "<PN><n>レベル５に到達。<n>少したくましくなった。",
    "<PN><n>レベル１０に到達。<n>ずいぶん頼もしくなった。",
    "<PN><n>レベル２０に到達。<n>島でも一目置かれている。",
    "<PN><n>レベル３０に到達。<n>その強さは島中の評判だ。",
    "<PN><n>レベル４０に到達。<n>もはや敵なしだ。",
    "<PN><n>ついにレベル５０に到達。<n>伝説の始まりだ。",
    // 27-33: faints
    "<PN><n>今日で１０回目の<n>ばったり。<n>無理は禁物だ。",
    "<PN><n>今日で２０回目の<n>ばったり。<n>体は大切に。",
    "<PN><n>今日で３０回目の<n>ばったり。<n>少し休んだほうがいい。",
    "<PN><n>今日で５０回目の<n>ばったり。<n>懲りない人だ。",
    "<PN><n>今日で７５回目の<n>ばったり。<n>倒れ慣れてきた。",
    "<PN><n>今日で１００回目の<n>ばったり。<n>ある意味すごい。",
    "<PN><n>今日で２００回目の<n>ばったり。<n>島の医者も呆れている。",
    // 34, 35: money records
    "<PN>、今日は<n>凄まじい出費。<n>なんと、<DAYPAY>ｚを<n>使い果たす。新記録！",
    "<PN>、今日は<n>大もうけ。<n>なんと、<DAYINCOME>ｚを<n>手に入れる。新記録！",
    // 36-42: soul orbs
    "<PN><n>集めたソウル玉が<n>１０個になった。",
    "<PN><n>集めたソウル玉が<n>５０個になった。",
    "<PN><n>集めたソウル玉が<n>１００個になった。",
    "<PN><n>集めたソウル玉が<n>２００個になった。",
    "<PN><n>集めたソウル玉が<n>３００個になった。",
    "<PN><n>集めたソウル玉が<n>５００個になった。",
    "<PN><n>集めたソウル玉が<n>１０００個になった。<n>魂のコレクターだ。",
    // 43-49: steps
    "<PN><n>島を歩いた歩数が<n>１０００歩を超えた。",
    "<PN><n>島を歩いた歩数が<n>２０００歩を超えた。",
    "<PN><n>島を歩いた歩数が<n>３０００歩を超えた。",
    "<PN><n>島を歩いた歩数が<n>５０００歩を超えた。",
    "<PN><n>島を歩いた歩数が<n>１００００歩を超えた。",
    "<PN><n>島を歩いた歩数が<n>５００００歩を超えた。",
    "<PN><n>島を歩いた歩数が<n>１０００００歩を超えた。<n>島の隅々まで知っている。",
    // 50-56: talks with the chronicler
    "<PN><n>ジズとのおしゃべりが<n>５０回目になった。",
    "<PN><n>ジズとのおしゃべりが<n>１００回目になった。",
    "<PN><n>ジズとのおしゃべりが<n>２００回目になった。",
    "<PN><n>ジズとのおしゃべりが<n>５００回目になった。",
    "<PN><n>ジズとのおしゃべりが<n>１０００回目になった。",
    "<PN><n>ジズとのおしゃべりが<n>５０００回目になった。",
    "<PN><n>ジズとのおしゃべりが<n>１００００回目になった。<n>ジズの一番の友達だ。",
    // 57-63: talks with the islanders
    "<PN><n>島のひとたちとの会話が<n>５０回目になった。",
    "<PN><n>島のひとたちとの会話が<n>１００回目になった。",
    "<PN><n>島のひとたちとの会話が<n>２００回目になった。",
    "<PN><n>島のひとたちとの会話が<n>５００回目になった。",
    "<PN><n>島のひとたちとの会話が<n>１０００回目になった。",
    "<PN><n>島のひとたちとの会話が<n>５０００回目になった。",
    "<PN><n>島のひとたちとの会話が<n>１００００回目になった。<n>島一番の話し上手だ。",
    // 64-70: the maze cave
    "<PN><n>迷いの洞窟を<n>１０回抜けた。",
    "<PN><n>迷いの洞窟を<n>２０回抜けた。",
    "<PN><n>迷いの洞窟を<n>５０回抜けた。",
    "<PN><n>迷いの洞窟を<n>１００回抜けた。",
    "<PN><n>迷いの洞窟を<n>２００回抜けた。",
    "<PN><n>迷いの洞窟を<n>３００回抜けた。",
    "<PN><n>迷いの洞窟を<n>５００回抜けた。<n>洞窟の主と呼ばれている。",
    // 71-77: hair styles
    "<PN><n>髪型を変えるのも<n>５回目。おしゃれだ。",
    "<PN><n>髪型を変えるのも<n>１０回目。",
    "<PN><n>髪型を変えるのも<n>２０回目。",
    "<PN><n>髪型を変えるのも<n>３０回目。",
    "<PN><n>髪型を変えるのも<n>５０回目。",
    "<PN><n>髪型を変えるのも<n>１００回目。",
    "<PN><n>髪型を変えるのも<n>２００回目。<n>美容院の常連だ。",
    // 78-84: rocks
    "<PN><n>割った岩が<n>１０個になった。",
    "<PN><n>割った岩が<n>５０個になった。",
    "<PN><n>割った岩が<n>１００個になった。",
    "<PN><n>割った岩が<n>２００個になった。",
    "<PN><n>割った岩が<n>３００個になった。",
    "<PN><n>割った岩が<n>５００個になった。",
    "<PN><n>割った岩が<n>１０００個になった。<n>岩も恐れをなしている。",
    // 85-91: gambling wins
    "<PN><n>ギャンブルの勝ちが<n>１０回になった。",
    "<PN><n>ギャンブルの勝ちが<n>５０回になった。",
    "<PN><n>ギャンブルの勝ちが<n>１００回になった。",
    "<PN><n>ギャンブルの勝ちが<n>２００回になった。",
    "<PN><n>ギャンブルの勝ちが<n>３００回になった。",
    "<PN><n>ギャンブルの勝ちが<n>５００回になった。",
    "<PN><n>ギャンブルの勝ちが<n>１０００回になった。<n>勝負師の貫禄だ。",
    // 92: win streak
    "<PN><n>今日でギャンブル<CWIN>連勝！",
    // 93-99: gambling losses
    "<PN><n>ギャンブルの負けが<n>１０回になった。",
    "<PN><n>ギャンブルの負けが<n>５０回になった。",
    "<PN><n>ギャンブルの負けが<n>１００回になった。",
    "<PN><n>ギャンブルの負けが<n>２００回になった。",
    "<PN><n>ギャンブルの負けが<n>３００回になった。",
    "<PN><n>ギャンブルの負けが<n>５００回になった。",
    "<PN><n>ギャンブルの負けが<n>１０００回になった。<n>それでもやめられない。",
    // 100: loss streak
    "<PN><n>今日でギャンブル<CLOSE>連敗…。",
    // 101-107: fishing
    "<PN><n>釣り上げた魚が<n>１０匹になった。",
    "<PN><n>釣り上げた魚が<n>５０匹になった。",
    "<PN><n>釣り上げた魚が<n>１００匹になった。",
    "<PN><n>釣り上げた魚が<n>２００匹になった。",
    "<PN><n>釣り上げた魚が<n>３００匹になった。",
    "<PN><n>釣り上げた魚が<n>５００匹になった。",
    "<PN><n>釣り上げた魚が<n>１０００匹になった。<n>名人の腕前だ。",
    // 108-113: features
    "<PN><n>ジグソーパズルを完成。<n><ACC_JIGSAW>個目の完成だ。<n>根気強いところを見せた。",
    "<PN><n><LAST_CROSS><n>をクリア。<n><ACC_CROSS>個目のクリアだ。<n>頭がいいところを見せた。",
    "<PN><n><LAST_STARPANEL>の星座パネルを<n>完成させた。<n><ACC_STARPANEL>枚目の完成だ。",
    "<PN><n><ACC_ADANA>個目のあだ名<n>をつけられる。<n>今日から、<n><DIARY_UN>として<n>みんなに親しまれるだろう。",
    "<PN><n><LAST_CERT>に合格。<n><ACC_CERT>個目の資格だ。<n>努力が実を結んだ。",
    "<PN><n>探し道の課題をクリア。<n><LAST_DAN>に昇格した。",
    // 114-120: quizzes
    "<PN><n>クイズの合格が<n>１０回になった。",
    "<PN><n>クイズの合格が<n>５０回になった。",
    "<PN><n>クイズの合格が<n>１００回になった。",
    "<PN><n>クイズの合格が<n>２００回になった。",
    "<PN><n>クイズの合格が<n>３００回になった。",
    "<PN><n>クイズの合格が<n>４００回になった。",
    "<PN><n>クイズの合格が<n>５００回になった。<n>島一番の物知りだ。",
    // 121: an angel
    "<PN><n><LAST_ANGEL>をゲット。<n><ACC_ANGEL>個目の天使だ。<n>今度は仲良くやってほしい。",
};

// The star panels' names, panels 0-24.
const char* const kStarPanelName[25] = {
    "牡羊座",     "牡牛座",   "双子座",     "蟹座",     "獅子座",       "乙女座",         "天秤座",
    "蠍座",       "射手座",   "山羊座",     "水瓶座",   "魚座",         "こと座",         "わし座",
    "オリオン座", "こぐま座", "おおぐま座", "南十字星", "カシオペア座", "アンドロメダ座", "ペガサス座",
    "こいぬ座",   "一角獣座", "うさぎ座",   "白鳥座",
};

// The search-path ranks 1-25.
const char* const kSearchPathRank[25] = {
    "探し道九級", "探し道八級",   "探し道七級", "探し道六級",           "探し道五級", "探し道四級", "探し道三級",
    "探し道二級", "探し道一級",   "探し道初段", "探し道二段",           "探し道三段", "探し道四段", "探し道師範",
    "探し道五段", "探し道六段",   "探し道七段", "探し道八段",           "探し道九段", "探し道十段", "探し道将軍",
    "探し道名人", "探し道の英雄", "探し道皇帝", "ゴッド・オブ・探し道",
};

// Milestones: the counts at which a counter sets the first, second ... event of its kind.
constexpr int32_t kCountTen[7] = {10, 50, 100, 200, 300, 500, 1000};
// The tables below are paired with a first code at the call: entry i belongs to code firstCode +
// i, so the order here must follow the order of the texts in kDiaryText.
constexpr int32_t kCountTalk[7] = {50, 100, 200, 500, 1000, 5000, 10000};
constexpr int32_t kCountFaint[7] = {10, 20, 30, 50, 75, 100, 200};
constexpr int32_t kCountCave[7] = {10, 20, 50, 100, 200, 300, 500};
constexpr int32_t kCountHair[7] = {5, 10, 20, 30, 50, 100, 200};
constexpr int32_t kCountQuiz[7] = {10, 50, 100, 200, 300, 400, 500};
// Play-time milestones in seconds: 10, 20, 30, 50, 75, 100, 200 hours.
constexpr uint32_t kPlayTimeMilestone[7] = {36000, 72000, 108000, 180000, 270000, 360000, 720000};

bool isDay(int32_t i) { return i >= 0 && i < WEM_DIARY_DAYS; }

// Today's diary index, or -1 when it lies outside the ring.
int32_t today() { return isDay(wemPlay.todayIndex) ? wemPlay.todayIndex : -1; }

// Events of one kind replace each other on the same day: the kinds by their first code.
int32_t eventKind(int32_t code) {
  // Each entry opens a range that ends before the next one. Code 87 lies in 85 to 91 and yields
  // kind 12. The closing 122 is only the upper end of the range for 121, not a kind of its own.
  static const int32_t kFirst[] = {14, 21, 27,  34,  35,  36,  43,  50,  57,  64,  71,  78,  85,
                                   92, 93, 100, 101, 108, 109, 110, 111, 112, 113, 114, 121, 122};
  // Stops one short of the end because each step also reads entry k + 1.
  for (size_t k = 0; k + 1 < sizeof kFirst / sizeof kFirst[0]; k++)
    if (code >= kFirst[k] && code < kFirst[k + 1]) return (int32_t)k;
  // The visit codes 1-13 lie below the first range, so they have no kind and replace nothing.
  return -1;
}

// Sets the milestone event of a count: firstCode + i when the count is the i-th milestone.
void milestoneEvent(const int32_t (&counts)[7], int32_t firstCode, int32_t count) {
  // The test is for equality, so a milestone is booked only when the count lands on it: with
  // kCountTen and first code 85, a count of 100 books code 87, while 101 books nothing.
  for (int32_t i = 0; i < 7; i++)
    if (count == counts[i]) kmwemSetEventDiaryFlag(firstCode + i);
}

// Resets a ring entry before it is used for a new day, since an earlier day 1200 days back may
// have left values in it. With date false the stored date stays; with date true it is zeroed too,
// so kmwemGetDiaryText no longer finds the entry.
void clearDay(int32_t i, bool date) {
  if (!isDay(i)) return;
  for (int32_t s = 0; s < 3; s++) wemPlay.dayEvent[s][i] = 0;
  wemPlay.dayIncome[i] = 0;
  wemPlay.daySpending[i] = 0;
  wemPlay.dayAdana[i] = 0;
  wemPlay.dayAngelCount[i] = 0;
  wemPlay.dayWinStreak[i] = 0;
  wemPlay.daySearchPath[i] = 0;
  wemPlay.dayLoseStreak[i] = 0;
  wemPlay.dayJigsaw[i] = 0;
  wemPlay.dayCrossId[i] = 0;
  wemPlay.dayCrossCount[i] = 0;
  // Panel 0 is a real panel, so "none" needs a value outside 0-24.
  wemPlay.dayStarPanelId[i] = kNoStarPanel;
  wemPlay.dayStarPanelCount[i] = 0;
  wemPlay.dayCertId[i] = 0;
  wemPlay.dayCertCount[i] = 0;
  if (date) wemPlay.dayDate[i] = 0;
}

// Adds n to today's total and compares that total, not n, with the record. With 500 booked, a
// record of 700 and n = 300, the total and the record become 800 and the result is 1. Equalling
// the record gives 0. No diary event is set here; the return value is the only sign of a new
// record.
int32_t bookMoney(int32_t* day, int32_t* record, int32_t n) {
  const int32_t i = today();
  if (i < 0) return 0;
  // Summed in 64 bits so that a large n cannot overflow before the cap is applied.
  const int64_t sum = (int64_t)day[i] + n;
  day[i] = sum > kMoneyCap ? kMoneyCap : (int32_t)sum;
  if (day[i] > *record) {
    *record = day[i];
    return 1;
  }
  return 0;
}

// Appends at most the room left (keeping a NUL), never splitting a two-byte Shift-JIS character.
size_t appendText(char* out, size_t used, size_t size, const char* text, size_t maxLen) {
  // strnlen bounds the read, so text needs no terminator within maxLen bytes. The caller must pass
  // used below size, because the terminator is written at out[used] even when nothing fits.
  const size_t len = strnlen(text, maxLen);
  size_t i = 0;
  while (i < len) {
    const unsigned char c = (unsigned char)text[i];
    // These two ranges are the lead bytes of Shift-JIS two-byte characters; half-width katakana,
    // 0xa1 to 0xdf, lie between them and are single bytes.
    const bool lead = (c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc);
    const size_t n = lead && i + 1 < len ? 2 : 1;
    // One byte is kept for the terminator: with size 10 and used 8, a single byte still fits but a
    // two-byte character ends the copy.
    if (used + n >= size) break;
    std::memcpy(out + used, text + i, n);
    used += n;
    i += n;
  }
  out[used] = 0;
  return used;
}

// The tags a text may hold, and the values they stand for.
enum wemTag {
  // The values index kTagName, so both lists must keep the same order; TAG_COUNT has to stay last,
  // as it sizes that array and ends the search in kmwemExpandDiaryTags.
  TAG_PN,
  TAG_UN,
  TAG_HORO,
  TAG_RANK_HORO,
  TAG_ACC_ADANA,
  TAG_DIARY_UN,
  TAG_DAYPAY,
  TAG_DAYINCOME,
  TAG_CWIN,
  TAG_CLOSE,
  TAG_ACC_JIGSAW,
  TAG_ACC_CROSS,
  TAG_LAST_CROSS,
  TAG_ACC_STARPANEL,
  TAG_LAST_STARPANEL,
  TAG_ACC_CERT,
  TAG_ACC_DAN,
  TAG_LAST_CERT,
  TAG_ZIZ_LAST_CERT,
  TAG_LAST_DAN,
  TAG_ACC_ANGEL,
  TAG_LAST_ANGEL,
  TAG_COUNT,
};
const char* const kTagName[TAG_COUNT] = {
    "<PN>",         "<UN>",         "<HORO>",       "<RANK_HORO>",     "<ACC_ADANA>",
    "<DIARY_UN>",   "<DAYPAY>",     "<DAYINCOME>",  "<CWIN>",          "<CLOSE>",
    "<ACC_JIGSAW>", "<ACC_CROSS>",  "<LAST_CROSS>", "<ACC_STARPANEL>", "<LAST_STARPANEL>",
    "<ACC_CERT>",   "<ACC_DAN>",    "<LAST_CERT>",  "<ZIZ_LAST_CERT>", "<LAST_DAN>",
    "<ACC_ANGEL>",  "<LAST_ANGEL>",
};

// Buffers for a value are one byte larger than this, for the terminator.
constexpr size_t kValueMax = 256;  // the longest value a tag puts in
constexpr int32_t kCrossDataSize = 9816;
constexpr int32_t kCrossTitleAt = 4;
constexpr int32_t kCrossTitleSize = 50;

const char* textOrEmpty(const char* text) { return text ? text : ""; }

// Writes the value of a tag for the day d (-1: none) into value.
void tagValue(int32_t tag, int32_t d, char* value, size_t size) {
  // Without a valid day the per-day numbers become 0 and most per-day names become empty, so a
  // text can still be expanded.
  const bool day = isDay(d);
  int32_t number = 0;
  const char* text = nullptr;
  switch (tag) {
    case TAG_PN: text = kmwemGetPlayerNickName(); break;
    case TAG_UN: text = kmwemGetPlayerAdana(); break;
    case TAG_HORO: text = kmwemGetHoroscopeName(kmwemGetPlayerHoroscope()); break;
    case TAG_RANK_HORO: number = kmvoraGetSignRank(kmwemGetPlayerHoroscope()); break;
    // The ring position doubles as the running number of the nickname: the fifth one booked after
    // a clear sits in entry 5 and is shown as 5.
    case TAG_ACC_ADANA: number = day ? wemPlay.dayAdana[d] : 0; break;
    case TAG_DIARY_UN: {
      const int32_t pos = day ? wemPlay.dayAdana[d] : -1;
      text = pos >= 0 && pos < WEM_ADANA_RING ? wemPlay.adanaRing[pos] : "";
      break;
    }
    case TAG_DAYPAY: number = day ? wemPlay.daySpending[d] : 0; break;
    case TAG_DAYINCOME: number = day ? wemPlay.dayIncome[d] : 0; break;
    case TAG_CWIN: number = day ? wemPlay.dayWinStreak[d] : 0; break;
    case TAG_CLOSE: number = day ? wemPlay.dayLoseStreak[d] : 0; break;
    case TAG_ACC_JIGSAW: number = day ? wemPlay.dayJigsaw[d] : 0; break;
    case TAG_ACC_CROSS: number = day ? wemPlay.dayCrossCount[d] : 0; break;
    case TAG_LAST_CROSS: {
      // The title of the day's crossword, from its puzzle file.
      alignas(4) static unsigned char cross[kCrossDataSize];
      // The buffer is static and keeps the previous puzzle, so it is zeroed first; if the read
      // fills nothing, the title comes out empty instead of being an old one.
      std::memset(cross, 0, sizeof cross);
      kmqujReadCrossData((qujCrossData*)cross, day ? wemPlay.dayCrossId[d] : 0);
      value[0] = 0;
      // At most 49 of the 50 title bytes are taken, so a title without a terminator does not run
      // on into the data behind it.
      appendText(value, 0, size, (const char*)cross + kCrossTitleAt, kCrossTitleSize - 1);
      return;
    }
    case TAG_ACC_STARPANEL: number = day ? wemPlay.dayStarPanelCount[d] : 0; break;
    case TAG_LAST_STARPANEL: {
      const int32_t panel = day ? wemPlay.dayStarPanelId[d] : -1;
      // The range test also turns the 255 stored for "none" into an empty name.
      text = panel >= 0 && panel < 25 ? kStarPanelName[panel] : "";
      break;
    }
    case TAG_ACC_CERT: number = day ? wemPlay.dayCertCount[d] : 0; break;
    case TAG_ACC_DAN: number = day ? wemPlay.daySearchPath[d] : 0; break;
    case TAG_LAST_CERT: {
      const int32_t cert = day ? wemPlay.dayCertId[d] : 0;
      GxoPrintf("playdata.cert:%d\n", cert);
      text = kmvoraGetCertName((uint32_t)cert);
      break;
    }
    // Takes its value from the talk state, not from a diary day, so it does not depend on d.
    case TAG_ZIZ_LAST_CERT: text = kmvoraGetCertName((uint32_t)wemPlay.talkCert); break;
    case TAG_LAST_DAN: {
      const int32_t rank = day ? wemPlay.daySearchPath[d] : 0;
      text = rank >= 1 && rank <= 25 ? kSearchPathRank[rank - 1] : "";
      break;
    }
    case TAG_ACC_ANGEL: number = day ? wemPlay.dayAngelCount[d] : 0; break;
    case TAG_LAST_ANGEL: text = kmwemGetCharaName(day ? wemPlay.dayAngelId[d] : -1); break;
    default: break;
  }
  // Lists the tags whose value is text; the remaining ones are printed as a number. A new text tag
  // must be added here as well, or it would show as 0. TAG_LAST_CROSS is absent because its case
  // has already written the value and returned.
  if (tag == TAG_PN || tag == TAG_UN || tag == TAG_HORO || tag == TAG_DIARY_UN || tag == TAG_LAST_STARPANEL ||
      tag == TAG_LAST_CERT || tag == TAG_ZIZ_LAST_CERT || tag == TAG_LAST_DAN || tag == TAG_LAST_ANGEL) {
    value[0] = 0;
    appendText(value, 0, size, textOrEmpty(text), kValueMax);
  } else {
    std::snprintf(value, size, "%d", number);
  }
}

}  // namespace

// Turns a date into a ring index counted from startDay, which is index 0. A date 1250 days later
// gives 1250 % 1200 = 50. Dates after today or in a month before the starting month give -1. A
// date earlier in the starting month gives the plain negative difference, such as -2, so callers
// must test for below zero and not just for -1.
int32_t kmWemDiaryCount(const wemGameTime* date) {
  GxoPrintf("kmWemDiaryCount:%d:%d:%d ", date->year, date->month, date->day);
  const wemGameTime& now = *kmwemGetGameTime();
  const wemDateTime& start = wemPlay.startDay;
  int64_t index;
  if (wemDateKey(*date) > wemDateKey(now)) {
    // Years and months are joined into one month count so that December of one year sorts before
    // January of the next; 64 bits keep an extreme year from overflowing.
    index = -1;
  } else if ((int64_t)date->year * 12 + date->month < (int64_t)start.year * 12 + start.month) {
    index = -1;
  } else {
    // Days from the first day of play, reduced to the ring only when positive.
    index = wemDayNumber(date->year, date->month, date->day) - wemDayNumber(start.year, start.month, start.day);
    if (index > 0) index %= WEM_DIARY_DAYS;
    // The value is narrowed to 32 bits on return; without this a huge negative difference could
    // wrap into a number that looks like a valid index.
    if (index < INT32_MIN) index = -1;  // a year far outside the calendar
  }
  GxoPrintf("%d\n", (int32_t)index);
  return (int32_t)index;
}

wemDateTime* kmwemGetDiaryStartDay() { return &wemPlay.startDay; }

// Books an event for today in rows 1 and 2. An event of the same kind is replaced first, otherwise
// the first empty row is taken, and with both rows in use the new event is dropped. If 85 and 21
// are booked, 86 replaces 85, but 64 finds no place.
void kmwemSetEventDiaryFlag(int32_t code) {
  GxoPrintf("kmwemSetEventDiaryFlag");
  const int32_t i = today();
  if (i < 0) {
    GxoPrintf(" no day\n");
    return;
  }
  const int32_t kind = eventKind(code);
  // Both rows are searched for the same kind before an empty one is considered; otherwise one kind
  // could fill both rows of the day.
  for (int32_t s = 1; s <= 2; s++) {
    const int32_t held = wemPlay.dayEvent[s][i];
    if (held != 0 && kind >= 0 && eventKind(held) == kind) {
      wemPlay.dayEvent[s][i] = code;
      GxoPrintf(" !!OverWrite!!:%d:%d\n", s, code);
      return;
    }
  }
  for (int32_t s = 1; s <= 2; s++) {
    if (wemPlay.dayEvent[s][i] == 0) {
      wemPlay.dayEvent[s][i] = code;
      GxoPrintf(" !!New!!:%d:%d\n", s, code);
      return;
    }
  }
  GxoPrintf("\n");
}

// Picks the visit code of a day from the three visit counters and then books play-time milestones.
// It has to run before the walk resets or advances those counters, because they must still
// describe the day being closed.
void kmwemMakeDiaryFlag(int32_t day) {
  GxoPrintf("kmwemMakeDiaryFlag:%d\n", day);
  if (!isDay(day)) return;
  static const int32_t kContinuous[4] = {3, 8, 15, 30};
  static const int32_t kAbove[4] = {3, 7, 14, 29};
  int32_t code = 0;
  // The three loops run in rising priority, since a later hit overwrites code: many entries in a
  // day outrank a return after a gap, which outranks a run of days. Runs match only on the exact
  // count, the other two on thresholds where the highest one passed wins: intervalDays 8 exceeds 3
  // and 7 and gives code 7.
  for (int32_t k = 0; k < 4; k++)
    if (wemPlay.continuousDays == kContinuous[k]) code = 2 + k;
  for (int32_t k = 0; k < 4; k++)
    if (wemPlay.intervalDays > kAbove[k]) code = 6 + k;
  for (int32_t k = 0; k < 4; k++)
    if (wemPlay.entriesToday > kAbove[k]) code = 10 + k;
  // Without a match row 0 keeps what it held, so an ordinary day normally has no visit text.
  if (code != 0) wemPlay.dayEvent[0][day] = code;

  // Several milestones may be passed at once. They are all marked, but only the highest is booked:
  // 21 hours with no bit set marks bits 0 and 1 and books code 15.
  int32_t reached = -1;
  for (int32_t k = 0; k < 7; k++) {
    const uint32_t bit = 1u << k;
    if ((wemPlay.playTimeMilestones & bit) || wemPlay.totalPlayTime < kPlayTimeMilestone[k]) continue;
    wemPlay.playTimeMilestones |= bit;
    GxoPrintf("Diary totalplaytime:%d\n", (int32_t)(kPlayTimeMilestone[k] / 3600));
    reached = k;
  }
  // This event goes to the entry of todayIndex, while the visit code above went to the day passed
  // in.
  if (reached >= 0) kmwemSetEventDiaryFlag(14 + reached);
}

namespace {

// The day walk of the diary, from the last play to today (exclusive). duringPlay: only the day just
// before today gets its entry completed (the day changed while playing).
void walkDiary(bool duringPlay) {
  // The time is copied so that the date compared against stays the same for the whole walk. The
  // walk reads lastPlay but does not move it on, so running it again with an unchanged lastPlay
  // closes the same days again.
  const wemGameTime now = *kmwemGetGameTime();
  wemPlay.todayIndex = kmWemDiaryCount(&now);
  const int64_t todayKey = wemDateKey(now);
  // Today's entry is emptied only when the last play was on an earlier day; on a second start the
  // same day, the events booked so far stay.
  if (wemDateKey(wemPlay.lastPlay) < todayKey) clearDay(wemPlay.todayIndex, false);

  int32_t y = wemPlay.lastPlay.year, m = wemPlay.lastPlay.month, d = wemPlay.lastPlay.day;
  bool first = true;
  bool walked = false;
  for (;;) {
    GxoPrintf("kmwemMakeDiary:%d:%d Start %d:%d:%d\n", y * 10000 + m * 100 + d,
              now.year * 10000 + now.month * 100 + now.day, wemPlay.startDay.year, wemPlay.startDay.month,
              wemPlay.startDay.day);
    // Reached on the first pass when lastPlay is already today: no day is closed, and the start
    // counts as one more entry today.
    if (wemDateKey(y, m, d) >= todayKey) {
      wemPlay.entriesToday = walked ? 1 : wemPlay.entriesToday + 1;
      break;
    }
    const wemGameTime date = wemGameTimeOf(y, m, d);
    const int32_t h = kmWemDiaryCount(&date);
    // Days that have no ring index still count as days without play, but nothing can be written
    // for them.
    if (h < 0) {
      wemPlay.continuousDays = 0;
      wemPlay.intervalDays++;
    } else if (duringPlay) {
      // Accepts only the day whose successor is today, with the wrap included: index 1199 is
      // followed by 0. Earlier days in the walk count as missed and get no entry.
      if (today() >= 0 && (h + 1) % WEM_DIARY_DAYS == today()) {
        wemPlay.dayDate[h] = y * 10000 + m * 100 + d;
        // Must come before the two counter updates, since the flags are chosen from the gap and
        // the run as they stood before this day.
        kmwemMakeDiaryFlag(h);
        wemPlay.intervalDays = 0;
        wemPlay.continuousDays++;
      } else {
        wemPlay.continuousDays = 0;
        wemPlay.intervalDays++;
      }
    } else if (first) {
      // The first day of the walk is lastPlay itself, a day that was really played, so it gets its
      // date and visit code; its own events are kept.
      wemPlay.dayDate[h] = y * 10000 + m * 100 + d;
      kmwemMakeDiaryFlag(h);
      wemPlay.intervalDays = 0;
      wemPlay.continuousDays++;
    } else {
      // Days after it were skipped and get code 1 with no events. Last play on Monday and start on
      // Thursday: Monday is closed, Tuesday and Wednesday are marked absent, and the walk ends
      // with intervalDays 2, continuousDays 0 and entriesToday 1.
      wemPlay.intervalDays++;
      wemPlay.dayDate[h] = y * 10000 + m * 100 + d;
      wemPlay.continuousDays = 0;
      wemPlay.dayEvent[0][h] = 1;
      wemPlay.dayEvent[1][h] = 0;
      wemPlay.dayEvent[2][h] = 0;
    }
    first = false;
    walked = true;
    wemNextDay(&y, &m, &d);
    // Stops before today is handled as a past day; today is closed by a later walk, once it is
    // over.
    if (wemDateKey(y, m, d) == todayKey) {
      wemPlay.entriesToday = 1;
      break;
    }
  }
}

}  // namespace

void kmwemMakeDiary() { walkDiary(false); }

void kmwemMakeDiaryDuringPlay() { walkDiary(true); }

// Builds the text of a closed day in the shared buffer wemDiaryText and returns that buffer, so
// the next call overwrites the result. Today and dates without a matching entry give an empty
// text.
char* kmwemGetDiaryText(const wemGameTime* date) {
  wemDiaryText[0] = 0;
  const int32_t i = kmWemDiaryCount(date);
  GxoPrintf("playdata.diarydate: %d\n", isDay(i) ? wemPlay.dayDate[i] : 0);
  if (wemDateKey(*date) == wemDateKey(*kmwemGetGameTime())) {
    GxoPrintf("today!!!\n");
    return wemDiaryText;
  }
  // Dates 1200 days apart share a ring index, so the stored full date decides whether the entry
  // really belongs to the day asked for.
  if (isDay(i) && wemPlay.dayDate[i] == date->year * 10000 + date->month * 100 + date->day) {
    // Must be set before the expansion at the end, which reads the tag values of this day.
    wemTagDay = i;
    const int32_t slot[3] = {wemPlay.dayEvent[0][i], wemPlay.dayEvent[1][i], wemPlay.dayEvent[2][i]};
    size_t used = 0;
    auto add = [&](const char* text) {
      used = appendText(wemDiaryText, used, sizeof wemDiaryText, text, sizeof wemDiaryText);
    };
    auto text = [](int32_t code) { return code >= 1 && code <= WEM_DIARY_CODE_MAX ? kDiaryText[code] : ""; };
    // An absent day shows its text alone; the event rows are not read.
    if (slot[0] == 1) {
      add(text(1));
    } else {
      if (slot[0] >= 2) add(text(slot[0]));
      // The separator goes only between two rows in use, so a day with a single event neither
      // starts nor ends with a line break from it.
      if (slot[0] != 0 && slot[1] != 0) add(kDiaryText[0]);
      if (slot[1] >= 2) add(text(slot[1]));
      if (slot[2] != 0 && (slot[0] != 0 || slot[1] != 0)) add(kDiaryText[0]);
      if (slot[2] >= 2) add(text(slot[2]));
    }
  }
  return kmwemExpandDiaryTags(wemDiaryText);
}

// Replaces the known tags in place. The result is built in a static buffer and copied back, so
// text must point to a buffer of WEM_TEXT_BUFFER_SIZE bytes, as an expanded text can be much
// longer than its source. Per-day values come from the day in wemTagDay, whoever the caller is.
char* kmwemExpandDiaryTags(char* text) {
  static char out[WEM_TEXT_BUFFER_SIZE];
  char value[kValueMax + 1];
  size_t used = 0;
  out[0] = 0;
  const char* p = text;
  while (*p) {
    bool tagged = false;
    if (*p == '<') {
      for (int32_t t = 0; t < TAG_COUNT; t++) {
        const size_t len = std::strlen(kTagName[t]);
        // The names include the closing bracket, so one tag cannot match as the beginning of
        // another. Unknown ones such as <n> match nothing and are copied through unchanged.
        if (std::strncmp(p, kTagName[t], len) != 0) continue;
        tagValue(t, wemTagDay, value, sizeof value);
        used = appendText(out, used, sizeof out, value, kValueMax);
        // Reading continues behind the tag in the source, so an inserted value is not scanned
        // again: a nickname that contains "<UN>" appears literally.
        p += len;
        tagged = true;
        break;
      }
    }
    if (tagged) continue;
    const unsigned char c = (unsigned char)*p;
    const bool lead = ((c >= 0x81 && c <= 0x9f) || (c >= 0xe0 && c <= 0xfc)) && p[1] != 0;
    const size_t n = lead ? 2 : 1;
    if (used + n >= sizeof out) break;
    std::memcpy(out + used, p, n);
    used += n;
    out[used] = 0;
    p += n;
  }
  // Copies the terminator as well, hence the extra byte.
  std::memcpy(text, out, used + 1);
  return text;
}

uint32_t kmwemGetTotalPlayTime() { return wemPlay.totalPlayTime; }

void kmwemSetTotalPlayTime(uint32_t seconds) { wemPlay.totalPlayTime = seconds; }

int32_t kmwemGetPlayCounter(int32_t kind) {
  switch (kind) {
    case WEM_PLAY_COUNT_TOTAL: return wemPlay.totalPlay;
    case WEM_PLAY_COUNT_FAINT: return wemPlay.faintCount;
    case WEM_PLAY_COUNT_ZIZ: return wemPlay.zizTalkCount;
    case WEM_PLAY_COUNT_TALK: return wemPlay.talkCount;
    case WEM_PLAY_COUNT_CAVE: return wemPlay.caveCount;
    case WEM_PLAY_COUNT_ROCK: return wemPlay.rockCount;
    case WEM_PLAY_COUNT_WIN: return wemPlay.gambleWin;
    case WEM_PLAY_COUNT_LOSE: return wemPlay.gambleLose;
    case WEM_PLAY_COUNT_FISH: return wemPlay.fishCount;
    case WEM_PLAY_COUNT_QUIZ: return wemPlay.quizCount;
    default: return -1;
  }
}

// Stores the value and books a milestone if it equals one; the total of program runs has none.
// Unknown kinds are ignored.
void kmwemSetPlayCounter(int32_t kind, int32_t value) {
  switch (kind) {
    case WEM_PLAY_COUNT_TOTAL: wemPlay.totalPlay = value; break;
    case WEM_PLAY_COUNT_FAINT:
      wemPlay.faintCount = value;
      milestoneEvent(kCountFaint, 27, value);
      break;
    case WEM_PLAY_COUNT_ZIZ:
      wemPlay.zizTalkCount = value;
      milestoneEvent(kCountTalk, 50, value);
      break;
    case WEM_PLAY_COUNT_TALK:
      wemPlay.talkCount = value;
      milestoneEvent(kCountTalk, 57, value);
      break;
    case WEM_PLAY_COUNT_CAVE:
      wemPlay.caveCount = value;
      milestoneEvent(kCountCave, 64, value);
      break;
    case WEM_PLAY_COUNT_ROCK:
      wemPlay.rockCount = value;
      milestoneEvent(kCountTen, 78, value);
      break;
    case WEM_PLAY_COUNT_WIN:
      wemPlay.gambleWin = value;
      milestoneEvent(kCountTen, 85, value);
      // Each call counts as one more win in a row, whatever the value passed. The best streak and
      // its event 92 are handled only in kmwemIncGambleWin.
      wemPlay.winStreak++;
      wemPlay.loseStreak = 0;
      break;
    case WEM_PLAY_COUNT_LOSE:
      wemPlay.gambleLose = value;
      milestoneEvent(kCountTen, 93, value);
      wemPlay.loseStreak++;
      wemPlay.winStreak = 0;
      break;
    case WEM_PLAY_COUNT_FISH:
      wemPlay.fishCount = value;
      milestoneEvent(kCountTen, 101, value);
      break;
    case WEM_PLAY_COUNT_QUIZ:
      wemPlay.quizCount = value;
      milestoneEvent(kCountQuiz, 114, value);
      break;
    default: break;
  }
}

namespace {

// Bits 30, 29 and 28 choose word 2, 1 or 0, and the highest one set decides. A value with none of
// them has no word, and kmwemSetPlayFlag then changes nothing and returns 0.
uint32_t* playFlagWord(uint32_t value) {
  if (value & 0x40000000u) return &wemPlay.playFlag[2];
  if (value & 0x20000000u) return &wemPlay.playFlag[1];
  if (value & 0x10000000u) return &wemPlay.playFlag[0];
  return nullptr;
}

}  // namespace

int32_t kmwemTestPlayFlag(uint32_t value) {
  const uint32_t* word = playFlagWord(value);
  return word && (*word & value) ? 1 : 0;
}

int32_t kmwemSetPlayFlag(uint32_t value) {
  uint32_t* word = playFlagWord(value);
  if (!word) return 0;
  *word |= value;
  return 1;
}

int32_t kmwemIncHairStyleCount() {
  milestoneEvent(kCountHair, 71, ++wemPlay.hairStyleCount);
  return wemPlay.hairStyleCount;
}

int32_t kmwemIncTalkCount() {
  milestoneEvent(kCountTalk, 57, ++wemPlay.talkCount);
  return wemPlay.talkCount;
}

int32_t kmwemIncGambleWin() {
  milestoneEvent(kCountTen, 85, ++wemPlay.gambleWin);
  wemPlay.loseStreak = 0;
  wemPlay.winStreak++;
  // Only a streak of two or more that beats the best so far is booked. With a best of 3, the
  // fourth win in a row stores 4 for the day and books 92; a fifth on the same day replaces that
  // event instead of taking a second row.
  if (wemPlay.winStreak >= 2 && wemPlay.winStreak > wemPlay.bestWinStreak) {
    wemPlay.bestWinStreak = wemPlay.winStreak;
    if (today() >= 0) wemPlay.dayWinStreak[today()] = (uint8_t)wemPlay.winStreak;
    kmwemSetEventDiaryFlag(92);
  }
  return wemPlay.gambleWin;
}

int32_t kmwemIncGambleLose() {
  milestoneEvent(kCountTen, 93, ++wemPlay.gambleLose);
  wemPlay.winStreak = 0;
  wemPlay.loseStreak++;
  // Mirrors the win side: a loss ends the winning streak, and event 100 is booked only for a new
  // longest losing streak.
  if (wemPlay.loseStreak >= 2 && wemPlay.loseStreak > wemPlay.bestLoseStreak) {
    wemPlay.bestLoseStreak = wemPlay.loseStreak;
    if (today() >= 0) wemPlay.dayLoseStreak[today()] = (uint8_t)wemPlay.loseStreak;
    kmwemSetEventDiaryFlag(100);
  }
  return wemPlay.gambleLose;
}

int32_t kmwemIncQuizCount() {
  milestoneEvent(kCountQuiz, 114, ++wemPlay.quizCount);
  return wemPlay.quizCount;
}

int32_t kmwemIncCaveCount() {
  milestoneEvent(kCountCave, 64, ++wemPlay.caveCount);
  return wemPlay.caveCount;
}

int32_t kmwemIncRockCount() {
  milestoneEvent(kCountTen, 78, ++wemPlay.rockCount);
  return wemPlay.rockCount;
}

int32_t kmwemIncFishCount() {
  milestoneEvent(kCountTen, 101, ++wemPlay.fishCount);
  return wemPlay.fishCount;
}

// The rank rises by one per call and is stored for the day, where <LAST_DAN> turns ranks 1-25 into
// a name. The argument is handed back unchanged and has no influence.
int32_t kmwemClearSearchPath(int32_t any) {
  wemPlay.searchPathRank++;
  if (today() >= 0) wemPlay.daySearchPath[today()] = (uint8_t)wemPlay.searchPathRank;
  kmwemSetEventDiaryFlag(113);
  return any;
}

int32_t kmwemClearJigsaw(int32_t any) {
  wemPlay.jigsawCount++;
  if (today() >= 0) wemPlay.dayJigsaw[today()] = (uint8_t)wemPlay.jigsawCount;
  kmwemSetEventDiaryFlag(108);
  return any;
}

int32_t kmwemClearCross(int32_t id) {
  GxoPrintf("kmwemClearCross %d\n", wemPlay.crossCount);
  const int32_t i = today();
  // A puzzle equal to the one last stored for today is not counted again; the caller sees this as
  // -1.
  if (i >= 0 && wemPlay.dayCrossId[i] == id) return -1;
  GxoPrintf("kmwemClearCross inc\n");
  wemPlay.crossCount++;
  if (i >= 0) {
    wemPlay.dayCrossId[i] = (uint8_t)id;
    wemPlay.dayCrossCount[i] = (uint8_t)wemPlay.crossCount;
  }
  kmwemSetEventDiaryFlag(109);
  return id;
}

int32_t kmwemClearStarPanel(int32_t panel) {
  // A panel already marked complete is not counted, so this must be called before the completion
  // flag of the panel is set.
  if (kmvoraGetStarPanelCompFlag(panel)) return -1;
  wemPlay.starPanelCount++;
  if (today() >= 0) {
    wemPlay.dayStarPanelId[today()] = (uint8_t)panel;
    wemPlay.dayStarPanelCount[today()] = (uint8_t)wemPlay.starPanelCount;
  }
  kmwemSetEventDiaryFlag(110);
  return panel;
}

// Counts the pass and books it for the diary; lastCert is separate and changes through
// kmwemSetLastCert.
int32_t kmwemClearCert(int32_t cert) {
  wemPlay.certCount++;
  if (today() >= 0) {
    wemPlay.dayCertId[today()] = (uint8_t)cert;
    wemPlay.dayCertCount[today()] = (uint8_t)wemPlay.certCount;
  }
  kmwemSetEventDiaryFlag(112);
  return cert;
}

int32_t kmwemGetCrossMapID() { return wemPlay.crossMapID; }

void kmwemSetCrossMapID(int32_t id) { wemPlay.crossMapID = id; }

// Returns 1 when today's income becomes a new record, otherwise 0; the same holds for the spending
// below, with its own record.
int32_t kmwemBookDayIncome(int32_t n) { return bookMoney(wemPlay.dayIncome, &wemPlay.incomeRecord, n); }

int32_t kmwemBookDaySpending(int32_t n) { return bookMoney(wemPlay.daySpending, &wemPlay.spendingRecord, n); }

// Stores a nickname in the next ring entry and notes its position for today. Entry 99 is followed
// by 0, and the oldest name is overwritten. Event 111, whose text shows these values, is not
// booked here.
void kmwemBookAdana(const char* adana) {
  wemPlay.adanaPos = (wemPlay.adanaPos + 1) % WEM_ADANA_RING;
  // The remainder of a negative number is negative in C++, so a position of -5 would give -4 and
  // index before the ring.
  if (wemPlay.adanaPos < 0) wemPlay.adanaPos = 0;
  if (today() >= 0) wemPlay.dayAdana[today()] = wemPlay.adanaPos;
  char* entry = wemPlay.adanaRing[wemPlay.adanaPos];
  // The entry is zeroed and at most 19 of its 20 bytes are copied, so it ends in a terminator even
  // for a longer name.
  std::memset(entry, 0, WEM_ADANA_SIZE);
  std::strncpy(entry, adana, WEM_ADANA_SIZE - 1);
}

// Counts an angel and stores the running count and its character for today; event 121 is left to
// be booked separately.
int32_t kmwemBookAngel(int32_t charaId) {
  wemPlay.angelCount++;
  if (today() >= 0) {
    wemPlay.dayAngelCount[today()] = wemPlay.angelCount;
    wemPlay.dayAngelId[today()] = charaId;
  }
  return wemPlay.angelCount;
}

void kmwemClearPlayData() {
  // Both dates are zero after this. The day walk begins at lastPlay and the ring index counts from
  // startDay, so both need a real date before a diary call.
  std::memset(&wemPlay, 0, sizeof wemPlay);
  // Zero would mean panel 0 here and character 0 in the angel column, so the two id columns get
  // their own "none" values after the wipe. memset can write 255 because this column is made of
  // bytes.
  std::memset(wemPlay.dayStarPanelId, kNoStarPanel, sizeof wemPlay.dayStarPanelId);
  for (int32_t& id : wemPlay.dayAngelId) id = -1;
}

// Points into the record itself, so writing through it changes the date from which the next day
// walk starts.
wemDateTime* kmwemGetLastPlayTime() { return &wemPlay.lastPlay; }

void kmwemSetLastPlayTime(const wemDateTime* t) { wemPlay.lastPlay = *t; }

void kmwemSetDiaryStartDay(const wemDateTime* t) { wemPlay.startDay = *t; }

int32_t kmwemGetDiaryToday() { return wemPlay.todayIndex; }

void kmwemSetDiaryToday(int32_t index) { wemPlay.todayIndex = index; }

// Does nothing when today has no valid ring index, because clearDay checks it.
void kmwemClearDiaryToday(bool date) { clearDay(wemPlay.todayIndex, date); }

uint32_t kmwemGetTalkDailyFlags() { return wemPlay.talkDailyFlags; }

void kmwemSetTalkDailyFlags(uint32_t flags) { wemPlay.talkDailyFlags = flags; }

uint32_t kmwemGetTalkLifeFlags(int32_t word) { return word >= 0 && word < 3 ? wemPlay.talkFlags[word] : 0; }
void kmwemSetTalkLifeFlags(int32_t word, uint32_t flags) {
  if (word >= 0 && word < 3) wemPlay.talkFlags[word] = flags;
}
int32_t kmwemGetTalkMoney() { return wemPlay.talkMoney; }
void kmwemSetTalkMoney(int32_t money) { wemPlay.talkMoney = money; }
int32_t kmwemGetTalkCert() { return wemPlay.talkCert; }
void kmwemSetTalkCert(int32_t cert) { wemPlay.talkCert = cert; }
int32_t kmwemSetLastCert(int32_t cert) {
  wemPlay.lastCert = cert;
  return 1;
}
int32_t kmwemGetLastCert() { return wemPlay.lastCert; }
// Gives direct access to the 20-byte field in the record; a writer must stay within it and keep
// the terminator.
char* kmwemGetTalkAdana() { return wemPlay.talkAdana; }
const char* kmwemGetSearchPathRankName(int32_t rank) {
  return rank >= 1 && rank <= 25 ? kSearchPathRank[rank - 1] : "";
}

uint32_t kmwemGetTalkWeeklyFlags() { return wemPlay.talkWeeklyFlags; }

void kmwemSetTalkWeeklyFlags(uint32_t flags) { wemPlay.talkWeeklyFlags = flags; }

void* kmwemGetSavePlayData(int32_t* size) {
  // Runs before the log lines and the return, so what it changes in the record is part of both.
  kmwemAccountSavePlayTime();
  GxoPrintf("kmwemGetSavePlayData: totalplaytime %d\n", (int32_t)wemPlay.totalPlayTime);
  GxoPrintf("kmwemGetSavePlayData: totalplay %d\n", wemPlay.totalPlay);
  GxoPrintf("kmwemGetSavePlayData: lasttime %d:%d:%d\n", wemPlay.lastPlay.year, wemPlay.lastPlay.month,
            wemPlay.lastPlay.day);
  GxoPrintf("kmwemGetSavePlayData: noxtalk %d npc %d\n", wemPlay.zizTalkCount, wemPlay.talkCount);
  GxoPrintf("kmwemGetSavePlayData: money get %d pay %d\n", wemPlay.incomeRecord, wemPlay.spendingRecord);
  GxoPrintf("kmwemGetSavePlayData: diarytoday %d\n", wemPlay.todayIndex);
  GxoPrintf("kmwemGetSavePlayData: contday %d intervalday %d inday %d\n", wemPlay.continuousDays, wemPlay.intervalDays,
            wemPlay.entriesToday);
  GxoPrintf("-----------------------SAVE----------------------------\n");
  *size = (int32_t)sizeof wemPlay;
  // This is the live record and not a copy: later changes show through the pointer, and the caller
  // must not free it.
  return &wemPlay;
}

void kmwemSetSavePlayData(const void* data, int32_t size) {
  // A block of another size is refused as a whole, and the current record stays as it was.
  if (size != (int32_t)sizeof wemPlay) {
    GxoPrintf("kmwem SetSavePlayData Error\n");
    return;
  }
  std::memcpy(&wemPlay, data, sizeof wemPlay);  // the block may lie at any alignment

  // Values that index tables, drive the day walks or are printed as text are made safe: a broken
  // save file never reaches outside the record or makes a walk of millions of years.
  wemPlay.talkAdana[WEM_ADANA_SIZE - 1] = 0;
  // The names are later used as C strings, so the last byte of each is forced to zero, whatever
  // the block held.
  for (auto& name : wemPlay.adanaRing) name[WEM_ADANA_SIZE - 1] = 0;
  if (wemPlay.adanaPos < 0 || wemPlay.adanaPos >= WEM_ADANA_RING) {
    GxoPrintf("kmwem SetSavePlayData: nickname ring position %d refused\n", wemPlay.adanaPos);
    wemPlay.adanaPos = 0;
  }
  // A stored index outside the ring, including -1, becomes 0; the next day walk computes it afresh
  // from the game time.
  if (!isDay(wemPlay.todayIndex)) wemPlay.todayIndex = 0;
  // today from the clock: the game time of a game-data block set before this one is the file's own
  const wemDateTime now = wemDateOf(*kmwemUpdateGameTime());
  // Checked before startDay, because startDay falls back to this date and must receive a valid
  // one.
  if (!wemIsValidDate(wemPlay.lastPlay.year, wemPlay.lastPlay.month, wemPlay.lastPlay.day)) {
    GxoPrintf("kmwem SetSavePlayData: last play %d:%d:%d refused\n", wemPlay.lastPlay.year, wemPlay.lastPlay.month,
              wemPlay.lastPlay.day);
    // With today as the last play, the next walk finds no past days to close.
    wemPlay.lastPlay = now;
  }
  if (!wemIsValidDate(wemPlay.startDay.year, wemPlay.startDay.month, wemPlay.startDay.day)) {
    GxoPrintf("kmwem SetSavePlayData: diary start %d:%d:%d refused\n", wemPlay.startDay.year, wemPlay.startDay.month,
              wemPlay.startDay.day);
    // The diary then begins at the last play, which becomes ring index 0.
    wemPlay.startDay = wemPlay.lastPlay;
  }

  GxoPrintf("kmwemSetSavePlayData:totalplaytime %d\n", (int32_t)wemPlay.totalPlayTime);
  GxoPrintf("kmwemSetSavePlayData:totalplay %d\n", wemPlay.totalPlay);
  GxoPrintf("kmwemSetSavePlayData:lasttime %d:%d:%d\n", wemPlay.lastPlay.year, wemPlay.lastPlay.month,
            wemPlay.lastPlay.day);
  GxoPrintf("kmwemSetSavePlayData:money noxtalk %d npc %d\n", wemPlay.zizTalkCount, wemPlay.talkCount);
  GxoPrintf("kmwemSetSavePlayData:money get %d pay %d\n", wemPlay.incomeRecord, wemPlay.spendingRecord);
  GxoPrintf("kmwemSetSavePlayData:money diarytoday %d\n", wemPlay.todayIndex);
  GxoPrintf("kmwemSetSavePlayData:money contday %d intervalday %d inday %d\n", wemPlay.continuousDays,
            wemPlay.intervalDays, wemPlay.entriesToday);
  GxoPrintf("-----------------------LOAD-----------------------------\n");
  GxoPrintf("kmwem SetSavePlayData\n");
}
