// The profile entry windows of a new game: the kana keyboard (cursor, kana switch, voiced marks), the
// name window with kana-kanji conversion, the nickname window and its check, the birthday digit pad
// and the sex and blood type choices, driven frame by frame through the pad record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HobiTestUtil.h"
#include "KanaKanjiEngine.h"
#include "common/Sjis.h"
#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/kmGame.h"
#include "game/menu/hobiProfileWin.h"
#include "gxo/GxoWnn.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "platform/PlatformKanaKanji.h"
#include "tools/kkdic/KkDic.h"

namespace {

using hobi_test::Capture;
using quj_test::Sjis;

constexpr uint32_t kUp = QUJ_PAD_UP, kDown = QUJ_PAD_DOWN, kLeft = QUJ_PAD_LEFT, kRight = QUJ_PAD_RIGHT;
constexpr uint32_t kCircle = QUJ_PAD_CIRCLE, kCross = QUJ_PAD_CROSS;

class ProfileTest : public hobi_test::WindowTaskTest {
 protected:
  void TearDown() override {
    WindowTaskTest::TearDown();
    kkReset();
  }
  // One frame of the window task with these buttons pressed; `check` runs with them still pressed,
  // as a script's wait command does in the same frame.
  static void Frame(uint32_t pressed = 0, const std::function<void()>& check = nullptr) {
    GxoFontClearBuffer(0);
    qujPadState.pressed[0] = pressed;
    hobi2DUpdate();
    if (check) check();
    qujPadState.pressed[0] = 0;
  }
  // The sounds one frame played.
  static std::vector<int> Sounds(uint32_t pressed, const std::function<void()>& check = nullptr) {
    return Capture([&] { Frame(pressed, check); }).sounds;
  }
  // Types the keyboard cell (col, row): the cursor is put there, then circle is pressed.
  static void Key(int32_t col, int32_t row) {
    hobiSetKeyboardCursor(col, row);
    Frame(kCircle);
  }
  // Types a text of keyboard characters (the current page, letters and digits), voiced and
  // semi-voiced kana as their plain kana and the mark.
  static void Type(const std::string& utf8) {
    const std::string sjis = Sjis(utf8);
    for (size_t i = 0; i + 1 < sjis.size(); i += 2) {
      bool found = false;
      for (int32_t mark = 0; mark < 3 && !found; mark++) {
        for (int32_t row = 0; row < 8 && !found; row++) {
          for (int32_t col = 0; col < 15 && !found; col++) {
            char out[3];
            if (hobiGetKeyboardChar("", out, col, row, 0) == 0 && out[0] == sjis[i] &&
                uint8_t(out[1]) + mark == uint8_t(sjis[i + 1])) {
              Key(col, row);
              if (mark > 0) Key(mark == 1 ? 12 : 11, 2);
              found = true;
            }
          }
        }
      }
      ASSERT_TRUE(found) << "no key for character " << i / 2 << " of " << utf8;
    }
  }
  static std::string Name() {
    const char* n = kmhobiGetNameInput();
    return n ? n : "(null)";
  }
  static std::string NickName() {
    const char* n = kmhobiGetNNInputName();
    return n ? n : "(null)";
  }
};

// The sprite at (x, y) of that size and sort key, or -1.
int32_t FindSprite(float x, float y, float w, float h, float prio) {
  for (int32_t i = 0; i < kGxo2DSpriteMax; i++) {
    if (Gxo2DGetSpritePrio(i) == prio && Gxo2DGetSpriteX(i) == x && Gxo2DGetSpriteY(i) == y &&
        Gxo2DGetSpriteW(i) == w && Gxo2DGetSpriteH(i) == h) {
      return i;
    }
  }
  return -1;
}

// ---- Keyboard

TEST_F(ProfileTest, KeyboardCursorMovesAndWraps) {
  struct Case {
    int32_t first, col, row;
    uint32_t pad;
    int32_t wantCol, wantRow;
  };
  const Case cases[] = {
      {4, 3, 3, kUp | kRight, 3, 3},  // two directions at once move nothing
      {4, 14, 3, kRight, 0, 3},      {4, 14, 4, kRight, 15, 4}, {4, 0, 2, kLeft, 14, 2},   {4, 0, 4, kLeft, 15, 4},
      {4, 15, 6, kRight, 0, 6},      {4, 15, 4, kUp, 15, 7},    {4, 15, 7, kDown, 15, 4},  {4, 3, 0, kUp, 3, 7},
      {4, 3, 7, kDown, 3, 0},        {4, 15, 5, kLeft, 14, 5},  {3, 14, 3, kRight, 15, 3}, {3, 15, 3, kUp, 15, 7},
      {3, 15, 7, kDown, 15, 3},      {3, 0, 2, kLeft, 14, 2},   {3, 15, 5, kDown, 15, 6},
  };
  for (const Case& c : cases) {
    hobiOpenKeyboard(c.first);
    Frame();
    hobiSetKeyboardCursor(c.col, c.row);
    Frame(c.pad);
    int32_t col, row;
    hobiGetKeyboardCursor(&col, &row);
    EXPECT_EQ(col, c.wantCol) << "from " << c.col << "," << c.row << " pad " << c.pad << " first " << c.first;
    EXPECT_EQ(row, c.wantRow) << "from " << c.col << "," << c.row << " pad " << c.pad << " first " << c.first;
    // the cursor is wide in the command column
    const bool wide = col == 15;
    EXPECT_GE(FindSprite(96.0f + 16 * col, 72.0f + 16 * row, wide ? 48.0f : 16.0f, 16, -18), 0);
    hobiCloseKeyboard();
    Frame();
    EXPECT_EQ(hobiGetKeyboardStat(), 0);
  }
}

TEST_F(ProfileTest, KanaSwitchWorksWhileInactiveButNotWhilePaused) {
  hobiOpenKeyboard(4);
  EXPECT_EQ(hobiGetKeyboardStat(), 1);
  Frame();
  EXPECT_EQ(hobiGetKeyboardStat(), 2);
  const int32_t page = FindSprite(96, 72, 240, 80, -19);
  ASSERT_GE(page, 0);
  EXPECT_EQ(Gxo2DGetSpriteV0(page), 32.0f);
  hobiSetKeyboardCursor(15, 4);
  hobiSetKeyboardActive(0);
  EXPECT_EQ(Sounds(kCircle), std::vector<int>{0});
  EXPECT_EQ(hobiGetKeyboardKanaMode(), 1);
  EXPECT_EQ(Gxo2DGetSpriteV0(page), 160.0f);
  Frame(kDown);  // inactive: the cursor stays
  int32_t col, row;
  hobiGetKeyboardCursor(&col, &row);
  EXPECT_EQ(row, 4);
  hobiToggleKeyboardPause();
  EXPECT_EQ(Sounds(kCircle), std::vector<int>{});
  EXPECT_EQ(hobiGetKeyboardKanaMode(), 1);
  hobiToggleKeyboardPause();
  Frame(kCircle);
  EXPECT_EQ(hobiGetKeyboardKanaMode(), 0);
  EXPECT_EQ(Gxo2DGetSpriteV0(page), 32.0f);
}

TEST_F(ProfileTest, VoicedAndSemiVoicedMarks) {
  struct Case {
    int32_t katakana;
    const char* text;
    bool semi;
    int32_t position;
    int32_t result;
    const char* out;
  };
  const Case cases[] = {
      {0, "か", false, 1, 1, "が"},    // on the empty cell after it
      {0, "かき", false, 1, 1, "ぎ"},  // the cursor on a character: that one
      {0, "か　", false, 1, 1, "が"},  // on a blank cell: the one before
      {0, "が", false, 1, -1, ""},     // already voiced
      {0, "か", false, 0, -1, ""},     // nothing before the cursor
      {0, "あ", false, 1, -1, ""},     // takes no mark
      {0, "ほ", false, 1, 1, "ぼ"},   {0, "ほ", true, 1, 1, "ぽ"},
      {0, "ハ", true, 1, 1, "パ"},  // the hiragana page also marks katakana ha-row
      {0, "カ", false, 1, -1, ""},    {1, "カ", false, 1, 1, "ガ"},
      {1, "は", true, 1, -1, ""},     {1, "ヘ", true, 1, 1, "ペ"},
      {1, "ト", false, 1, 1, "ド"},   {1, "か", false, 1, -1, ""},
      {0, "つ", false, 1, 1, "づ"},   {0, "か", true, 1, -1, ""},
  };
  for (const Case& c : cases) {
    hobiOpenKeyboard(4);
    Frame();
    if (c.katakana) Key(15, 4);
    std::string text = Sjis(c.text);
    text.resize(20, '\0');
    char out[3] = {};
    const int32_t result = hobiGetKeyboardChar(text.c_str(), out, c.semi ? 11 : 12, 2, c.position);
    EXPECT_EQ(result, c.result) << c.text << " at " << c.position;
    if (c.result == 1) {
      EXPECT_EQ(std::string(out), Sjis(c.out)) << c.text;
    }
    hobiCloseKeyboard();
    Frame();
  }
}

TEST_F(ProfileTest, KeyboardCellsAndBlanks) {
  hobiOpenKeyboard(4);
  Frame();
  char out[3];
  struct Case {
    int32_t katakana, col, row;
    const char* want;
  };
  const Case cases[] = {{0, 0, 0, "あ"}, {1, 0, 0, "ア"},  {0, 7, 4, "ん"}, {1, 6, 4, "ヲ"},
                        {0, 0, 5, "Ａ"}, {1, 12, 6, "Ｚ"}, {0, 9, 7, "９"}, {0, 11, 3, "ー"}};
  for (const Case& c : cases) {
    if (hobiGetKeyboardKanaMode() != c.katakana) Key(15, 4);
    EXPECT_EQ(hobiGetKeyboardChar("", out, c.col, c.row, 0), 0);
    EXPECT_EQ(std::string(out), Sjis(c.want)) << c.col << "," << c.row;
  }
  // A cell is unusable exactly when it holds the full-width space on both pages (24 cells).
  int32_t blanks = 0;
  for (int32_t row = 0; row < 8; row++) {
    for (int32_t col = 0; col < 15; col++) {
      bool blank = true;
      for (int32_t mode = 0; mode < 2; mode++) {
        if (hobiGetKeyboardKanaMode() != mode) Key(15, 4);
        // (the two marks refuse an empty text)
        blank = blank && hobiGetKeyboardChar("", out, col, row, 0) == 0 && std::string(out) == Sjis("　");
      }
      EXPECT_EQ(hobiIsKeyboardCellUsable(col, row), blank ? 0 : 1) << col << "," << row;
      blanks += blank;
    }
    EXPECT_EQ(hobiIsKeyboardCellUsable(15, row), 1);
  }
  EXPECT_EQ(blanks, 24);
}

// ---- Name window

TEST_F(ProfileTest, NameTakesTenCharactersAndTheEleventhOverwritesTheLast) {
  kmhobiOpenNameWin();
  EXPECT_EQ(kmhobiGetNameWinStat(), 1);
  EXPECT_EQ(hobiGetKeyboardStat(), 1);
  Frame();
  EXPECT_EQ(kmhobiGetNameWinStat(), 2);
  EXPECT_EQ(Name(), "(null)");
  Type("あいうえおかきくけこ");
  EXPECT_EQ(Name(), Sjis("あいうえおかきくけこ"));
  Type("さ");
  EXPECT_EQ(Name(), Sjis("あいうえおかきくけさ"));
  // A full name of 20 bytes does not fit the player record: the end key refuses it.
  hobiSetKeyboardCursor(15, 7);
  int32_t done = -1;
  EXPECT_EQ(Sounds(kCircle, [&] { done = kmhobiCheckNameEnd(); }), (std::vector<int>{0, 2}));
  EXPECT_EQ(done, 0);
  Key(15, 5);  // back: cell 9 becomes a space
  EXPECT_EQ(Name(), Sjis("あいうえおかきくけ　"));
  Key(15, 6);  // clear: the text ends at the cursor
  EXPECT_EQ(Name(), Sjis("あいうえおかきく"));
  hobiSetKeyboardCursor(15, 7);
  EXPECT_EQ(Sounds(kCircle, [&] { done = kmhobiCheckNameEnd(); }), (std::vector<int>{0, 0}));
  EXPECT_EQ(done, 1);
  kmhobiCloseNameWin();
  Frame();
  EXPECT_EQ(kmhobiGetNameWinStat(), 0);
  EXPECT_EQ(hobiGetKeyboardStat(), 0);
}

TEST_F(ProfileTest, NameBackStepsAndMarks) {
  kmhobiOpenNameWin();
  Frame();
  Type("かし");
  EXPECT_EQ(Sounds(kCross), std::vector<int>{2});  // back: cell 2 a space, the cursor on cell 1
  EXPECT_EQ(Name(), Sjis("かし　"));
  Type("さ");
  EXPECT_EQ(Name(), Sjis("かさ　"));
  Key(12, 2);  // the voiced mark on the character before the blank cursor cell
  EXPECT_EQ(Name(), Sjis("かざ　"));
  Key(12, 2);  // already voiced: ignored without a sound of refusal
  EXPECT_EQ(Name(), Sjis("かざ　"));
  Type("い");
  EXPECT_EQ(Name(), Sjis("かざい"));
  // The end check: a command key other than the end key plays 0 and returns 0; an empty name never
  // ends (only the typing's own sound).
  int32_t done = -1;
  hobiSetKeyboardCursor(15, 5);
  EXPECT_EQ(Sounds(kCircle, [&] { done = kmhobiCheckNameEnd(); }), (std::vector<int>{0, 0}));
  EXPECT_EQ(done, 0);
  kmhobiCloseNameWin();
  Frame();
  kmhobiOpenNameWin();
  Frame();
  hobiSetKeyboardCursor(15, 7);
  EXPECT_EQ(Sounds(kCircle, [&] { done = kmhobiCheckNameEnd(); }), std::vector<int>{0});
  EXPECT_EQ(done, 0);
}

TEST_F(ProfileTest, NameCursorBlinksEveryFrame) {
  kmhobiOpenNameWin();
  Frame();
  Type("あ");
  const int32_t line = FindSprite(112, 40, 16, 16, -19);  // the underline of cell 1
  ASSERT_GE(line, 0);
  std::vector<int> shown;
  for (int i = 0; i < 4; i++) {
    Frame();
    shown.push_back(Gxo2DGetSpriteDisp(line));
  }
  EXPECT_TRUE(shown == (std::vector<int>{0, 1, 0, 1}) || shown == (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(Gxo2DGetSpriteDisp(FindSprite(96, 40, 16, 16, -19)), 1);
}

// The conversion engine over a small dictionary, started as the framework starts it.
class ConversionTest : public ProfileTest {
 protected:
  void SetUp() override {
    kmInstallGame();  // the window task's module lists
    ProfileTest::SetUp();
    engine_.Start({{"かんじ", {"漢字", "感じ", "幹事", "監事", "完治"}},
                   {"き", {"木", "気"}},
                   {"かかかかかかかかか", {"一二三四五六七八九十", "一二三四五六七八九"}}});
  }
  hobi_test::KanaKanjiEngine engine_;
};

TEST_F(ConversionTest, CandidatesOfTheFirstSegment) {
  uint8_t count = 0;
  const std::string list = kmhobiConvertKana(Sjis("かんじ").c_str(), &count);
  // the dictionary's candidates, then the reading in hiragana and in katakana
  EXPECT_EQ(count, 7);
  EXPECT_EQ(list, Sjis("漢字\n感じ\n幹事\n監事\n完治\nかんじ\nカンジ"));
  int32_t length = 0;
  EXPECT_EQ(std::string(hobiGetCandidateLine(list.c_str(), 1, &length)), Sjis("感じ"));
  EXPECT_EQ(length, 2);
  EXPECT_EQ(std::string(hobiGetCandidateLine(list.c_str(), 99, &length)), Sjis("カンジ"));  // the last
  const std::string longLine = Sjis("一二三四五六七八九十百");
  EXPECT_EQ(std::string(hobiGetCandidateLine(longLine.c_str(), 0, &length)), Sjis("一二三四五六七八九十"));
  EXPECT_EQ(length, 10);
  char shown[15];
  hobiCopyCandidateLines(list.c_str(), shown, sizeof shown, 1);
  EXPECT_EQ(std::string(shown), Sjis("感じ\n幹事\n"));  // the third line does not fit
  char wide[64];
  hobiCopyCandidateLines(list.c_str(), wide, sizeof wide, 5);
  EXPECT_EQ(std::string(wide), Sjis("かんじ\nカンジ\n"));
}

TEST_F(ConversionTest, NameConvertsTheKanaTypedSinceTheLastConversion) {
  kmhobiOpenNameWin();
  Frame();
  Type("かんじ");
  Key(15, 3);  // convert: the candidates come up and typing stops
  Frame();
  kmhobiResumeNameInput();  // the script's wait resumes every frame: no effect while choosing
  Frame(kDown);
  Frame(kDown);
  Frame(kUp);
  EXPECT_EQ(Sounds(kCircle), std::vector<int>{0});  // the second candidate
  EXPECT_EQ(Name(), Sjis("感じ"));
  // typing goes on after it; a new conversion covers only the new kana
  Type("き");
  Key(15, 3);
  Frame();
  Frame(kCircle);
  EXPECT_EQ(Name(), Sjis("感じ木"));
  // convert does nothing when nothing was typed since the last conversion: the cursor still moves
  Key(15, 3);
  Frame(kDown);
  int32_t col, row;
  hobiGetKeyboardCursor(&col, &row);
  EXPECT_EQ(row, 4);
  // cross while choosing leaves the name as it was and typing resumes
  Type("き");
  Key(15, 3);
  Frame();
  Frame(kDown);
  EXPECT_EQ(Sounds(kCross), std::vector<int>{2});
  EXPECT_EQ(Name(), Sjis("感じ木き"));
  Type("か");
  EXPECT_EQ(Name(), Sjis("感じ木きか"));
}

TEST_F(ConversionTest, CandidateLongerThanTheCellsLeftIsRefused) {
  kmhobiOpenNameWin();
  Frame();
  Type("き");
  Key(15, 3);
  Frame();
  Frame(kCircle);
  ASSERT_EQ(Name(), Sjis("木"));
  Type("かかかかかかかかか");  // nine more: cells 1-9
  Key(15, 3);
  Frame();
  Frame(kCircle);  // ten characters from cell 1 do not fit
  EXPECT_EQ(Name(), Sjis("木かかかかかかかかか"));
  Frame(kDown);
  Frame(kCircle);  // nine do
  EXPECT_EQ(Name(), Sjis("木一二三四五六七八九"));
}

TEST_F(ConversionTest, ConvertingAfterABackStepOnTheLastCell) {
  kmhobiOpenNameWin();
  Frame();
  Type("かかかかかかかかかか");  // ten: the cursor stays on cell 9
  Key(15, 5);                    // back: cell 9 blank, the run of nine ends before the cursor
  ASSERT_EQ(Name(), Sjis("かかかかかかかかか　"));
  Key(15, 3);
  Frame();
  Frame(kCircle);
  EXPECT_EQ(Name(), Sjis("一二三四五六七八九十"));
  Type("き");  // the cursor is on the last cell
  EXPECT_EQ(Name(), Sjis("一二三四五六七八九き"));
}

// ---- Nickname window

TEST_F(ProfileTest, NickNameTypingAndItsCheck) {
  kmhobiOpenNickNameWin();
  Frame();
  // a blank key is refused with sound 2
  hobiSetKeyboardCursor(14, 1);
  EXPECT_EQ(Sounds(kCircle), std::vector<int>{2});
  Type("あいうえお");
  hobiSetKeyboardCursor(0, 1);
  Frame(kCircle);  // the sixth: the cursor jumps to the end key
  int32_t col, row;
  hobiGetKeyboardCursor(&col, &row);
  EXPECT_EQ(col, 15);
  EXPECT_EQ(row, 7);
  Type("き");  // a seventh replaces the sixth
  EXPECT_EQ(NickName(), Sjis("あいうえおき"));
  Key(12, 2);
  EXPECT_EQ(NickName(), Sjis("あいうえおぎ"));
  hobiGetKeyboardCursor(&col, &row);
  EXPECT_EQ(col, 15);
  EXPECT_EQ(row, 7);
  Key(12, 2);  // a mark that cannot be applied: sound 2
  // back at the last cell blanks it and stays; a second back steps to cell 4
  Key(15, 5);
  EXPECT_EQ(NickName(), Sjis("あいうえお"));
  Frame(kCross);
  EXPECT_EQ(NickName(), Sjis("あいうえ"));
  Frame(kCross);
  Frame(kCross);
  EXPECT_EQ(NickName(), Sjis("あい"));  // trailing spaces are cut
  int32_t done = -1;
  hobiSetKeyboardCursor(15, 7);
  EXPECT_EQ(Sounds(kCircle, [&] { done = kmhobiCheckNickNameEnd(); }), std::vector<int>{0});
  EXPECT_EQ(done, 1);
  // all spaces: space-led, refused
  Frame(kCross);
  Frame(kCross);
  EXPECT_EQ(NickName(), "(null)");
  hobiSetKeyboardCursor(15, 7);
  EXPECT_EQ(Sounds(kCircle, [&] { done = kmhobiCheckNickNameEnd(); }), std::vector<int>{2});
  EXPECT_EQ(done, 0);
  // clear empties it
  Type("か");
  Key(15, 6);
  EXPECT_EQ(NickName(), "(null)");
  hobiSetKeyboardCursor(15, 7);
  EXPECT_EQ(Sounds(kCircle, [&] { done = kmhobiCheckNickNameEnd(); }), std::vector<int>{2});
  EXPECT_EQ(Capture([] { kmhobiCloseNickNameWin(); }).sounds, std::vector<int>{4});
  Frame();
  EXPECT_EQ(kmhobiGetNickNameWinStat(), 0);
}

TEST_F(ProfileTest, NickNameCursorBlinksEveryTwentyTwoFrames) {
  EXPECT_EQ(Capture([] { kmhobiOpenNickNameWin(); }).sounds, std::vector<int>{3});
  Frame();
  const int32_t line = FindSprite(96, 40, 16, 16, -19);
  ASSERT_GE(line, 0);
  std::vector<int> changes;
  int previous = Gxo2DGetSpriteDisp(line);
  for (int i = 1; i <= 70; i++) {
    Frame();
    if (Gxo2DGetSpriteDisp(line) != previous) changes.push_back(i);
    previous = Gxo2DGetSpriteDisp(line);
  }
  ASSERT_GE(changes.size(), 2u);
  EXPECT_EQ(changes[1] - changes[0], 22);
}

// ---- Birthday window

class BirthdayTest : public ProfileTest {
 protected:
  // Moves the pad cursor onto digit d (or the button row with d = 10 + row) and presses circle.
  static std::vector<int> Press(int32_t d) {
    const int32_t wantCol = d < 10 ? d : 10, wantRow = d < 10 ? 0 : d - 10;
    for (int guard = 0; guard < 20; guard++) {
      int32_t col, row;
      kmhobiGetBirthdayCursor(&col, &row);
      if (col == wantCol && (col < 10 || row == wantRow)) break;
      if (col == 10 && wantCol == 10) {
        Frame(kDown);
      } else {
        Frame(col < wantCol || col == 10 ? kRight : kLeft);
      }
    }
    return Sounds(kCircle);
  }
  // Types the digits; the sound each key played.
  static std::vector<int> Digits(const std::string& digits) {
    std::vector<int> sounds;
    for (char c : digits) {
      const auto s = Press(c - '0');
      sounds.push_back(s.empty() ? -1 : s[0]);
    }
    return sounds;
  }
};

TEST_F(BirthdayTest, DigitRules) {
  struct Case {
    const char* digits;
    const char* sounds;  // per key: 0 accepted, 2 refused
    int32_t year, month, day;
  };
  const Case cases[] = {
      {"20230229", "00000002", 2023, 2, -1},  // 2023 is not a leap year
      {"20240229", "00000000", 2024, 2, 29},
      {"19000229", "00000002", 1900, 2, -1},
      {"20000229", "00000000", 2000, 2, 29},
      {"18000101", "00000000", 1800, 1, 1},
      {"20991231", "00000000", 2099, 12, 31},
      {"17", "02", -1, -1, -1},
      {"0", "2", -1, -1, -1},
      {"21", "02", -1, -1, -1},
      {"19991", "00000", 1999, -1, -1},
      {"199913", "000002", 1999, -1, -1},
      {"199900", "000002", 1999, -1, -1},
      {"19990431", "00000002", 1999, 4, -1},
      {"19990531", "00000000", 1999, 5, 31},
      {"1999023", "0000002", 1999, 2, -1},
      {"19990100", "00000002", 1999, 1, -1},
      {"19991130", "00000000", 1999, 11, 30},
      {"19991131", "00000002", 1999, 11, -1},
      {"19990932", "00000002", 1999, 9, -1},
  };
  for (const Case& c : cases) {
    kmhobiOpenBirthdayWin();
    Frame();
    std::vector<int> want;
    for (const char* s = c.sounds; *s; s++) want.push_back(*s - '0');
    EXPECT_EQ(Digits(c.digits), want) << c.digits;
    int32_t y, m, d;
    kmhobiGetBirthdayInput(&y, &m, &d);
    EXPECT_EQ(y, c.year) << c.digits;
    EXPECT_EQ(m, c.month) << c.digits;
    EXPECT_EQ(d, c.day) << c.digits;
    kmhobiCloseBirthdayWin();
    Frame();
    ASSERT_EQ(kmhobiGetBirthdayWinStat(), 0);
  }
}

TEST_F(BirthdayTest, EndBackAndClear) {
  EXPECT_EQ(Capture([] { kmhobiOpenBirthdayWin(); }).sounds, std::vector<int>{3});
  Frame();
  Digits("1985062");
  int32_t done = -1;
  // the end key with seven digits: sound 2, stays open
  Press(12);
  EXPECT_EQ(Sounds(kCircle, [&] { done = kmhobiCheckBirthdayEnd(); }), std::vector<int>{2});
  EXPECT_EQ(done, 0);
  Digits("5");
  // eight digits: the cursor sits on the end key; another digit replaces the last
  int32_t col, row;
  kmhobiGetBirthdayCursor(&col, &row);
  EXPECT_EQ(col, 10);
  EXPECT_EQ(row, 2);
  EXPECT_GE(FindSprite(336, 144, 48, 16, -18), 0);
  Digits("7");
  int32_t y, m, d;
  kmhobiGetBirthdayInput(&y, &m, &d);
  EXPECT_EQ(d, 27);
  // back clears digit 7 and stays; a second back clears digit 6
  Frame(kCross);
  kmhobiGetBirthdayInput(&y, &m, &d);
  EXPECT_EQ(d, -1);
  Frame(kCross);
  Digits("29");
  kmhobiGetBirthdayInput(&y, &m, &d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 19850629);
  Press(12);
  EXPECT_EQ(Sounds(kCircle, [&] { done = kmhobiCheckBirthdayEnd(); }), std::vector<int>{0});
  EXPECT_EQ(done, 1);
  // clear (the middle key of the plain window) empties every digit
  Press(11);
  kmhobiGetBirthdayInput(&y, &m, &d);
  EXPECT_EQ(y, -1);
  EXPECT_EQ(m, -1);
  EXPECT_EQ(d, -1);
  EXPECT_EQ(Digits("2"), std::vector<int>{0});
  EXPECT_EQ(Capture([] { kmhobiCloseBirthdayWin(); }).sounds, std::vector<int>{4});
}

TEST_F(BirthdayTest, CancelVariant) {
  kmhobiOpenBirthdayWin2();
  Frame();
  EXPECT_GE(FindSprite(336, 128, 48, 16, -19), 0);
  EXPECT_EQ(Gxo2DGetSpriteU0(FindSprite(336, 128, 48, 16, -19)), 96.0f);
  Digits("1999");
  // the end check of a window whose month and day are all zeros reads 0 at once; here they are -1
  int32_t done = 0;
  Press(11);
  int32_t col, row;
  kmhobiGetBirthdayCursor(&col, &row);
  ASSERT_EQ(col * 10 + row, 101);
  Frame(kCircle, [&] { done = kmhobiCheckBirthdayEnd2(); });
  EXPECT_EQ(done, -1);
  int32_t y, m, d;
  kmhobiGetBirthdayInput(&y, &m, &d);
  EXPECT_EQ(y, 1999);  // cancel clears nothing
  // the plain window's end check never reports a cancel
  Frame(kCircle, [&] { done = kmhobiCheckBirthdayEnd(); });
  EXPECT_EQ(done, 0);
}

TEST_F(BirthdayTest, CheckOnAFreshRecordReadsNothing) {
  // before any open the record is cleared (all digits 0): the end check answers 0 at once
  qujPadState.pressed[0] = kCircle;
  EXPECT_EQ(kmhobiCheckBirthdayEnd(), 0);
  EXPECT_EQ(kmhobiCheckBirthdayEnd2(), 0);
  qujPadState.pressed[0] = 0;
}

// ---- Sex and blood type

TEST_F(ProfileTest, SexAndBloodChoicesWrap) {
  EXPECT_EQ(Capture([] { kmhobiOpenSexWin(); }).sounds, std::vector<int>{3});
  Frame();
  Frame(kUp);
  EXPECT_EQ(kmhobiGetSexInput(), 1);
  EXPECT_GE(FindSprite(88, 96, 16, 16, -18), 0);  // the bar on choice 1
  Frame(kUp | kDown);
  EXPECT_EQ(kmhobiGetSexInput(), 1);
  Frame(kDown);
  EXPECT_EQ(kmhobiGetSexInput(), 0);
  kmhobiSuspendSexInput();
  Frame(kDown);
  EXPECT_EQ(kmhobiGetSexInput(), 0);
  kmhobiResumeSexInput();
  EXPECT_EQ(Capture([] { kmhobiCloseSexWin(); }).sounds, std::vector<int>{4});
  Frame();
  EXPECT_EQ(kmhobiGetSexWinStat(), 0);

  kmhobiOpenBloodWin();
  Frame();
  EXPECT_GE(FindSprite(88, 152, 16, 16, -20), 0);  // the choice frame's lower corner: five rows
  Frame(kUp);
  EXPECT_EQ(kmhobiGetBloodInput(), 4);
  EXPECT_GE(FindSprite(152, 144, 16, 16, -18), 0);
  Frame(kDown);
  EXPECT_EQ(kmhobiGetBloodInput(), 0);
  kmhobiCloseBloodWin();
  Frame();
  // the four-choice form opens quietly on choice 0 and never yields 4
  EXPECT_EQ(Capture([] { kmhobiOpenBloodWin2(); }).sounds, std::vector<int>{});
  Frame();
  EXPECT_EQ(kmhobiGetBloodInput(), 0);
  std::vector<int> seen;
  for (int i = 0; i < 8; i++) {
    Frame(kUp);
    seen.push_back(kmhobiGetBloodInput());
  }
  EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 0, 3, 2, 1, 0}));
  kmhobiCloseBloodWin2();
  Frame();
  EXPECT_EQ(kmhobiGetBloodWinStat(), 0);
}

}  // namespace
