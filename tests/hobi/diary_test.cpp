// The diary window: the calendar of the game month with today's cell and the newspaper marks, the
// cursor and the month limits, the text cut into pages, the day change on a page, and the paper of a
// read day opened from its page and closed back to the same page and calendar cell.
#include "game/menu/hobiDiaryWin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuWindowFixture.h"
#include "common/Sjis.h"
#include "game/menu/hobiNewspaperWin.h"
#include "game/state/hobiSmallData.h"
#include "game/state/wemDate.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "tools/textdata/TextData.h"

namespace {

class Diary : public hobi_test::MenuWindowTest {
 protected:
  void SetUp() override {
    MenuWindowTest::SetUp();
    kmhobiClearNewsReadFlags();
    hobiNewspaperInit();
    hobiDiaryInit();
  }
  void TearDown() override {
    kmhobiClearNewsReadFlags();
    kmwemClearPlayData();
    kmwemResetGameTimeOffset();
    MenuWindowTest::TearDown();
  }
  void Step(int n, uint32_t press = 0) { Frames(n, {hobiDiaryUpdate, hobiNewspaperUpdate}, press); }
  static void Today(int32_t year, int32_t month, int32_t day) {
    kmwemSetGameTime(year, month, day, 12, 0, 0);
    kmwemUpdateGameTime();
    ASSERT_EQ(kmwemGetGameTime()->day, day);
  }
  static float CellU(int32_t i) { return Gxo2DGetSpriteU0(hobiDiaryGetCellSprite(i)); }
  static bool Shown(int32_t sprite) { return sprite >= 0 && Gxo2DGetSpriteDisp(sprite) == 1; }
  // From the calendar to the page of the day under the cursor.
  void ToPage() {
    Step(1, QUJ_PAD_CIRCLE);
    Step(6);
    ASSERT_EQ(kmhobiGetDiaryStat(), HOBI_DIARY_PAGE);
  }
  static void SetRead(int32_t year, int32_t month, int32_t day) {
    wemGameTime t = {};
    t.year = year;
    t.month = month;
    t.day = day;
    kmhobiSetNewsReadFlag(&t);
  }
};

// 15 July 2006 is a Saturday; 1 July 2006 as well, so today is cell 6 + 14 = 20.
TEST_F(Diary, TheCalendarOfTheGameMonthWithTodayAndTheMarks) {
  Today(2006, 7, 15);
  SetRead(2005, 7, 3);  // a read flag belongs to a day of the year
  EXPECT_EQ(kmhobiOpenDiary(), 1);
  hobiDiaryView v = hobiDiaryGetView();
  EXPECT_EQ(v.year, 2006);
  EXPECT_EQ(v.month, 7);
  EXPECT_EQ(v.firstWeek, 6);
  EXPECT_EQ(v.days, 31);
  EXPECT_EQ(v.column, 6);
  EXPECT_EQ(v.row, 2);
  const struct {
    int32_t cell;
    float u;
  } cells[] = {{0, 0}, {5, 0}, {6, 32}, {20, 64}, {21, 32}, {36, 32}, {37, 0}, {41, 0}};
  for (const auto& c : cells) EXPECT_EQ(CellU(c.cell), c.u) << c.cell;
  EXPECT_TRUE(Shown(hobiDiaryGetMarkSprite(3)));
  EXPECT_FALSE(Shown(hobiDiaryGetMarkSprite(4)));
  EXPECT_EQ(Gxo2DGetSpriteX(hobiDiaryGetMarkSprite(3)), 128 + 32 * 1);  // cell 8: column 1, row 1
  EXPECT_EQ(Gxo2DGetSpriteY(hobiDiaryGetMarkSprite(3)), 48 + 32 * 1);

  // R to August: no today cell; the mark of 3 August is not set. L twice to June.
  Step(1, QUJ_PAD_R);
  v = hobiDiaryGetView();
  EXPECT_EQ(v.month, 8);
  EXPECT_EQ(CellU(20), 32);
  EXPECT_FALSE(Shown(hobiDiaryGetMarkSprite(3)));
  EXPECT_EQ(v.column, 6);  // the cursor stays in its cell
  // Cross closes; opening again shows the game month whatever was shown last.
  Step(1, QUJ_PAD_CROSS);
  EXPECT_EQ(kmhobiGetDiaryStat(), HOBI_DIARY_CLOSED);
  kmhobiOpenDiary();
  EXPECT_EQ(hobiDiaryGetView().month, 7);
  EXPECT_EQ(CellU(20), 64);
}

TEST_F(Diary, CursorWrapsAndTheMonthStopsAtTheLimits) {
  Today(1752, 1, 1);  // a Saturday by the calendar of today
  kmhobiOpenDiary();
  EXPECT_EQ(hobiDiaryGetView().column, 6);
  Step(1, QUJ_PAD_UP);
  EXPECT_EQ(hobiDiaryGetView().row, 5);
  Step(1, QUJ_PAD_DOWN);
  EXPECT_EQ(hobiDiaryGetView().row, 0);
  Step(1, QUJ_PAD_RIGHT);
  EXPECT_EQ(hobiDiaryGetView().column, 0);
  // Circle on a blank cell is refused and the calendar stays.
  EXPECT_EQ(hobi_test::Capture([&] { Step(1, QUJ_PAD_CIRCLE); }).sounds, std::vector<int>{2});
  EXPECT_EQ(kmhobiGetDiaryStat(), HOBI_DIARY_CALENDAR);
  Step(1, QUJ_PAD_L);
  EXPECT_EQ(hobiDiaryGetView().year, 1752);
  EXPECT_EQ(hobiDiaryGetView().month, 1);
  Step(1, QUJ_PAD_CROSS);

  Today(9999, 12, 31);
  kmhobiOpenDiary();
  Step(1, QUJ_PAD_R);
  EXPECT_EQ(hobiDiaryGetView().year, 9999);
  EXPECT_EQ(hobiDiaryGetView().month, 12);
  Step(1, QUJ_PAD_L);
  EXPECT_EQ(hobiDiaryGetView().month, 11);
}

TEST(DiaryText, PagesOfFourLines) {
  static char pages[kHobiDiaryPages][kHobiDiaryPageBytes];
  const std::string line14(28, 'a');  // a full line of 28 bytes
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> expected;
  } cases[] = {
      {"empty", "", {""}},
      {"four lines ending in a break", "a<n>b<n>c<n>d<n>", {"a<n>b<n>c<n>d"}},
      {"a fifth line starts page 2", "a<n>b<n>c<n>d<n>e", {"a<n>b<n>c<n>d", "e"}},
      {"a full line runs on", line14 + "x<n>y", {line14 + "x<n>y"}},
      {"four full lines", line14 + line14 + line14 + line14 + "z", {line14 + line14 + line14 + line14, "z"}},
      {"two breaks after the fourth line", "a<n>b<n>c<n>d<n><n>e", {"a<n>b<n>c<n>d", "e"}},
  };
  for (const auto& c : cases) {
    const int32_t n = hobiDiaryLayoutText(c.text.c_str(), pages);
    ASSERT_EQ(n, int32_t(c.expected.size())) << c.what;
    for (int32_t p = 0; p < n; p++) EXPECT_EQ(pages[p], c.expected[size_t(p)]) << c.what << " page " << p;
  }
  // A text longer than the pages hold stops at the last page, every page NUL-terminated.
  std::string flood;
  for (int i = 0; i < 200; i++) flood += "<n>";
  flood += std::string(9000, 'q');
  EXPECT_EQ(hobiDiaryLayoutText(flood.c_str(), pages), kHobiDiaryPages);
  for (const auto& page : pages) EXPECT_LT(std::string(page).size(), size_t(kHobiDiaryPageBytes));
}

