// The talk of the day (see wemZizTalk.h). Compiled with Shift-JIS literals.
#include "game/state/wemZizTalk.h"

#include <cstring>

#include "game/state/bixSaveData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemDate.h"
#include "game/state/wemGame.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"

namespace {

// Builds the talk that the island's bird gives the player: it picks the paragraphs due at this
// moment, joins them into one text and keeps a closing line beside it. An ordinary talk runs
// greeting, progress, dayFacts and weekAhead in turn, and they add text through kmwemAppendTalk,
// so the order of the calls is the order the player reads. Flag words loaded from the play data
// mark what was already said; the stages change local copies, which kmwemMakeZizTalk stores at the
// end. Both texts are static and restarted by kmwemMakeZizTalk, so kmwemGetZizEndString must be
// called after it and gives the closing line of the latest talk.
char wemTalk[WEM_TEXT_BUFFER_SIZE];
// The closing line; as large as the talk, since tag expansion works in buffers of that size.
char wemTalkEnd[WEM_TEXT_BUFFER_SIZE];
// Counts the "<p>" joins made by kmwemAppendTalk, not the paragraphs: one text alone leaves 0, two
// make 1. A "<p>" inside a text is not counted.
int32_t wemTalkParagraphs;

// The same number as WEM_PLAYER_MONEY_MAX. moneyNews tests for equality with it, so the two must
// change together.
constexpr int32_t kMoneyMax = 99999999;
constexpr int32_t kStatueCrossword = 6;
constexpr int32_t kStatueResidents = 23;
constexpr int32_t kStatueSeal = 2;

// Bits of the flag words.
enum : uint32_t {
  // The daily, weekly and life bits belong to separate words, which is why 0x1 appears three times
  // below. Within one word a bit must have a single use.
  kDailyTalked = 0x1,
  kDailySale = 0x2,
  kDailyWeekday = 0x4,
  kDailyAway = 0x8,
  kDailyTide = 0x10,
  kDailyMoney = 0x20,
  kDailyCrossword = 0x40,
  kDailyBirthday = 0x80,
  kDailyRank = 0x100,
  kWeeklySale = 0x1,
  kWeeklyFullMoon = 0x2,
  kWeeklyNewMoon = 0x4,
  kWeeklyBirthday = 0x8,
  // These three share life word 0 with the bits in the play, level, time, certificate and
  // crossword tables, which fill 0x2 to 0x10000000. A new milestone there must avoid all of them.
  kLifeFirstTalk = 0x1,
  kLifeFirstPlay = 0x20000000,
  kLifeStatue = 0x40000000,
};

// Appends a paragraph: "<p>" first when the buffer holds text. A text that would not fit is left out.
void kmwemAppendTalk(const char* text) {
  size_t used = std::strlen(wemTalk);
  // The 3 is the length of "<p>", needed only when something is already in the buffer.
  const size_t need = (used ? 3 : 0) + std::strlen(text);
  // Using >= keeps one byte for the terminating zero: with 10 bytes used and a text of 20, need is
  // 23 and the buffer must hold at least 34.
  if (used + need >= sizeof wemTalk) {
    GxoPrintf("zizTalk: BUFFER OVER\n");
    return;
  }
  if (used) {
    // Four bytes are copied so that the terminator comes along; the strcat below needs it to find
    // the new end.
    std::memcpy(wemTalk + used, "<p>", 4);
    wemTalkParagraphs++;
  }
  std::strcat(wemTalk, text);
}

// Flag `bit` of a flag word: when clear, sets it and appends the text.
void once(uint32_t* word, uint32_t bit, const char* text) {
  // The bit is tested in the caller's copy of the word, so a second call within the same talk is
  // silent too.
  if (*word & bit) return;
  *word |= bit;
  kmwemAppendTalk(text);
}

// A milestone of the player's progress, said once (its bit of a flag word): the first row of a table
// that the value has reached (or, for an exact row, equals) is told.
struct Milestone {
  // In the unit of the value passed in: starts, levels, seconds, or points at four to a puzzle. 64
  // bits match the play time and the other values alike.
  int64_t value;
  // An exact row is told only if a talk happens while the value equals it; a crossword count that
  // goes from 4 to 6 between two talks passes the row for 5 by.
  bool exact;
  // Must be unique in the whole flag word, not just in this table, because several tables share a
  // word.
  uint32_t bit;
  const char* text;
};

// Tells at most one row per call. Rows that are not exact must run from the highest value down,
// since the first match wins: level 23 fails 50, 40 and 30 and stops at 20. In a table of exact
// rows the order does not matter.
template <size_t N>
void onceOfMilestones(uint32_t* word, int64_t value, const Milestone (&rows)[N]) {
  for (const Milestone& m : rows) {
    if (m.exact ? value != m.value : value < m.value) continue;
    once(word, m.bit, m.text);
    // Stops even when the matching row was told before. Otherwise a player at level 23 would hear
    // the line for 20 in one talk and the outdated one for 10 in the next.
    return;
  }
}

// The games started.
constexpr Milestone kPlayMilestones[] = {
    {200, false, 0x2,
     "「おめでとう！あなたはこのゲームを<n>ちょうど２００回起動しました！」って<p>謎のメッセージが届いてるよ。<n>"
     "いったいなんのことだろうね？"},
    {100, false, 0x4,
     "「おめでとう！あなたはこのゲームを<n>ちょうど１００回起動しました！」って<p>謎のメッセージが届いてるよ。<n>"
     "いったいなんのことだろうね？"},
    {50, false, 0x8,
     "「おめでとう！あなたはこのゲームを<n>ちょうど５０回起動しました！」って<p>謎のメッセージが届いてるよ。<n>"
     "いったいなんのことだろうね？"},
    {20, false, 0x10,
     "「おめでとう！あなたはこのゲームを<n>ちょうど２０回起動しました！」って<p>謎のメッセージが届いてるよ。<n>"
     "いったいなんのことだろうね？"},
    {10, false, 0x20,
     "「おめでとう！あなたはこのゲームを<n>ちょうど１０回起動しました！」って<p>謎のメッセージが届いてるよ。<n>"
     "いったいなんのことだろうね？"},
};

// The player's level.
constexpr Milestone kLevelMilestones[] = {
    {50, true, 0x40,
     "あ、<PN>さんのレベルが<n>ついにレベル５０に！<p>これはすごい。すごすぎるよ！<n>もう神と呼んでもいいね！"},
    {40, false, 0x80, "あ、<PN>さんのレベルが<n>レベル４０を超えたよ！グレート！"},
    {30, false, 0x100, "あ、<PN>さんのレベルが<n>レベル３０を超えたよ！すごいね！"},
    {20, false, 0x200, "あ、<PN>さんのレベルが<n>レベル２０を超えたよ！やるね！"},
    {10, false, 0x400, "あ、<PN>さんのレベルが<n>レベル１０を超えたよ！いい調子！"},
    {5, false, 0x800, "あ、<PN>さんのレベルが<n>レベル５を超えたよ！その調子！"},
};

// The time played, in seconds.
constexpr Milestone kTimeMilestones[] = {
    {720000, false, 0x1000,
     "<PN>さんの、この島での<n>滞在時間が、２００時間を超えたよ！<p>もう、この島で一番有名な人物だよ！<n>"
     "僕も鼻が高いよ！うんうん！"},
    {360000, false, 0x2000,
     "<PN>さんの、この島での<n>滞在時間が、１００時間を超えたよ！<p>島のみんなも、すっかり顔なじみだね！"},
    {180000, false, 0x4000, "<PN>さんの、この島での<n>滞在時間が、５０時間を超えたよ！<p>もう、立派な島の人だね！"},
    {72000, false, 0x8000,
     "<PN>さんの、この島での<n>滞在時間が、２０時間を超えたよ！<p>島の暮らしにも慣れてきたかな？"},
    {36000, false, 0x10000, "<PN>さんの、この島での<n>滞在時間が、１０時間を超えたよ！<p>これからも島をよろしくね！"},
    {18000, false, 0x20000, "<PN>さんの、この島での<n>滞在時間が、５時間を超えたよ。"},
};

// The certificates passed.
constexpr Milestone kCertMilestones[] = {
    {25, true, 0x40000, "グレート！これで、きみは<n>全ての資格をゲットしたよ！"},
    {24, true, 0x80000, "いま、きみは…、おおっ<n>あと１つで、全部の資格を取れるよ！"},
    {13, false, 0x100000, "いま、きみは…、おおっ<n>半分以上の資格をゲットしてるね！"},
    {5, false, 0x200000, "いま、きみが持ってる資格は…<n>おっ、そこそこ増えたね。"},
    {1, false, 0x400000, "いま、きみが持ってる資格は…<n>なんだ、まだ１つだけだね。"},
};

// The crosswords solved.
constexpr Milestone kCrossMilestones[] = {
    {5, true, 0x10000000, "いまきみは…やっとクロスワードの<n>初心者を脱出したところかな。"},
    {10, true, 0x8000000, "いまきみは…クロスワードの<n>腕前が、なかなかのものになってきたね。"},
    {20, true, 0x4000000, "いまきみは…クロスワードの<n>上級者の仲間入りだね！"},
    {30, true, 0x2000000, "いまきみは…クロスワードの<n>達人と呼んでもいいくらいだよ！"},
    {40, true, 0x1000000, "いまきみは…クロスワードの<n>名人の域に達したね！"},
    {50, true, 0x800000, "まさに神！歴史的な達人だよ！"},
};

// The jigsaw puzzles completed, four points each.
constexpr Milestone kJigsawMilestones[] = {
    {100, true, 0x1,
     "へえ、またジグソーパズルを完成させたんだね。<n>全てのジグソーパズルを完成させたね！<p>"
     "今こそ、「ジグソーキング」と名乗るべきだよ。<n>"
     "すごいや、おめでとう！"},
    {89, false, 0x2, "へえ、またジグソーパズルを完成させたんだね。<n>もう「ジグソーマスター」と名乗っていいよ！"},
    {73, false, 0x4, "へえ、またジグソーパズルを完成させたんだね。<n>きみはまさに「ジグソーの鬼」だね！"},
    {49, false, 0x8, "へえ、またジグソーパズルを完成させたんだね。<n>いまのきみは「最強の素人」ってところかな。"},
    {29, false, 0x10, "へえ、またジグソーパズルを完成させたんだね。<n>うーん、「なかなかやるな」って感じだね。"},
    {9, false, 0x20, "へえ、またジグソーパズルを完成させたんだね。<n>これでもう、初心者は卒業だね！"},
};

// The star panels completed.
constexpr Milestone kPanelMilestones[] = {
    {25, true, 0x40,
     "あ、また星座パネルを完成させたんだね。<n>全ての星座パネルを集めたね！<p>きみこそ、伝説のコレクターだよ！<n>"
     "コレクターたちのあこがれの的さ！"},
    {20, false, 0x80, "あ、また星座パネルを完成させたんだね。<n>もう宇宙に名だたるコレクターと言っていいね！"},
    {15, false, 0x100, "あ、また星座パネルを完成させたんだね。<n>もう一流のコレクターと言っていいね！"},
    {10, false, 0x200, "あ、また星座パネルを完成させたんだね。<n>なかなかのコレクターになってきたね！"},
    {5, false, 0x400, "あ、また星座パネルを完成させたんだね。<n>コレクターの仲間入りだね！"},
    {3, false, 0x800, "あ、また星座パネルを完成させたんだね。<n>コレクターの卵ってところかな。"},
};

const char kFirstTalk[] =
    "やあ、<PN>さん、はじめまして！<n>僕はジズ。この島のしゃべる鳥さ。<p>僕はね、島のできごとや<n><PN>さんのことを"
    "日記につけているんだ。<p>話しかけてくれたら、島の最新情報を<n>いつでも教えてあげるよ。よろしくね！";
const char kStatueTalk[] =
    "すごいよ、<PN>さん！<n>石像を集めて、封印を解いたんだね！<p>がんばった<PN>さんに、<n>"
    "僕から特別なサービスがあるんだ。<p>これからも、とっておきの情報を<n>どんどん教えてあげるからね！";

// Two kinds of opening, chosen by the talked bit. If it is set, the time since the previous talk
// decides; if not, the bit is set and a greeting by the hour is followed, after a long enough
// absence, by a second paragraph. `away` is in seconds since the last play, while `hours` and
// `minutes` are both whole totals since the last talk, so 90 minutes gives 1 and 90.
void greeting(uint32_t* daily, const wemGameTime* now, int64_t away, int64_t hours, int64_t minutes) {
  if (*daily & kDailyTalked) {
    // A talked bit with more than 24 whole hours behind it gets no opening text, so the talk
    // starts with the first news that follows.
    if (hours > 24) return;
    if (hours > 12)
      kmwemAppendTalk(
          "あ、ちょうどいい時に来てくれたね！<n>おニューな情報があるよ。…たぶん。<p>ええと、なんだったかな…");
    else if (hours >= 4)
      kmwemAppendTalk("元気に島を歩き回ってるみたいだね。<n>じゃあ、最新情報を教えようかな。");
    else if (hours >= 2)
      kmwemAppendTalk("おっと、また僕の話が聞きたいの？<n>さて、新しい情報はあるかな…。<p>おほん、僕の調べによると…");
    else if (minutes > 30)
      kmwemAppendTalk("また僕の話が聞きたいの？<n>僕、頼られてるんだなあ…。うんうん。<p>さて、僕の情報網によるとね…");
    else if (minutes < 1)
      kmwemAppendTalk("どうしたの、さっき話したばかりなのに。<n>ま、いいや、ええと…");
    else
      kmwemAppendTalk("あ、また会ったね。<n><PN>さん、活動的だなあ。<p>ええと、僕の情報網によるとね…");
    return;
  }
  *daily |= kDailyTalked;
  // The tests run from the evening down, giving the bands 21-23, 18-20, 14-17 and 10-13; below
  // that, 0-4 is split off first and 5-9 is left as morning.
  const int32_t h = now->hour;
  if (h > 20)
    kmwemAppendTalk("こんばんは、<PN>さん<n>すっかり夜もふけたねー。");
  else if (h >= 18)
    kmwemAppendTalk("あ、<PN>さんか<n>晩ご飯はもう食べた？");
  else if (h >= 14)
    kmwemAppendTalk("こんにちは、<PN>さん<n>気持ちのいい午後だね！");
  else if (h >= 10)
    kmwemAppendTalk("ハロー、<PN>さん！");
  else if (h < 5)
    kmwemAppendTalk("こんばんは、<PN>さん<n>こんな夜中にどうしたの？");
  else
    kmwemAppendTalk("あ、おはよう<PN>さん！");
  // The limits are 30, 10, 7, 3 and 2 days in seconds, longest first, and must be exceeded:
  // exactly 172800 falls to the one-day line. The last limit, 86399, lets exactly one day (86400)
  // count. A shorter absence adds nothing.
  if (away > 2592000)
    kmwemAppendTalk(
        "もー、あんまり長い間留守にするから<n>コテージの中、蜘蛛の巣だらけだよ？<p>ま、いいや、そうそう<n>"
        "情報を聞きたいんだよね？");
  else if (away > 864000)
    kmwemAppendTalk(
        "うわー、ずいぶんひさしぶりだー。<n>僕もヒマで困ってたんだよー。<p>久々の情報、張り切って教えちゃおう！");
  else if (away > 604800)
    kmwemAppendTalk(
        "ずいぶん姿を見せなかったねー。<n>島のひとたちもさびしがってるよー。<p>じゃ、最新情報を教えちゃおう！");
  else if (away > 259200)
    kmwemAppendTalk(
        "だいぶ留守にしてたみたいだけど<n>忙しいのかな？身体に気をつけてね。<p>じゃ、最新情報を教えちゃおう！");
  else if (away > 172800)
    kmwemAppendTalk("ちょっとごぶさただったね。<n>じゃ、ひさしぶりに情報をあげようかな。<p>えーと、まずね…");
  else if (away > 86399)
    kmwemAppendTalk("だいたい１日ぶりだね！<n>じゃあ溜まった情報を教えちゃおうかな。<p>おほん、まず最初は…");
}

// The player's money compared with the last talk's, and once a day what the sum makes of the player.
void moneyNews(uint32_t* daily) {
  const int64_t money = kmwemGetPlayerMoney();
  const int64_t before = kmwemGetTalkMoney();
  // A previous sum of 0 is skipped, as any sum would count as double it. From 500, the first line
  // needs 1000 or more and the second 250 or less, so they cannot both be told.
  if (before > 0 && money >= 2 * before) kmwemAppendTalk("さて…あれ？いつのまにか<n>お金持ちになってない？");
  if (before > 0 && before >= 2 * money) kmwemAppendTalk("そういえば、お金が<n>だいぶ減っちゃってるね。");
  // The bit is set before the sum is judged, so a sum from 100 to 99999, which has no line, also
  // uses up the day's verdict.
  if (!(*daily & kDailyMoney)) {
    *daily |= kDailyMoney;
    if (money == kMoneyMax)
      kmwemAppendTalk("今のきみを、一言でいうなら<n>「超富豪」ってとこかな。");
    else if (money > 4999999)
      kmwemAppendTalk("今のきみを、一言でいうなら<n>「大富豪」ってとこかな。");
    else if (money > 999999)
      kmwemAppendTalk("今のきみを、一言でいうなら<n>「富豪」ってとこかな。");
    else if (money > 499999)
      kmwemAppendTalk("今のきみを、一言でいうなら<n>「ブルジョワ」ってとこかな。");
    else if (money > 99999)
      kmwemAppendTalk("今のきみを、一言でいうなら<n>「小金持ち」ってとこかな。");
    else if (money < 100)
      kmwemAppendTalk("今のきみを、一言でいうなら<n>「極貧」ってとこかな。");
  }
}

// A new nickname and a new certificate since the last talk.
void nameNews() {
  // Points at the stored copy of the nickname last talked about, which is updated in place below
  // and does not wait for the flag words to be stored.
  char* talked = kmwemGetTalkAdana();
  const char* adana = kmwemGetPlayerAdana();
  if (std::strncmp(talked, adana, WEM_ADANA_SIZE - 1) != 0) {
    kmwemAppendTalk(
        "ところで、聞いたよ？最近、一部で<n>「<UN>…」<p>そう、呼ばれてるらしいね。<n>…あー、その、よかったね。");
    // Clearing the whole field first leaves no tail of a longer old name and supplies the
    // terminator, since at most WEM_ADANA_SIZE - 1 bytes are copied over it.
    std::memset(talked, 0, WEM_ADANA_SIZE);
    std::memcpy(talked, adana, strnlen(adana, WEM_ADANA_SIZE - 1));
  }
  // Only the latest certificate is compared, so several passed between two talks bring one
  // congratulation.
  if (kmwemGetTalkCert() != kmwemGetLastCert()) {
    kmwemSetTalkCert(kmwemGetLastCert());
    kmwemAppendTalk("そういえば、<ZIZ_LAST_CERT>に<n>合格したんだってね。おめでとう！");
  }
}

// Once a day, whether this week's crossword is solved (once the crossword statue stands).
void crosswordNews(uint32_t* daily) {
  if (kmwemGetStatueFlag(kStatueCrossword)) {
    const int32_t id = kmwemGetCrossMapID();
    // An id outside 0 to 120 is never looked up and counts as not solved.
    const int32_t done = id >= 0 && id <= 120 ? kmvoraGetCrosswordCompFlag(id) : 0;
    GxoPrintf("kmvoraGetEventFlag:QX_EVENT_FLAG_CROSS_COMP:%d\n ", kmvoraGetEventFlag(QX_EVENT_FLAG_CROSS_COMP));
    GxoPrintf("kmvoraGetCrosswordCompFlag:%d\n ", done);
    // One bit covers both answers, so solving the puzzle after hearing that it is open brings no
    // second line under the same bit.
    once(daily, kDailyCrossword,
         done ? "さて、クロスワードのほうは…<n>今週のやつは、解決済だね！"
              : "さて、クロスワードのほうは…<n>今週のやつは、まだ解いてないよ。");
  }
}

// A rank of the search path reached, once for each rank.
void searchPathNews(uint32_t* life2) {
  // Only the present rank is looked at; going from 3 to 5 between two talks tells 5 and leaves 4
  // unsaid.
  const int32_t rank = kmbixGetSagashiLEVEL();
  // Rank r uses bit r - 1, so rank 3 is 0x4 and rank 25 is 0x1000000. The range test also keeps
  // rank 0 from giving a negative shift.
  if (rank >= 1 && rank <= 25 && !(*life2 & (1u << (rank - 1)))) {
    *life2 |= 1u << (rank - 1);
    static char text[256];
    if (rank == 25) {
      std::strcpy(text,
                  "むむ、探し道の課題をクリアしたようだね！<n>ゴッド・オブ・探し道！それがきみの名だよ！<p>"
                  "ついに最強の座をゲット！<n>いやー、長い道のりだったね！");
    } else {
      std::strcpy(text, "むむ、探し道の課題をクリアしたようだね！<n>");
      std::strcat(text, kmwemGetSearchPathRankName(rank));
      std::strcat(text, "に昇格、おめでとう！");
    }
    // The text is copied into the talk here, so the static buffer can be reused for the next rank.
    kmwemAppendTalk(text);
  }
}

// Goes through the player's records in a fixed order. life0 serves five tables, life1 the jigsaws
// and star panels, and life2 the search path ranks alone; passing a table with the wrong word
// would mix up its bits with others.
void progress(uint32_t* daily, uint32_t* life0, uint32_t* life1, uint32_t* life2) {
  const int32_t plays = kmwemGetPlayCounter(WEM_PLAY_COUNT_TOTAL);
  onceOfMilestones(life0, plays, kPlayMilestones);
  if (plays == 1)
    once(life0, kLifeFirstPlay,
         "はじめてこの島に来たばかりだから<n>なにもかも珍しいでしょ？<p>ぶらぶら歩いて<n>いろんな人と話すといいよ！");
  onceOfMilestones(life0, kmwemGetPlayerLevel(), kLevelMilestones);
  onceOfMilestones(life0, kmwemGetTotalPlayTime(), kTimeMilestones);
  moneyNews(daily);
  nameNews();
  onceOfMilestones(life0, kmvoraGetCertNum(), kCertMilestones);
  crosswordNews(daily);
  onceOfMilestones(life0, kmvoraGetCrosswordCompNum(), kCrossMilestones);
  // The table counts in points, so 25 puzzles reach the exact row of 100, and the row of 9 is
  // first met by 3 puzzles (12 points).
  onceOfMilestones(life1, 4 * kmvoraGetJigsawNum(), kJigsawMilestones);
  onceOfMilestones(life1, kmvoraGetStarPanelCompNum(), kPanelMilestones);
  searchPathNews(life2);
}

// Facts about today alone; the coming days are left to weekAhead. The weekday numbers start with 0
// for Sunday.
void dayFacts(uint32_t* daily, const wemGameTime* now) {
  if (kmwemIsSalesDay(now))
    once(daily, kDailySale, "ところで、今日は特売日だね！<n>買い物に出かけてみるのもいいかもね！");
  const char* weekday = nullptr;
  if (now->week == 1 && kmwemGetStatueFlag(kStatueCrossword))
    weekday = "今日は月曜日！毎週、新しいクロスワードが<n>公開される日だよ！行ってみたら？";
  else if (now->week == 2)
    weekday = "今日は火曜日！<n>デイジー美容院が定休日だよ。";
  else if (now->week == 4)
    weekday = "今日は木曜日！<n>カトレアさんのお店は定休日だよ。";
  // On the other weekdays, or on a Monday without the crossword statue, nothing is told and the
  // bit stays clear.
  if (weekday) once(daily, kDailyWeekday, weekday);
  if (kmwemGetStatueFlag(kStatueResidents)) {
    static const char* const kAway[7] = {
        "えーと、今日会えそうにないのは…<n>チワワさんと、ペコン王子だね。<p>あと、ペンタゴン兄弟の弟二人もいないなあ。",
        "えーと、今日会えそうにないのは…<n>チワワさんと、ペコン王子だね。<p>あと、ペンタゴン兄弟の弟二人もいないなあ。<"
        "n>"
        "ま、明日になったら会えるさ。",
        "えーと、今日会えそうにないのは…<n>アメショー先生と、パコン王子だね。<p>会いにいっても無駄足になるだろうね。",
        "えーと、今日会えそうにないのは…<n>まず、チワワさんと、ペコン王子。<p>"
        "それから、ペンタゴン兄弟も今日は長男だけ。<n>"
        "お店はぜんぶ営業中だよ。",
        "えーと、今日会えそうにないのは…<n>アメショー先生と、パコン王子だね。",
        "えーと、今日会えそうにないのは…<n>チワワさんと、ペコン王子だね。<p>あと、ペンタゴン兄弟の弟二人もいないなあ。<"
        "n>"
        "ま、明日になったら会えるさ。",
        "えーと、今日会えそうにないのは…<n>アメショー先生と、パコン王子だね。<p>他に会えない人はいないみたい。<n>"
        "お店もぜんぶ営業中だよ。",
    };
    // The table has one text per weekday, so the range test guards the index.
    if (now->week >= 0 && now->week <= 6) once(daily, kDailyAway, kAway[now->week]);
  }
  // Ages on both sides of the wrap from 29 to 0 mean low tide, and 13 to 16 high tide. The two
  // share a bit, and other ages tell nothing.
  const int32_t age = kmwemCalcMoonAge(now);
  if (age == 0 || age == 1 || age == 28 || age == 29)
    once(daily, kDailyTide, "今日は、干潮だよ。<n>小島に渡ることができるよ。");
  else if (age >= 13 && age <= 16)
    once(daily, kDailyTide, "今日は、満潮だよ。<n>小島に渡ることはできないね！");
}

// Compares month and day only; the birth year plays no part. Used for today and for the days
// weekAhead walks through.
bool isBirthday(const wemGameTime& t) {
  const int32_t* birthday = kmwemGetPlayerBirthday();
  return t.month == birthday[1] && t.day == birthday[2];
}

// The days from the day after tomorrow up to the coming Sunday (none on a Saturday or a Sunday).
void weekAhead(uint32_t* weekly, const wemGameTime* now) {
  // Works on a copy, so the caller's time stays as it is. With the clock zeroed, the coming days
  // are judged at midnight instead of at the present hour.
  wemGameTime d = *now;
  d.hour = d.minute = d.second = 0;
  int32_t week = now->week;
  // Ends once Sunday (0) has been handled. From a Wednesday the steps are Thursday, skipped, then
  // Friday, Saturday and Sunday; from a Saturday the only step is the skipped Sunday.
  for (int32_t step = 0; week != 0 && step < 7; step++) {
    wemNextDay(&d.year, &d.month, &d.day);
    week = (week + 1) % 7;
    // wemNextDay gets only the year, month and day, so the weekday in the copy has to be moved on
    // by hand.
    d.week = week;
    if (step == 0) continue;  // tomorrow is not told
    if (kmwemIsSalesDay(&d))
      once(weekly, kWeeklySale, "あ、そうそう、今週は特売日があるみたい。<n>バーゲンだよ！見逃す手はないよね！");
    const int32_t age = kmwemCalcMoonAge(&d);
    if (age == 14)
      once(weekly, kWeeklyFullMoon, "あ、今週のうちに、満月の日がやってくるね。<n>満月の日は、赤い星が降ってくるよ。");
    if (age == 29)
      once(weekly, kWeeklyNewMoon, "あ、今週のうちに、新月の日がやってくるね。<n>新月の日は、赤い星が降ってくるよ。");
    if (isBirthday(d))
      once(weekly, kWeeklyBirthday,
           "あ！忘れちゃいけない、今週は<n><PN>の誕生日がやってくるね！<p>ちょっと早いけど、ハッピーバースデイ！<n>"
           "きみの幸せを祈ってるよ！");
  }
}

}  // namespace

