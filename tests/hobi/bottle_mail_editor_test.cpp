// The bottle mail text editor driven by keystrokes: a full composition, voiced and semi-voiced marks,
// enter splitting a composition over two lines and refusing on the last line, back space over a line
// break, the refused line-break and convert keys, and a text loaded and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HobiTestUtil.h"
#include "KanaKanjiEngine.h"
#include "common/Sjis.h"
#include "game/comm/hobiBMEditWin.h"
#include "game/comm/hobiBottleMailWin.h"

namespace {

using quj_test::Sjis;

class BottleMailEditor : public hobi_test::WindowTaskTest {
 protected:
  static void Frame(uint32_t pressed = 0) { hobi_test::UpdateFrame(hobiBMEditUpdate, pressed); }
  static hobiBMEditView V() { return hobiBMEditGetView(); }
  // Opens the editor on a text and goes to the keyboard (menu row 1).
  static void OpenKeyboard(const std::string& text = "") {
    kmhobiOpenBMEditWin();
    kmhobiSetBMEditText(text.c_str());
    Frame();
    Frame(QUJ_PAD_DOWN);
    Frame(QUJ_PAD_CIRCLE);
    for (int i = 0; i < 5; i++) Frame();
    ASSERT_EQ(V().state, HOBI_BMEDIT_KEYBOARD);
  }
  // Moves the key cursor to (column, row) the short way round and presses circle; the sounds played.
  static std::vector<int> Key(int32_t column, int32_t row) {
    return hobi_test::Capture([&] {
             while (V().column != column) Frame((column - V().column + 16) % 16 <= 8 ? QUJ_PAD_RIGHT : QUJ_PAD_LEFT);
             while (V().row != row) Frame((row - V().row + 8) % 8 <= 4 ? QUJ_PAD_DOWN : QUJ_PAD_UP);
             Frame(QUJ_PAD_CIRCLE);
           })
        .sounds;
  }
  static std::vector<int> Function(hobiBMEditKey key) { return Key(kHobiBMEditFunctionColumn, key); }
  static std::string Comp() { return V().composition; }
  static std::string Line(int32_t n) { return V().line[n]; }
};

const std::vector<int> kDecide = {0}, kRefuse = {2};

TEST(BottleMailKeys, PagesShowTheirTables) {
  struct Case {
    int32_t page, column, row;
    const char* utf8;
  } cases[] = {{0, 0, 0, "あ"}, {1, 0, 0, "ア"}, {0, 12, 2, "゛"}, {0, 0, 5, "Ａ"}, {1, 9, 7, "９"},
               {2, 0, 0, "／"}, {2, 14, 1, "Д"}, {2, 14, 7, "∂"},  {0, 14, 4, "　"}};
  for (const Case& c : cases) {
    char out[3];
    hobiBMEditKeyChar(c.page, c.column, c.row, out);
    EXPECT_EQ(std::string(out), Sjis(c.utf8)) << c.utf8;
  }
}

TEST_F(BottleMailEditor, NineteenKanaGiveEighteenCharacters) {
  OpenKeyboard();
  for (int i = 0; i < 18; i++) Key(1, 0);  // い
  EXPECT_EQ(Key(2, 0), kDecide);           // う replaces the last one
  std::string expected;
  for (int i = 0; i < 17; i++) expected += Sjis("い");
  EXPECT_EQ(Comp(), expected + Sjis("う"));
  EXPECT_EQ(V().compLength, 36);
  EXPECT_EQ(Function(HOBI_BMKEY_SPACE), kRefuse);
}

TEST_F(BottleMailEditor, VoicedAndSemiVoicedMarks) {
  struct Case {
    std::vector<std::pair<int32_t, int32_t>> keys;  // before the mark
    int32_t markColumn;
    std::vector<int> sound;
    const char* composition;
  } cases[] = {
      {{{0, 1}}, 12, kDecide, "が"},  // か + ゛
      {{{0, 1}}, 11, kRefuse, "か"},  // か + ゜
      {{{5, 0}}, 11, kDecide, "ぱ"},  // は + ゜
      {{{5, 0}}, 12, kDecide, "ば"},  // は + ゛
      {{}, 12, kRefuse, ""},          // nothing composed
      {{{0, 0}}, 12, kRefuse, "あ"},  // あ takes no mark
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.composition);
    hobiBMEditInit();
    OpenKeyboard();
    for (const auto& k : c.keys) Key(k.first, k.second);
    EXPECT_EQ(Key(c.markColumn, 2), c.sound);
    EXPECT_EQ(Comp(), Sjis(c.composition));
  }
  // on the katakana page the katakana take the marks
  hobiBMEditInit();
  OpenKeyboard();
  Function(HOBI_BMKEY_NEXT_PAGE);
  Key(0, 1);  // カ
  Key(12, 2);
  EXPECT_EQ(Comp(), Sjis("ガ"));
}

