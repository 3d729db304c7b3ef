// The opening-screens windows: the quiz's and the colour chart's line splitting as tables, the quiz's
// answer frame and bar, the chart's rows and blinking bar, the colour therapy result's status, the
// date window's texts and forms, and today's ranking lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HobiTestUtil.h"
#include "common/Sjis.h"
#include "game/hobi/hobi2D.h"
#include "game/menu/hobiOpeningWin.h"
#include "game/state/voraFortuneData.h"
#include "game/state/wemDayRules.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"

namespace {

using quj_test::Sjis;

class OpeningWindows : public hobi_test::WindowTaskTest {
 protected:
  static void Frame(uint32_t pressed = 0) { hobi_test::UpdateFrame(hobiOpeningWinUpdate, pressed); }
  static hobiOpeningView V() { return hobiOpeningGetView(); }
};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; i++) out += s;
  return out;
}

struct SplitCase {
  std::string question;  // UTF-8
  std::string line1, line2;
  float width1, width2;
};

TEST_F(OpeningWindows, TheQuizSplitsItsQuestionIntoTwoLinesOf28Units) {
  const std::string a = "あ";
  const SplitCase cases[] = {
      {"abc", "abc", "", 24, 0},
      {Repeat("a", 28), Repeat("a", 28), "", 224, 0},
      {Repeat("a", 30), Repeat("a", 28), "aa", 224, 16},
      {Repeat("a", 60), Repeat("a", 28), Repeat("a", 28), 224, 224},  // the rest is not shown
      {"ab<n>cd", "ab", "cd", 16, 16},
      {Repeat(a, 14) + "。" + "い", Repeat(a, 14) + "。", "い", 224, 16},       // a closing mark stays on line 1
      {Repeat(a, 14) + "。", Repeat(a, 14) + "。", "", 224, 0},                 // and nothing is left for line 2
      {"<col.RED>" + a + "</col>い", "<col.RED>" + a + "</col>い", "", 32, 0},  // tags take no width
      {"ab<n>" + Repeat("c", 30), "ab", Repeat("c", 28), 16, 224},
  };
  for (const SplitCase& c : cases) {
    hobiOpeningWinInit();
    kmhobiOpenQuiz2Win(Sjis(c.question).c_str(), Sjis("はい<n>いいえ").c_str());
    const hobiOpeningView v = V();
    SCOPED_TRACE(c.question);
    EXPECT_EQ(std::string(v.quizLine1), Sjis(c.line1));
    EXPECT_EQ(std::string(v.quizLine2), Sjis(c.line2));
    EXPECT_EQ(v.quizTwoLines, c.line2.empty() ? 0 : 1);
    EXPECT_EQ(v.quizWidth1, c.width1);
    EXPECT_EQ(v.quizWidth2, c.width2);
  }
}

TEST_F(OpeningWindows, TheColourChartBreaksOnlyAtTwoByteCharacters) {
  const std::string a = "あ";
  const SplitCase cases[] = {
      {Repeat("a", 40), Repeat("a", 40), "", 320, 0},  // half-width never breaks
      {Repeat(a, 14) + "a" + "い", Repeat(a, 14) + "a", "い", 232, 16},
      {Repeat(a, 14) + "、" + "い", Repeat(a, 14) + "、", "い", 224, 16},
      {"直感で下の２色から<n>気に入った色を選んでください。", "直感で下の２色から", "気に入った色を選んでください。",
       144, 224},  // the closing mark after 28 units stays and takes no width
  };
  for (const SplitCase& c : cases) {
    hobiOpeningWinInit();
    kmhobiOpenColorTherapy(Sjis(c.question).c_str(), 1, 6);
    const hobiOpeningView v = V();
    SCOPED_TRACE(c.question);
    EXPECT_EQ(std::string(v.chartLine1), Sjis(c.line1));
    EXPECT_EQ(std::string(v.chartLine2), Sjis(c.line2));
    EXPECT_EQ(v.chartWidth1, c.width1);
    EXPECT_EQ(v.chartWidth2, c.width2);
  }
}

