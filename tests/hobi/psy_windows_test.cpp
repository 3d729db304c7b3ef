// The psychology test windows: the pictures' sheets and cells, the picture choice window's layout for
// two and three rows and its wrapping cursor, the result page's title and marks, the analysis menu's
// farewell row, and the titles' places on the analysis and answer pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HobiTestUtil.h"
#include "common/Sjis.h"
#include "game/hobi/hobi2D.h"
#include "game/menu/hobiPsyTestWin.h"
#include "game/state/voraEventFlag.h"

namespace {

using quj_test::Sjis;

// Drives the windows through their open and close calls and reads back the view and the sprites it
// names; only the picture-cell test is a plain calculation without the fixture. Frame runs one
// update with the given buttons, and tests step it where a window must move, open or close before
// it can be checked. Loops over cases initialise the module again on every pass, so a window left
// open by one case does not carry into the next.
class PsyWindows : public hobi_test::WindowTaskTest {
 protected:
  static void Frame(uint32_t pressed = 0) { hobi_test::UpdateFrame(hobiPsyTestUpdate, pressed); }
  static hobiPsyView V() { return hobiPsyGetView(); }
};

// A sheet holds 25 cells of 48 units, five to a row: picture 67 is cell 17 of sheet 2, so column 2
// and row 3 give (96, 144). Numbers outside 0 to 67 are clamped, which is why 70 matches 67 and -3
// matches 0.
TEST(PsyPictures, NumbersToSheetsAndCells) {
  struct Case {
    int32_t picture, sheet;
    float u, v;
  } cases[] = {{0, 0, 0, 0}, {24, 0, 192, 192}, {25, 1, 0, 0}, {67, 2, 96, 144}, {70, 2, 96, 144}, {-3, 0, 0, 0}};
  for (const Case& c : cases) {
    const hobiPsyPictureCell cell = hobiPsyPictureCellOf(c.picture);
    EXPECT_EQ(cell.sheet, c.sheet) << c.picture;
    EXPECT_EQ(cell.u, c.u) << c.picture;
    EXPECT_EQ(cell.v, c.v) << c.picture;
  }
}

TEST_F(PsyWindows, ThePictureWindowForTwoAndThreeRowsAndItsCursor) {
  struct Case {
    const char* text;
    int32_t rows;
    float frameY, frameH;
  } cases[] = {{"a<n>b", 2, 88, 120}, {"a<n>b<n>c", 3, 32, 176}, {"a<n>b<n>c<n>d", 3, 32, 176}};
  // The fourth line of the last case adds no row, as the count stops at three.
  for (const Case& c : cases) {
    hobiPsyTestInit();
    kmhobiOpenPsyPicture(c.text, 3, 30, 70);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(V().pictureRows, c.rows);
    float w = 0, h = 0, x = 0, y = 0;
    hobiGetSpriteRect(V().pictureFrameTop, &w, &h, &x, &y);
    EXPECT_EQ(x, 232.0f);
    EXPECT_EQ(y, c.frameY);
    // The cursor wraps both ways; the bar follows its row.
    Frame();
    std::vector<int32_t> rows;
    for (uint32_t key : {QUJ_PAD_UP, QUJ_PAD_UP, QUJ_PAD_DOWN, QUJ_PAD_DOWN, QUJ_PAD_DOWN}) {
      Frame(key);
      rows.push_back(kmhobiGetPsyPictureCursor());
      // The bottom row stays at 168 for either count; a third row is added above, so row 0 moves
      // from 112 up to 56.
      EXPECT_EQ(Gxo2DGetSpriteY(V().pictureBar), 112 - 56.0f * float(c.rows - 2) + 56.0f * float(rows.back()));
    }
    const int32_t last = c.rows - 1;
    // From row 0, three rows give 2, 1, 2, 0, 1 and two rows give 1, 0, 1, 0, 1.
    EXPECT_EQ(rows, (std::vector<int32_t>{last, last - 1, last, 0, 1}));
    kmhobiClosePsyPicture();
    for (int i = 0; i < 5 && kmhobiGetPsyPictureState() != HOBI_PSY_PICTURE_CLOSED; i++) Frame();
    EXPECT_EQ(kmhobiGetPsyPictureState(), HOBI_PSY_PICTURE_CLOSED);
    EXPECT_EQ(kmhobiGetPsyPictureCursor(), 1);  // the answer stays readable after the close
  }
}

TEST_F(PsyWindows, TheResultPageTitleAndMarks) {
  struct Case {
    int32_t trait, degree, marks;
  } cases[] = {{19, 5, 3}, {0, 0, 0}, {7, 2, 2}};
  for (const Case& c : cases) {
    hobiPsyTestInit();
    kmhobiOpenPsyResult(kmhobiGetPsyTraitName(c.trait), "text", c.degree);
    const std::string title = V().resultTitle;
    EXPECT_EQ(title, Sjis("あなたの") + kmhobiGetPsyTraitName(c.trait));
    // "不思議ちゃん度" gives the longest title that fits.
    if (c.trait == 19) {
      // Shift-JIS takes two bytes per character here: 4 + 7 characters make 22 bytes.
      EXPECT_EQ(title.size(), 22u);
    }
    EXPECT_EQ(V().resultMarks, c.marks);
    for (int i = 0; i < 60 && kmhobiGetPsyResultStat() != HOBI_PANEL_OPEN; i++) Frame();
    ASSERT_EQ(kmhobiGetPsyResultStat(), HOBI_PANEL_OPEN);
    for (int i = 0; i < 3; i++) {
      const int32_t mark = V().markSprite[i];
      // A negative handle means no sprite, so it is tested before the display query.
      EXPECT_EQ(mark >= 0 && Gxo2DGetSpriteDisp(mark) == 1, i < c.marks) << c.degree << " mark " << i;
    }
  }
  EXPECT_EQ(std::string(kmhobiGetPsyTraitName(19)), Sjis("不思議ちゃん度"));
  kmhobiClosePsyResult();
  for (int i = 0; i < 60 && kmhobiGetPsyResultStat() != HOBI_PANEL_CLOSED; i++) Frame();
  EXPECT_EQ(kmhobiGetPsyResultStat(), HOBI_PANEL_CLOSED);
}

TEST_F(PsyWindows, TheFarewellRowWaitsForItsFlag) {
  // The flag's value is kept and put back at the end, so later tests see it unchanged.
  const uint8_t flag = kmvoraGetEventFlag(27);
  for (uint8_t on : {0, 1}) {
    hobi2DInit();
    hobiPsyTestInit();
    kmvoraSetEventFlagValue(27, on);
    EXPECT_EQ(kmhobiOpenPsyMenu(), 1);
    int32_t rows[12];
    const int32_t n = hobiGetMenuWinDisabled(V().menuSlot, rows);
    // Row 7 must be the sole disabled row while the flag is off.
    EXPECT_EQ(n == 1 && rows[0] == 7, on == 0);
    EXPECT_EQ(n, on == 0 ? 1 : 0);
    EXPECT_EQ(kmhobiGetPsyMenuOpen(), 1);
  }
  kmvoraSetEventFlagValue(27, flag);
}

TEST_F(PsyWindows, TitlesOfTheAnalysisAndAnswerPages) {
  kmhobiOpenPsyKensaResult("", "text");
  EXPECT_EQ(std::string(V().kensaTitle), "");
  kmhobiOpenPsyAnswer("abcde", "text");  // five bytes: x = 240 - 2 x 8
  EXPECT_EQ(V().answerTitleX, 224.0f);
  EXPECT_EQ(kmhobiGetPsyAnswerStat(), HOBI_PANEL_MOVING);
  // This 18-byte title would start at 240 - 9 x 8 = 168, so an unchanged 224 shows the second open
  // was refused.
  kmhobiOpenPsyAnswer("ignored while open", "x");
  EXPECT_EQ(V().answerTitleX, 224.0f);
}

}  // namespace