TEST_F(Diary, TheDayChangesOnAPage) {
  Today(2008, 4, 10);
  kmhobiOpenDiary();
  ToPage();
  EXPECT_EQ(hobiDiaryGetView().pageCount, 1);  // today's page is empty
  EXPECT_EQ(hobiDiaryGetView().arrowShown, 0);
  const struct {
    uint32_t press;
    int32_t year, month, day;
  } steps[] = {{QUJ_PAD_RIGHT, 2008, 4, 11},
               {QUJ_PAD_L, 2008, 3, 11},
               {QUJ_PAD_L | QUJ_PAD_RIGHT, 2008, 3, 11},  // two at once change nothing
               {QUJ_PAD_RIGHT, 2008, 3, 12}};
  for (const auto& s : steps) {
    Step(1, s.press);
    const hobiDiaryView v = hobiDiaryGetView();
    EXPECT_EQ(v.year * 10000 + v.month * 100 + v.day, s.year * 10000 + s.month * 100 + s.day) << s.press;
  }
  // 31 March: L gives 29 February in 2008; right on the last day stays.
  for (int i = 0; i < 19; i++) Step(1, QUJ_PAD_RIGHT);
  EXPECT_EQ(hobiDiaryGetView().day, 31);
  Step(1, QUJ_PAD_L);
  EXPECT_EQ(hobiDiaryGetView().month, 2);
  EXPECT_EQ(hobiDiaryGetView().day, 29);
  Step(1, QUJ_PAD_RIGHT);
  EXPECT_EQ(hobiDiaryGetView().day, 29);
  EXPECT_EQ(hobiDiaryGetView().week, 5);  // 29 February 2008 was a Friday
  // December of the year before from January, and the moon picture stays inside the picture sheet.
  for (int i = 0; i < 3; i++) Step(1, QUJ_PAD_L);
  EXPECT_EQ(hobiDiaryGetView().year, 2007);
  EXPECT_EQ(hobiDiaryGetView().month, 11);
  Today(1752, 1, 5);
  Step(1, QUJ_PAD_CROSS);
  Step(6);
  EXPECT_GE(Gxo2DGetSpriteU0(hobiDiaryGetMoonSprite()), 0);
  EXPECT_GE(Gxo2DGetSpriteV0(hobiDiaryGetMoonSprite()), 48);
}

