// The newspaper window over a test disc: issue numbers, the article of the day (cut at 699 bytes,
// printed as text), the opening and closing delays, a missing or short month file (the paper shows
// without an article and the game goes on), and the window section after many openings.
#include "game/menu/hobiNewspaperWin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuWindowFixture.h"
#include "common/Sjis.h"
#include "game/hobi/hobiString.h"
#include "gxo/gxofont/GxoFont.h"
#include "tools/textdata/TextData.h"

namespace {

using quj_test::Sjis;

class Newspaper : public hobi_test::MenuWindowTest {
 protected:
  void SetUp() override {
    MenuWindowTest::SetUp();
    hobiNewspaperInit();
  }
  void Step(int n, uint32_t press = 0) { Frames(n, {hobiNewspaperUpdate}, press); }
  // A month file of the given Shift-JIS articles, day 1 first.
  static std::vector<uint8_t> Month(const std::vector<std::string>& articles) { return TextChunkFile(articles); }
  static void Open(int32_t year, int32_t month, int32_t day, int32_t week) {
    const int32_t t[7] = {year, month, day, 12, 0, 0, week};
    kmhobiOpenNewspaper(t);
  }
};

TEST(NewspaperIssue, DayOfTheYear) {
  const struct {
    int32_t year, month, day, issue;
  } cases[] = {{2006, 1, 1, 1},     {2006, 3, 1, 60}, {2008, 3, 1, 61}, {2006, 12, 31, 365},
               {2008, 12, 31, 366}, {2000, 3, 1, 61}, {1900, 3, 1, 60}, {2007, 2, 28, 59}};
  for (const auto& c : cases)
    EXPECT_EQ(hobiGetNewsIssue(c.year, c.month, c.day), c.issue) << c.year << "-" << c.month << "-" << c.day;
}

TEST_F(Newspaper, TheArticleOfTheDayIsCutAndPrintedAsText) {
  const std::string first = Sjis("ついたちの記事"), second = Sjis("ふつか 100%d%s<n>二行め");
  const std::string longArticle(800, 'a');
  MakeDisc({{"USRDIR/data/newsppr/mar.bin", Month({first, second, longArticle})}});
  StartDisc();
  const struct {
    int32_t day;
    std::string article;
  } cases[] = {{1, first}, {2, second}, {3, std::string(699, 'a')}};
  for (const auto& c : cases) {
    Open(2008, 3, c.day, 6);
    EXPECT_EQ(hobiNewspaperGetIssue(), 60 + c.day);
    EXPECT_EQ(hobiNewspaperGetArticle(), c.article) << c.day;
    // The per-cent signs of the article are drawn as they stand.
    if (c.day == 2) {
      Step(5);
      bool sawPercent = false;
      for (const hobi_test::Glyph& g : hobi_test::Glyphs(0)) sawPercent |= g.half && !g.blank;
      EXPECT_TRUE(sawPercent);
    }
    kmhobiCloseNewspaper();
    ASSERT_GT(FramesUntil([] { return kmhobiGetNewsStat() == 0; }, {hobiNewspaperUpdate}), 0);
  }
}

TEST_F(Newspaper, OpensOnTheFifthUpdateAndAnEarlyCloseStaysPending) {
  MakeDisc({{"USRDIR/data/newsppr/jan.bin", Month({Sjis("元日")})}});
  StartDisc();
  Open(2006, 1, 1, 0);
  EXPECT_EQ(hobiNewspaperGetIssue(), 1);
  EXPECT_EQ(kmhobiGetNewsStat(), -1);
  hobi_test::Run run = hobi_test::Capture([&] { Step(4); });
  EXPECT_TRUE(run.sounds.empty());
  EXPECT_EQ(hobiNewspaperGetState(), HOBI_NEWS_OPENING);
  run = hobi_test::Capture([&] { Step(1); });
  EXPECT_EQ(run.sounds, std::vector<int>{3});
  EXPECT_EQ(kmhobiGetNewsStat(), 1);
  kmhobiCloseNewspaper();
  kmhobiCloseNewspaper();
  ASSERT_GT(FramesUntil([] { return kmhobiGetNewsStat() == 0; }, {hobiNewspaperUpdate}), 0);

  // A close requested while opening: the paper opens and starts closing on the next update.
  Open(2006, 1, 1, 0);
  EXPECT_EQ(kmhobiCloseNewspaper(), 1);
  Step(5);
  EXPECT_EQ(hobiNewspaperGetState(), HOBI_NEWS_OPEN);
  EXPECT_EQ(kmhobiGetNewsStat(), -1);
  Step(1);
  EXPECT_EQ(hobiNewspaperGetState(), HOBI_NEWS_CLOSING);
  run = hobi_test::Capture([&] { Step(4); });
  EXPECT_TRUE(run.sounds.empty());
  run = hobi_test::Capture([&] { Step(1); });
  EXPECT_EQ(run.sounds, std::vector<int>{4});
  ASSERT_GT(FramesUntil([] { return kmhobiGetNewsStat() == 0; }, {hobiNewspaperUpdate}), 0);
  // A close outside opening and open is ignored.
  kmhobiCloseNewspaper();
  EXPECT_EQ(kmhobiGetNewsStat(), 0);
}

// A missing month file or one without the day's article: a log line, a paper without an article, and
// the window opens and closes as usual.
TEST_F(Newspaper, AMissingOrShortMonthFileShowsAnEmptyPaper) {
  std::vector<uint8_t> broken = Month({Sjis("一日")});
  broken.push_back(200);  // a size word cut short
  MakeDisc({{"USRDIR/data/newsppr/jan.bin", Month({Sjis("一日")})}, {"USRDIR/data/newsppr/feb.bin", broken}});
  StartDisc();
  const struct {
    int32_t month, day;
    const char* log;
  } cases[] = {{5, 3, "read disc0:/PSP_GAME/USRDIR/data/newsppr/may.bin failed"},
               {1, 20, "holds no article of day 20"},
               {2, 2, "holds no article of day 2"}};
  for (const auto& c : cases) {
    const hobi_test::Run run = hobi_test::Capture([&] { Open(2006, c.month, c.day, 1); });
    EXPECT_NE(run.log.find(c.log), std::string::npos) << run.log;
    EXPECT_STREQ(hobiNewspaperGetArticle(), "");
    Step(5);
    EXPECT_EQ(kmhobiGetNewsStat(), 1);
    kmhobiCloseNewspaper();
    ASSERT_GT(FramesUntil([] { return kmhobiGetNewsStat() == 0; }, {hobiNewspaperUpdate}), 0);
  }
}

TEST_F(Newspaper, FiftyOpeningsLeaveTheWindowSectionAsItWas) {
  MakeDisc({{"USRDIR/data/newsppr/dec.bin", Month(std::vector<std::string>(31, Sjis("島の新聞")))}});
  StartDisc();
  const int32_t freeBefore = GxoGetSectionFreeSize(8);
  for (int i = 0; i < 50; i++) {
    Open(2006, 12, 1 + i % 31, 5);
    Step(6);
    kmhobiCloseNewspaper();
    ASSERT_GT(FramesUntil([] { return kmhobiGetNewsStat() == 0; }, {hobiNewspaperUpdate}), 0);
  }
  EXPECT_EQ(GxoGetSectionFreeSize(8), freeBefore);
}

}  // namespace