TEST_F(BottleMailEditor, EnterSplitsACompositionOverTwoLines) {
  const std::string fifteen = Sjis("あいうえおかきくけこさしすせそ");  // 30 bytes
  OpenKeyboard("<n><n>" + fifteen);
  ASSERT_EQ(V().current, 2);
  for (int i = 0; i < 5; i++) Key(0, 3);  // た x 5, 10 bytes
  EXPECT_EQ(Function(HOBI_BMKEY_ENTER), kDecide);
  EXPECT_EQ(Line(2), fifteen + Sjis("たたた") + "<n>");
  EXPECT_EQ(V().length[2], 36);
  EXPECT_EQ(Line(3), Sjis("たた"));
  EXPECT_EQ(V().length[3], 4);
  EXPECT_EQ(V().current, 3);
  EXPECT_EQ(V().compLength, 0);
  EXPECT_EQ(V().pageKeyEnabled, 1);
}

TEST_F(BottleMailEditor, EnterOnTheLastLine) {
  const std::string fifteen = Sjis("あいうえおかきくけこさしすせそ");
  struct Case {
    int32_t keys;
    std::vector<int> sound;
    int32_t length, column, row;
  } cases[] = {{4, kRefuse, 30, 15, HOBI_BMKEY_ENTER}, {3, kDecide, 36, 15, HOBI_BMKEY_END}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    hobiBMEditInit();
    OpenKeyboard("<n><n><n><n>" + fifteen);
    for (int i = 0; i < c.keys; i++) Key(1, 3);
    EXPECT_EQ(Function(HOBI_BMKEY_ENTER), c.sound);
    EXPECT_EQ(V().length[4], c.length);
    EXPECT_EQ(V().column, c.column);
    EXPECT_EQ(V().row, c.row);
  }
}

TEST_F(BottleMailEditor, BackSpaceOverALineBreak) {
  OpenKeyboard(Sjis("あいう"));
  EXPECT_EQ(Function(HOBI_BMKEY_LINE_BREAK), kDecide);
  EXPECT_EQ(Line(0), Sjis("あいう") + "<n>");
  EXPECT_EQ(V().current, 1);
  const hobi_test::Run cross = hobi_test::Capture([] { Frame(QUJ_PAD_CROSS); });
  EXPECT_EQ(cross.sounds, kRefuse);
  EXPECT_EQ(V().current, 0);
  EXPECT_EQ(Line(0), Sjis("あい"));
  EXPECT_EQ(V().length[0], 4);
  // the back space key does the same with the decide sound; on an empty first line nothing goes
  EXPECT_EQ(Function(HOBI_BMKEY_BACK_SPACE), kDecide);
  EXPECT_EQ(Function(HOBI_BMKEY_BACK_SPACE), kDecide);
  EXPECT_EQ(Function(HOBI_BMKEY_BACK_SPACE), kDecide);
  EXPECT_EQ(Line(0), "");
  EXPECT_EQ(V().current, 0);
}

TEST_F(BottleMailEditor, RefusedKeys) {
  OpenKeyboard();
  Key(0, 0);
  EXPECT_EQ(Function(HOBI_BMKEY_LINE_BREAK), kRefuse);  // while composing
  EXPECT_EQ(Function(HOBI_BMKEY_NEXT_PAGE), kRefuse);
  EXPECT_EQ(Function(HOBI_BMKEY_REVIEW), kRefuse);
  Function(HOBI_BMKEY_SPACE);
  EXPECT_EQ(Function(HOBI_BMKEY_CONVERT), kRefuse);  // a full-width space in the reading
  Frame(QUJ_PAD_CROSS);
  Frame(QUJ_PAD_CROSS);
  ASSERT_EQ(V().compLength, 0);
  Function(HOBI_BMKEY_NEXT_PAGE);  // katakana
  Key(0, 0);
  EXPECT_EQ(Function(HOBI_BMKEY_CONVERT), kRefuse);
  EXPECT_EQ(Key(14, 1), kRefuse);  // a dead key of the kana pages
  // the line break is refused on the last line
  hobiBMEditInit();
  OpenKeyboard("<n><n><n><n>");
  EXPECT_EQ(Function(HOBI_BMKEY_LINE_BREAK), kRefuse);
  EXPECT_EQ(V().lineBreakOff, 1);
}