TEST_F(OpeningWindows, TheQuizAnswerFrameAndItsBar) {
  kmhobiOpenQuiz2Win(Sjis("どっち？").c_str(), Sjis("はい<n>いいえ").c_str());
  EXPECT_EQ(V().quizAnswerFrameW, 80.0f);  // 8 x 6 + 16, and 16 more
  kmhobiOpenQuiz2Win("ignored", "x<n>y");
  EXPECT_EQ(V().quizAnswerFrameW, 80.0f);
  EXPECT_EQ(V().quizState, HOBI_OPENING_OPENED);
  struct Step {
    uint32_t pressed;
    int32_t select;
  } steps[] = {{0, 0},
               {QUJ_PAD_UP, 1},
               {QUJ_PAD_DOWN, 0},
               {QUJ_PAD_DOWN, 1},
               {QUJ_PAD_UP | QUJ_PAD_DOWN, 1},
               {QUJ_PAD_CIRCLE, 1}};
  for (const Step& s : steps) {
    const hobi_test::Run run = hobi_test::Capture([&] { Frame(s.pressed); });
    EXPECT_TRUE(run.sounds.empty());
    EXPECT_EQ(kmhobiGetQuiz2Select(), s.select) << s.pressed;
  }
  EXPECT_EQ(V().quizState, HOBI_OPENING_SHOWN);
  kmhobiCloseQuiz2Win();
  Frame();
  EXPECT_EQ(V().quizState, HOBI_OPENING_CLOSED);
  EXPECT_EQ(kmhobiGetQuiz2Select(), 1);  // read after the close
  // A close before the window was shown takes effect after one shown frame.
  kmhobiOpenQuiz2Win("q", "a<n>b");
  EXPECT_EQ(kmhobiGetQuiz2Select(), 0);
  kmhobiCloseQuiz2Win();
  Frame();
  EXPECT_EQ(V().quizState, HOBI_OPENING_SHOWN);
  Frame();
  EXPECT_EQ(V().quizState, HOBI_OPENING_CLOSED);
}

TEST_F(OpeningWindows, TheChartRowsAndTheBlinkingBar) {
  EXPECT_EQ(std::string(hobiColorTherapyName(2)), Sjis("オレンジ"));
  EXPECT_EQ(std::string(hobiColorTherapyName(12)), Sjis("　"));
  kmhobiOpenColorTherapy("q", 3, 3);  // the same colour twice is allowed
  Frame();
  const int32_t bar = V().chartBar;
  ASSERT_GE(bar, 0);
  EXPECT_EQ(Gxo2DGetSpriteY(bar), 120.0f);
  Frame(QUJ_PAD_UP);  // up on row 1: nothing
  EXPECT_EQ(kmhobiGetColorTherapySelect(), 0);
  Frame(QUJ_PAD_DOWN);
  EXPECT_EQ(kmhobiGetColorTherapySelect(), 1);
  EXPECT_EQ(Gxo2DGetSpriteY(bar), 168.0f);
  Frame(QUJ_PAD_UP | QUJ_PAD_DOWN);  // up wins
  EXPECT_EQ(kmhobiGetColorTherapySelect(), 0);
  // The bar switches every 13 frames.
  std::vector<int> shown;
  for (int i = 0; i < 26; i++) {
    Frame();
    shown.push_back(Gxo2DGetSpriteDisp(bar));
  }
  EXPECT_EQ(shown[10], 1);
  EXPECT_EQ(shown[11], 0);
  EXPECT_EQ(shown[23], 0);
  EXPECT_EQ(shown[24], 1);
  kmhobiCloseColorTherapy();
  Frame();
  EXPECT_EQ(V().chartState, HOBI_OPENING_CLOSING);
  for (int i = 0; i < 4 && V().chartState != HOBI_OPENING_CLOSED; i++) Frame();
  EXPECT_EQ(V().chartState, HOBI_OPENING_CLOSED);
}

TEST_F(OpeningWindows, TheColourTherapyResultOpensShowsAndCloses) {
  const std::string title = Sjis("今日のあなたのコンディション");
  kmhobiOpenColorTherapyResult(title.c_str(), "text");
  EXPECT_EQ(V().resultTitleX, 128.0f);
  EXPECT_EQ(kmhobiGetColorTherapyResultStat(), HOBI_PANEL_MOVING);
  kmhobiCloseColorTherapyResult();  // during the opening zoom: once shown
  std::vector<int32_t> stats;
  for (int i = 0; i < 60 && kmhobiGetColorTherapyResultStat() != HOBI_PANEL_CLOSED; i++) {
    Frame();
    if (stats.empty() || stats.back() != kmhobiGetColorTherapyResultStat())
      stats.push_back(kmhobiGetColorTherapyResultStat());
  }
  EXPECT_EQ(stats, (std::vector<int32_t>{2, 1, 2, 0}));  // opening, shown, closing, closed
}