// Left on a month's first day keeps the page on day 1, right on its last day keeps it there: months of
// 31 and 30 days and February of a leap year and of a common one.
TEST_F(Diary, APageStaysOnTheFirstAndLastDayOfItsMonth) {
  const struct {
    int32_t year, month, day;
    uint32_t press;
    int32_t week;
  } cases[] = {
      {2006, 7, 1, QUJ_PAD_LEFT, 6},   {2006, 7, 31, QUJ_PAD_RIGHT, 1}, {2006, 6, 30, QUJ_PAD_RIGHT, 5},
      {2008, 2, 29, QUJ_PAD_RIGHT, 5}, {2007, 2, 28, QUJ_PAD_RIGHT, 3}, {2008, 3, 1, QUJ_PAD_LEFT, 6},
      {2007, 2, 1, QUJ_PAD_LEFT, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.year * 10000 + c.month * 100 + c.day);
    Today(c.year, c.month, c.day);
    kmhobiOpenDiary();
    ToPage();
    for (int i = 0; i < 2; i++) {
      Step(1, c.press);
      const hobiDiaryView v = hobiDiaryGetView();
      EXPECT_EQ(v.year * 10000 + v.month * 100 + v.day, c.year * 10000 + c.month * 100 + c.day);
      EXPECT_EQ(v.week, c.week);
    }
    Step(1, QUJ_PAD_CROSS);
    Step(6);
    Step(1, QUJ_PAD_CROSS);
    ASSERT_EQ(kmhobiGetDiaryStat(), HOBI_DIARY_CLOSED);
  }
}

// A day of five lines: the first page holds four with the arrow shown, down turns to the fifth and
// hides the arrow, down on the last page and up on the first change nothing.
TEST_F(Diary, AFiveLineDayPagesWithUpAndDown) {
  // Play began on 1 April 2008 and goes on on the 10th: two gambles won and level 5 reached, then
  // midnight passes and the 10th's entry is written.
  Today(2008, 4, 10);
  *kmwemGetDiaryStartDay() = {2008, 4, 1, 0, 0, 0, 2};
  const wemDateTime now = wemDateOf(*kmwemGetGameTime());
  kmwemSetLastPlayTime(&now);
  kmwemSetDiaryToday(kmWemDiaryCount(kmwemGetGameTime()));
  kmwemClearDiaryToday(true);
  kmwemSetPlayerNickName(quj_test::Sjis("ルル").c_str());
  kmwemIncGambleWin();
  kmwemIncGambleWin();
  kmwemSetEventDiaryFlag(21);
  Today(2008, 4, 11);
  kmwemMakeDiaryDuringPlay();

  kmhobiOpenDiary();
  Step(1, QUJ_PAD_LEFT);
  ToPage();
  hobiDiaryView v = hobiDiaryGetView();
  ASSERT_EQ(v.day, 10);
  ASSERT_EQ(v.pageCount, 2);
  EXPECT_EQ(v.page, 0);
  EXPECT_EQ(v.arrowShown, 1);
  EXPECT_EQ(std::string(hobiDiaryGetPage(0)),
            quj_test::Sjis("ルル<n>今日でギャンブル2連勝！<n>ルル<n>レベル５に到達。"));
  EXPECT_EQ(std::string(hobiDiaryGetPage(1)), quj_test::Sjis("少したくましくなった。"));
  const struct {
    uint32_t press;
    int32_t page, arrow;
  } steps[] = {{QUJ_PAD_DOWN, 1, 0}, {QUJ_PAD_DOWN, 1, 0}, {QUJ_PAD_UP, 0, 1}, {QUJ_PAD_UP, 0, 1}};
  for (const auto& s : steps) {
    Step(1, s.press);
    v = hobiDiaryGetView();
    EXPECT_EQ(v.page, s.page) << s.press;
    EXPECT_EQ(v.arrowShown, s.arrow) << s.press;
    EXPECT_EQ(v.day, 10);
  }
  // Another day starts on its first page.
  Step(1, QUJ_PAD_LEFT);
  Step(1, QUJ_PAD_RIGHT);
  EXPECT_EQ(hobiDiaryGetView().page, 0);
}