// Starts a new talk and returns it with its tags expanded. Three cases exclude each other: the
// very first talk, the one-time talk after the seal statue, and the ordinary talk. Calling it has
// lasting effects, as it stores flags, the talk time, the money and the talk count, so it should
// run once per conversation.
char* kmwemMakeZizTalk() {
  const wemGameTime* now = kmwemUpdateGameTime();
  const wemDateTime nowDate = wemDateOf(*now);
  wemTalk[0] = 0;
  wemTalkEnd[0] = 0;
  wemTalkParagraphs = 0;
  const wemDateTime* last = kmwemGetLastPlayTime();
  wemDateTime* previous = kmwemGetPreviousPlayTime();
  GxoPrintf("lasttime: %d:%d:%d\n", now->hour, now->minute, now->second);
  GxoPrintf("playdata lasttime: %d:%d:%d\n", last->hour, last->minute, last->second);
  // wall-clock differences of the game's local dates and times, the same in every time zone
  const int64_t away = wemSecondsBetween(*last, nowDate);
  // Measured from the previous talk, whereas `away` runs from the last play. It must be taken
  // before the previous time is overwritten near the end.
  const int64_t sincePrevious = wemSecondsBetween(*previous, nowDate);
  const int64_t hours = sincePrevious / 3600, minutes = sincePrevious / 60;
  GxoPrintf("%ld:%ld:%ld\n", (long)(away / 86400), (long)hours, (long)minutes);

  uint32_t daily = kmwemGetTalkDailyFlags(), weekly = kmwemGetTalkWeeklyFlags();
  uint32_t life0 = kmwemGetTalkLifeFlags(0), life1 = kmwemGetTalkLifeFlags(1), life2 = kmwemGetTalkLifeFlags(2);
  // The first meeting comes before the statue talk, which then waits for the next call. Both set
  // the talked bit, so a following talk opens as a repeat visit, and both leave the closing line
  // empty.
  if (!(life0 & kLifeFirstTalk)) {
    life0 |= kLifeFirstTalk;
    daily |= kDailyTalked;
    kmwemAppendTalk(kFirstTalk);
  } else if (kmwemGetStatueFlag(kStatueSeal) && !(life0 & kLifeStatue)) {
    life0 |= kLifeStatue;
    daily |= kDailyTalked;
    kmwemAppendTalk(kStatueTalk);
  } else {
    greeting(&daily, now, away, hours, minutes);
    progress(&daily, &life0, &life1, &life2);
    dayFacts(&daily, now);
    weekAhead(&weekly, now);
    if (isBirthday(*now))
      once(&daily, kDailyBirthday,
           "そうそう！今日はまず、おめでとうと言おう！<n>ハッピーバースデイ、<PN>！<p>"
           "きみがいくつかは知らないけど、おめでとう！<n>"
           "誕生日ってのは、いいもんだね！");
    // Has no condition but its bit, so an ordinary talk that finds the bit clear has this line as
    // news even when nothing else is due.
    once(&daily, kDailyRank,
         "ふーむ、ところで、きみの星座…。<n><HORO>の幸運ランキングだけど…<p>今日のランクは<RANK_HORO>位だよ。<n>"
         "参考にしてね！");
    // With only a greeting in the buffer the join count is 0 and the closing line says there is no
    // news; a greeting and one item make 1 and give the plain farewell.
    std::strcpy(wemTalkEnd, wemTalkParagraphs > 0
                                ? "じゃ、今日も楽しく過ごしてね！"
                                : "と思ったけど・・・特になにもないなぁ<n>とりあえず、今日も楽しく過ごしてね！");
  }
  // The stages changed only local copies, so without these stores the same lines would be told
  // again in the next talk.
  kmwemSetTalkDailyFlags(daily);
  kmwemSetTalkWeeklyFlags(weekly);
  kmwemSetTalkLifeFlags(0, life0);
  kmwemSetTalkLifeFlags(1, life1);
  kmwemSetTalkLifeFlags(2, life2);

  *previous = nowDate;
  // Becomes the sum moneyNews compares with next time. It is stored after the first and the statue
  // talk as well, so the next ordinary talk has a basis.
  kmwemSetTalkMoney(kmwemGetPlayerMoney());
  // the count's setter books the diary events of the 50th, 100th ... talk
  kmwemSetPlayCounter(WEM_PLAY_COUNT_ZIZ, kmwemGetPlayCounter(WEM_PLAY_COUNT_ZIZ) + 1);
  return kmwemExpandDiaryTags(wemTalk);
}

// Expands the closing line only when it is asked for. The line is empty after a first or statue
// talk.
char* kmwemGetZizEndString() {
  GxoPrintf("noxendstring\n");
  return kmwemExpandDiaryTags(wemTalkEnd);
}