TEST_F(OpeningWindows, TheDateTextsAndDaysPlayed) {
  wemGameTime& now = *kmwemGetGameTime();
  wemDateTime& start = *kmwemGetDiaryStartDay();
  const wemGameTime saved = now;
  const wemDateTime savedStart = start;
  now = wemGameTime{2007, 3, 1, 12, 0, 0, 5, 0};
  struct Case {
    wemDateTime start;
    const char* days;
  } cases[] = {
      {{2007, 3, 1, 0, 0, 0, 4}, "total   0days"},
      {{2007, 3, 2, 0, 0, 0, 5}, "total   0days"},  // not later than the first day
      {{2007, 2, 1, 0, 0, 0, 4}, "total  28days"},
      {{2001, 1, 1, 0, 0, 0, 1}, "total 999days"},
  };
  for (const Case& c : cases) {
    hobiOpeningWinInit();
    start = c.start;
    kmhobiOpenDateWin(HOBI_DATE_TEXT_ONLY);
    EXPECT_EQ(std::string(V().daysText), c.days);
  }
  // The weekday comes from the game time's field, not from the date.
  EXPECT_EQ(std::string(V().dateText), Sjis("2007年03月01日 [fri]"));
  kmhobiOpenDateWin(HOBI_DATE_PICTURE);  // ignored while open
  EXPECT_EQ(V().dateForm, HOBI_DATE_TEXT_ONLY);
  EXPECT_EQ(kmhobiCloseDateWin(), 1);
  EXPECT_EQ(V().dateState, HOBI_OPENING_CLOSED);

  kmhobiOpenDateWin(HOBI_DATE_PICTURE);
  Frame();
  EXPECT_EQ(V().dateState, HOBI_OPENING_SHOWN);
  kmhobiOpenTodayRanking();  // shares the opening pictures: refused while the date stands on them
  EXPECT_EQ(V().rankState, HOBI_OPENING_CLOSED);
  EXPECT_EQ(kmhobiCloseDateWin(), 0);
  for (int i = 0; i < 4 && V().dateState != HOBI_OPENING_CLOSED; i++) Frame();
  EXPECT_EQ(V().dateState, HOBI_OPENING_CLOSED);
  now = saved;
  start = savedStart;
}

TEST_F(OpeningWindows, TodaysRankingLines) {
  const int32_t sign = kmwemGetPlayerHoroscope(), blood = kmwemGetPlayerBlood(), zodiac = kmwemGetPlayerZodiac();
  const int32_t rank = kmvoraGetTodayRank();
  kmwemSetPlayerHoroscope(0);
  kmwemSetPlayerBlood(3);
  kmwemSetPlayerZodiac(2);
  kmvoraSetTodayRank(17);
  kmvoraSetTodayBest(1, 11, 0);
  kmhobiOpenTodayRanking();
  const std::string player = std::string(kmwemGetHoroscopeName(0)) + Sjis("×ＡＢ型×寅 ＝ 17/576位");
  EXPECT_EQ(std::string(V().rankPlayer), player);
  EXPECT_EQ(V().rankPlayerX, 240.0f - 4.0f * float(player.size()));
  EXPECT_EQ(std::string(V().rankTop), Sjis("ＴＯＰランキング ＝ ") + kmwemGetHoroscopeName(1) + Sjis("×Ａ型×亥"));
  // Every sign with the longest blood and zodiac names and the last place: nothing is cut.
  for (int32_t s = 0; s < 12; s++) {
    hobiOpeningWinInit();
    kmwemSetPlayerHoroscope(s);
    kmvoraSetTodayRank(576);
    kmvoraSetTodayBest(s, 11, 3);
    kmhobiOpenTodayRanking();
    EXPECT_EQ(std::string(V().rankPlayer), std::string(kmwemGetHoroscopeName(s)) + Sjis("×ＡＢ型×寅 ＝ 576/576位"));
    EXPECT_EQ(std::string(V().rankTop), Sjis("ＴＯＰランキング ＝ ") + kmwemGetHoroscopeName(s) + Sjis("×ＡＢ型×亥"));
  }
  Frame();
  EXPECT_EQ(V().rankState, HOBI_OPENING_SHOWN);
  kmhobiCloseTodayRanking();
  for (int i = 0; i < 4 && V().rankState != HOBI_OPENING_CLOSED; i++) Frame();
  EXPECT_EQ(V().rankState, HOBI_OPENING_CLOSED);
  kmwemSetPlayerHoroscope(sign);
  kmwemSetPlayerBlood(blood);
  kmwemSetPlayerZodiac(zodiac);
  kmvoraSetTodayRank(rank);
}

}  // namespace