TEST_F(BottleMailEditor, ConfirmFromTheMenu) {
  kmhobiOpenBMEditWin();
  EXPECT_EQ(kmhobiGetBMEditWinStat(), 1);
  Frame();
  Frame(QUJ_PAD_CIRCLE);  // row 0: confirm
  EXPECT_EQ(kmhobiGetBMEditWinStat(), -1);
  for (int i = 0; i < 6; i++) Frame();
  EXPECT_EQ(V().state, HOBI_BMEDIT_CLOSED);
  EXPECT_EQ(kmhobiGetBMEditWinStat(), -1);  // until the next open
  kmhobiOpenBMEditWin();
  EXPECT_EQ(kmhobiGetBMEditWinStat(), 1);
}

// Conversion of the composed reading: candidates that begin with an ASCII digit are left out, three
// are shown, the list scrolls under the highlight, and the chosen one replaces the reading.
TEST_F(BottleMailEditor, ConvertingTheComposition) {
  hobi_test::KanaKanjiEngine engine;
  engine.Start({{"き", {"木", "9時", "気"}}});
  OpenKeyboard();
  Key(1, 1);  // き
  EXPECT_EQ(Function(HOBI_BMKEY_CONVERT), kDecide);
  EXPECT_EQ(V().state, HOBI_BMEDIT_CONVERTING);
  for (int i = 0; i < 5; i++) Frame();
  ASSERT_EQ(V().state, HOBI_BMEDIT_CANDIDATES);
  EXPECT_EQ(V().candCount, 4);  // 木, 気, き, キ
  EXPECT_EQ(std::string(V().shown), Sjis("木\n気\nき\n"));
  for (int i = 0; i < 3; i++) Frame(QUJ_PAD_DOWN);
  EXPECT_EQ(V().candRow, 2);
  EXPECT_EQ(V().candFirst, 1);
  EXPECT_EQ(std::string(V().shown), Sjis("気\nき\nキ\n"));
  Frame(QUJ_PAD_CIRCLE);  // キ
  EXPECT_EQ(V().state, HOBI_BMEDIT_KEYBOARD);
  EXPECT_EQ(Comp(), Sjis("キ"));
  EXPECT_EQ(V().convStart, 2);
  EXPECT_EQ(Function(HOBI_BMKEY_CONVERT), kRefuse);  // nothing unconverted is left
  Key(2, 1);                                         // く after it converts alone
  EXPECT_EQ(Function(HOBI_BMKEY_CONVERT), kDecide);
  for (int i = 0; i < 5; i++) Frame();
  const hobi_test::Run cross = hobi_test::Capture([] { Frame(QUJ_PAD_CROSS); });
  EXPECT_EQ(cross.sounds, kRefuse);
  EXPECT_EQ(V().state, HOBI_BMEDIT_KEYBOARD);
  EXPECT_EQ(Comp(), Sjis("キく"));
  EXPECT_EQ(V().convertible, 1);
}

TEST(BottleMailEditorText, LoadedAndReadBackUnchanged) {
  hobiBMEditInit();
  const std::string full = Sjis("あいうえおかきくけこさしすせそたちつ");  // 36 bytes
  for (const std::string& text : {std::string(""), Sjis("こんにちは"), Sjis("あ") + "<n>" + Sjis("い") + "<n><n>",
                                  full + "<n>" + full + "<n>" + full + "<n>" + full + "<n>" + full}) {
    kmhobiSetBMEditText(text.c_str());
    char out[kHobiBMEditTextBytes];
    kmhobiGetBMEditText(out);
    EXPECT_EQ(std::string(out), text);
  }
  // a text that is not the editor's is cut to five lines of 36 bytes, the rest left out
  const std::string longLine(100, 'x');
  kmhobiSetBMEditText((longLine + "<n>a<n>b<n>c<n>d<n>e<n>f").c_str());
  char out[kHobiBMEditTextBytes];
  kmhobiGetBMEditText(out);
  EXPECT_EQ(std::string(out), std::string(36, 'x') + "<n>a<n>b<n>c<n>d");
}

}  // namespace