// The paper of a read day opens from its page; cross closes it and the same page comes back, and
// cross on the page puts the calendar's cursor on that day.
TEST_F(Diary, TheReadDaysPaperOpensFromItsPage) {
  MakeDisc({{"USRDIR/data/newsppr/may.bin", TextChunkFile(std::vector<std::string>(31, "news"))}});
  StartDisc();
  Today(2006, 5, 20);
  SetRead(2006, 5, 3);
  kmhobiOpenDiary();
  // Triangle on today's page: not read, refused.
  ToPage();
  EXPECT_EQ(hobi_test::Capture([&] { Step(1, QUJ_PAD_TRIANGLE); }).sounds, std::vector<int>{2});
  // Left to 3 May (17 days back).
  for (int i = 0; i < 17; i++) Step(1, QUJ_PAD_LEFT);
  ASSERT_EQ(hobiDiaryGetView().day, 3);
  EXPECT_EQ(hobi_test::Capture([&] { Step(1, QUJ_PAD_TRIANGLE); }).sounds, std::vector<int>{0});
  EXPECT_EQ(kmhobiGetDiaryStat(), HOBI_DIARY_TO_NEWSPAPER);
  ASSERT_GT(FramesUntil([] { return kmhobiGetNewsStat() == 1; }, {hobiDiaryUpdate, hobiNewspaperUpdate}), 0);
  EXPECT_EQ(hobiNewspaperGetIssue(), 123);
  EXPECT_STREQ(hobiNewspaperGetArticle(), "news");
  Step(1, QUJ_PAD_CROSS);
  EXPECT_EQ(kmhobiGetDiaryStat(), HOBI_DIARY_NEWSPAPER_CLOSING);
  ASSERT_GT(FramesUntil([] { return kmhobiGetDiaryStat() == HOBI_DIARY_PAGE; }, {hobiDiaryUpdate, hobiNewspaperUpdate}),
            0);
  EXPECT_EQ(hobiDiaryGetView().day, 3);
  EXPECT_EQ(hobiDiaryGetView().month, 5);
  Step(1, QUJ_PAD_CROSS);
  Step(6);
  ASSERT_EQ(kmhobiGetDiaryStat(), HOBI_DIARY_CALENDAR);
  // 1 May 2006 was a Monday: day 3 is cell 3.
  EXPECT_EQ(hobiDiaryGetView().column, 3);
  EXPECT_EQ(hobiDiaryGetView().row, 0);
  EXPECT_TRUE(Shown(hobiDiaryGetMarkSprite(3)));
}

// Fifty openings of the calendar, a page and a read day's paper leave the window section as it was.
TEST_F(Diary, FiftyOpeningsLeaveTheWindowSectionAsItWas) {
  MakeDisc({{"USRDIR/data/newsppr/may.bin", TextChunkFile(std::vector<std::string>(31, "news"))}});
  StartDisc();
  Today(2006, 5, 4);
  SetRead(2006, 5, 3);
  const int32_t freeBefore = GxoGetSectionFreeSize(8);
  for (int i = 0; i < 50; i++) {
    ASSERT_EQ(kmhobiOpenDiary(), 1);
    Step(1, QUJ_PAD_LEFT);  // 3 May
    ToPage();
    Step(1, QUJ_PAD_TRIANGLE);
    ASSERT_GT(FramesUntil([] { return kmhobiGetNewsStat() == 1; }, {hobiDiaryUpdate, hobiNewspaperUpdate}), 0);
    ASSERT_STREQ(hobiNewspaperGetArticle(), "news");
    Step(1, QUJ_PAD_CROSS);
    ASSERT_GT(
        FramesUntil([] { return kmhobiGetDiaryStat() == HOBI_DIARY_PAGE; }, {hobiDiaryUpdate, hobiNewspaperUpdate}), 0);
    Step(1, QUJ_PAD_CROSS);
    Step(6);
    Step(1, QUJ_PAD_CROSS);
    ASSERT_GT(
        FramesUntil([] { return kmhobiGetDiaryStat() == HOBI_DIARY_CLOSED; }, {hobiDiaryUpdate, hobiNewspaperUpdate}),
        0);
  }
  EXPECT_EQ(GxoGetSectionFreeSize(8), freeBefore);
}

}  // namespace
