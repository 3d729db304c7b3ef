// The bottle mail text editor (see hobiBMEditWin.h). Compiled with Shift-JIS literals.
#include "game/comm/hobiBMEditWin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/comm/commSprites.h"
#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoWnn.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

using comm::kEdge;
using comm::kInk;

namespace {

constexpr int32_t kTexSection = 8;
// Both waits test ++counter <= 4, so the step after them runs on the fifth update, and whoever
// starts a wait has to zero E.counter first.
constexpr int32_t kOpeningFrames = 4;
constexpr int32_t kBlinkFrames = 21;
constexpr int32_t kCandBytes = 512;
constexpr int32_t kShownBytes = 111;
constexpr int32_t kCells = 18;
constexpr float kTextDepth = -14;
constexpr const char* kTexKey[2] = {"hobi_bmkb1", "hobi_bmkb2"};
constexpr const char* kTexPath[2] = {"disc0:/PSP_GAME/USRDIR/data/window/2d/bm_kb.gim",
                                     "disc0:/PSP_GAME/USRDIR/data/window/2d/bm_kigou.gim"};

// Key tables, 15 full-width characters a row ("　" on a blank key).
constexpr const char* kKana[13] = {
    "あいうえおはひふへほぁぃぅぇぉ", "かきくけこまみむめもっゃゅょ　", "さしすせそやゆよ　　　゜゛。、",
    "たちつてとらりるれろ　ー～？！", "なにぬねのわをん　　　　　　　", "アイウエオハヒフヘホァィゥェォ",
    "カキクケコマミムメモッャュョ　", "サシスセソヤユヨ　　　゜゛。、", "タチツテトラリルレロ　ー～？！",
    "ナニヌネノワヲン　　　　　　　", "ＡＢＣＤＥＦＧＨＩＪＫＬＭ　　", "ＮＯＰＱＲＳＴＵＶＷＸＹＺ　　",
    "０１２３４５６７８９　　　　　"};
constexpr const char* kSymbols[8] = {
    "／：＠．＿ー・，；’”￢＾＊※", "＃＼％＆￥＄‥…＜＞≦≧∴∵Д", "→←↑↓⇒⇔＋－±×÷＝≠≡≒",
    "ヽヾゝゞ〃仝々〆∞￠￡℃√♭♪",   "☆★△▲▽▼〇●◎□■◇◆♂♀",        "（）〔〕［］｛｝〈〉《》「」〒",
    "『』【】〓∈∋⊆⊇⊂⊃∪∩∧∨",        "ゎゐゑヮヰヱヴヵヶ∀∃∠⊥⌒∂"};
// Keys of the kana pages that do nothing but refuse.
constexpr int8_t kDeadKeys[21][2] = {{14, 1}, {8, 2},  {9, 2},  {10, 2}, {10, 3}, {8, 4},  {9, 4},
                                     {10, 4}, {11, 4}, {12, 4}, {13, 4}, {14, 4}, {13, 5}, {14, 5},
                                     {13, 6}, {14, 6}, {10, 7}, {11, 7}, {12, 7}, {13, 7}, {14, 7}};
constexpr const char* kVoiced[2] = {"かきくけこさしすせそたちつてとはひふへほ",
                                    "カキクケコサシスセソタチツテトハヒフヘホ"};
constexpr const char* kSemiVoiced[2] = {"はひふへほ", "ハヒフヘホ"};
constexpr int32_t kSemiVoicedColumn = 11, kVoicedColumn = 12, kMarkRow = 2;
constexpr const char* kFunctionLabel[8] = {"改行", "空白", "変換", "ページ", "後退", "決定", "確認", "終了"};
constexpr const char* kMenuLabel[3] = {"決定", "書く", "やめる"};
constexpr const char* kFullSpace = "　";

// One record holds the whole editor: the sprites, the lines already entered, the composition still
// being typed, its candidates and the state that hobiBMEditUpdate steps. Typed characters go to
// comp first, and Enter moves them into line[current].
struct Editor {
  hobiGWinC menu;
  hobiFrame keyboardFrame, compFrame, candFrame;
  int32_t panel[2];
  int32_t textCursor;
  int32_t keyboard[2];  // upper part, lower part (kana pages)
  int32_t label[8];
  int32_t keyCursor;
  int32_t cell[kCells];
  int32_t candLight[3];
  // Text of a line, then "<n>" when a line break follows, then NUL. The mark and the NUL take 4 of
  // the 40 bytes, so a line can hold 36 bytes of text, or 18 full-width characters.
  char line[kHobiBMEditLines][40];
  int32_t length[kHobiBMEditLines];
  int32_t page, column, row;
  int32_t lineCount, current;
  char comp[kHobiBMEditCompBytes + 1];
  // Bytes of comp before convStart are settled by an earlier choice of candidate and are left out
  // of the next conversion; convStart never passes compLength.
  int32_t compLength, convStart;
  uint8_t convertible, pageKeyEnabled, review, confirmed;
  uint8_t lineBreakOff;
  char cand[kCandBytes];
  char shown[kShownBytes];
  int32_t candCount, candFirst, candRow;
  int32_t state, counter, blink[2];
  int32_t tex[2];
};
Editor E;

// ---- Sprites

void ClearSprites() {
  // Show and Release take id 0 for a real sprite, so this has to run after each zeroing of E and
  // before the first release.
  comm::ClearGWinC(&E.menu);
  comm::SetAll(E.keyboardFrame.sprite, 9, -1);
  comm::SetAll(E.compFrame.sprite, 9, -1);
  comm::SetAll(E.candFrame.sprite, 9, -1);
  comm::SetAll(E.panel, 2, -1);
  E.textCursor = E.keyCursor = -1;
  comm::SetAll(E.keyboard, 2, -1);
  comm::SetAll(E.label, 8, -1);
  comm::SetAll(E.cell, kCells, -1);
  comm::SetAll(E.candLight, 3, -1);
}

void Build() {
  const int32_t windows = hobiWinTexture[HOBI_TEX_WINDOWS];
  const hobiBox menuBox = {64, 64, 344, 168, -20};
  hobiCreateGWinC(&E.menu, 3, windows, &menuBox);
  const float menuCursor[5] = {352, 176, -18, 48, 0.6f};
  hobiAddGWinC_Cursor(&E.menu, 3, menuCursor, windows);
  const hobiColor frameColour = {1, 1, 1, 0.8f};
  const hobiBox kb = {304, 144, 88, 120, -20}, comp = {304, 32, 88, 88, -19}, cand = {304, 64, 88, 120, -17};
  hobiCreateFrame(&E.keyboardFrame, 3, windows, &kb, &frameColour);
  hobiCreateFrame(&E.compFrame, 3, windows, &comp, &frameColour);
  hobiCreateFrame(&E.candFrame, 3, windows, &cand, &frameColour);
  const hobiColor paper = {252 / 255.0f, 248 / 255.0f, 232 / 255.0f, 0.95f};
  E.panel[0] = comm::Plain(72, 24, 256, 144, paper, -20);
  E.panel[1] = comm::Plain(328, 24, 80, 144, paper, -20);
  E.textCursor = comm::Plain(96, 40, 2, 16, kInk, -15);
  const int32_t tex = E.tex[0];
  // Two sprites, as the symbols page swaps the texture of the upper one only and hides the lower
  // one.
  E.keyboard[0] = comm::Sprite(96, 128, 240, 80, 0, 0, 240, 80, tex, -18);
  E.keyboard[1] = comm::Sprite(96, 208, 240, 48, 0, 80, 240, 128, tex, -18);
  // x 336 is 96 + 15 * 16, right after the 15 character columns, which makes the labels column 15
  // of the key cursor.
  for (int32_t r = 0; r < 8; r++)
    E.label[r] = comm::Sprite(336, 128 + 16.0f * float(r), 48, 16, 0, 128, 48, 144, tex, -18);
  const hobiColor light = {1.0f, 0.85f, 0.3f, 1.0f};
  E.keyCursor = comm::Plain(96, 128, 16, 16, light, -16);
  if (E.keyCursor >= 0) Gxo2DSetSpriteAlpha(E.keyCursor, 0.6f);
  const hobiColor cellColour = {0.85f, 0.9f, 1.0f, 1.0f};
  for (int32_t i = 0; i < kCells; i++) E.cell[i] = comm::Plain(96 + 16.0f * float(i), 96, 16, 16, cellColour, -18);
  for (int32_t r = 0; r < 3; r++) E.candLight[r] = comm::Plain(96, 128 + 16.0f * float(r), 288, 16, light, -16);
}

void ShowKeyboard(bool on) {
  hobiShowFrame(&E.keyboardFrame, on);
  comm::Show(E.keyboard[0], on);
  comm::Show(E.keyboard[1], on && E.page != HOBI_BMEDIT_SYMBOLS);
  comm::ShowAll(E.label, 8, on);
  comm::Show(E.keyCursor, on);
}

void ShowComposition(bool on) {
  hobiShowFrame(&E.compFrame, on);
  comm::ShowAll(E.cell, kCells, false);
}

void ShowCandidates(bool on) {
  hobiShowFrame(&E.candFrame, on);
  for (int32_t r = 0; r < 3; r++) comm::Show(E.candLight[r], on && r == E.candRow);
}

void SetPanelHeight(float h) {
  for (int32_t p : E.panel)
    if (p >= 0) Gxo2DSetSpriteH(p, h);
}

void DimKeyboard(float alpha) {
  for (int32_t s : E.keyboard)
    if (s >= 0) Gxo2DSetSpriteAlpha(s, alpha);
  for (int32_t s : E.label)
    if (s >= 0) Gxo2DSetSpriteAlpha(s, alpha);
}

void FreeAll() {
  hobiReleaseGWinC(&E.menu);
  hobiReleaseFrame(&E.keyboardFrame);
  hobiReleaseFrame(&E.compFrame);
  hobiReleaseFrame(&E.candFrame);
  comm::ReleaseAll(E.panel, 2);
  comm::Release(E.textCursor);
  comm::ReleaseAll(E.keyboard, 2);
  comm::ReleaseAll(E.label, 8);
  comm::Release(E.keyCursor);
  comm::ReleaseAll(E.cell, kCells);
  comm::ReleaseAll(E.candLight, 3);
  ClearSprites();
  for (int32_t& t : E.tex) {
    if (t >= 0) Gxo3DReleaseTexture(t);
    t = -1;
  }
}

// The row of the keyboard view the current line stands in, and whether the previous line shows above.
bool CurrentAlone() {
  if (E.current == 0) return true;
  // A full line moves up to the top row alone, which leaves the second row for the start of the
  // next line. From line index 4 on it stays below the previous line, full or not.
  return E.current <= 3 && E.length[E.current] >= kHobiBMEditLineBytes;
}

void PlaceTextCursor() {
  if (E.textCursor < 0) return;
  const int32_t len = E.length[E.current];
  // Half the byte length is the character count: 10 bytes give column 5, x 176. The cap at 17
  // keeps the cursor within the 18 columns.
  float x = 96 + 16.0f * float(std::min(len / 2, 17)), v = CurrentAlone() ? 0 : 1;
  if (len >= kHobiBMEditLineBytes && E.current < kHobiBMEditLines - 1) {
    x = 96;  // where the next line will begin
    v = 1;
  }
  Gxo2DSetSpritePos(E.textCursor, x, 40 + 24 * v);
}

void PlaceKeyCursor() {
  if (E.keyCursor < 0) return;
  Gxo2DSetSpritePos(E.keyCursor, 96 + 16.0f * float(E.column), 128 + 16.0f * float(E.row));
  Gxo2DSetSpriteW(E.keyCursor, E.column == kHobiBMEditFunctionColumn ? 48.0f : 16.0f);
}

// ---- Text

void ClearComposition() {
  std::memset(E.comp, 0, sizeof E.comp);
  E.compLength = E.convStart = 0;
  E.convertible = 0;
  std::memset(E.cand, 0, sizeof E.cand);
  std::memset(E.shown, 0, sizeof E.shown);
  E.candCount = E.candFirst = E.candRow = 0;
}

bool IsDeadKey(int32_t column, int32_t row) {
  for (const auto& k : kDeadKeys)
    if (k[0] == column && k[1] == row) return true;
  return false;
}

// Steps by whole two-byte characters, so the second byte of one and the first byte of the next are
// never taken for a match.
bool InList(const char* list, const char* c) {
  for (const char* p = list; p[0] != 0 && p[1] != 0; p += 2)
    if (p[0] == c[0] && p[1] == c[1]) return true;
  return false;
}

// The caller checks the room. The text need not end after bytes, which lets Enter pass the first
// part of a composition; the new NUL also cuts off a "<n>" left behind the old text.
void AppendLine(int32_t n, const char* text, int32_t bytes) {
  std::memcpy(E.line[n] + E.length[n], text, size_t(bytes));
  E.length[n] += bytes;
  E.line[n][E.length[n]] = 0;
}

// Copies the NUL too and leaves length as it is: DrawLine, which goes by length, does not draw the
// mark, while kmhobiGetBMEditText, which uses strlen, returns it.
void BreakLine(int32_t n) { std::memcpy(E.line[n] + E.length[n], "<n>", 4); }

void NextLine() {
  E.current++;
  E.lineCount = std::max(E.lineCount, E.current + 1);
}

// ---- Keys

void TypeCharacter() {
  const bool kanaPage = E.page != HOBI_BMEDIT_SYMBOLS;
  if (kanaPage && IsDeadKey(E.column, E.row)) {
    GxoPlaySE(2);
    return;
  }
  if (kanaPage && E.row == kMarkRow && (E.column == kSemiVoicedColumn || E.column == kVoicedColumn)) {
    const bool semi = E.column == kSemiVoicedColumn;
    char* last = E.compLength >= 2 ? E.comp + E.compLength - 2 : nullptr;
    // Indexed by page, so the two kana pages have to be 0 and 1 and the symbols page 2.
    const char* list = semi ? kSemiVoiced[E.page] : kVoiced[E.page];
    if (last == nullptr || !InList(list, last)) {
      GxoPlaySE(2);
      return;
    }
    // Only the second byte changes: か 82 A9 becomes が 82 AA, and は 82 CD becomes ば 82 CE with 1 or
    // ぱ 82 CF with 2.
    last[1] = char(uint8_t(last[1]) + (semi ? 2 : 1));
    GxoPlaySE(0);
    return;
  }
  GxoPlaySE(0);
  E.pageKeyEnabled = 0;
  char c[3];
  hobiBMEditKeyChar(E.page, E.column, E.row, c);
  // A full composition is not refused: the new character takes the place of the last one, and the
  // length stays.
  if (E.compLength >= kHobiBMEditCompBytes) {
    std::memcpy(E.comp + kHobiBMEditCompBytes - 2, c, 2);
    return;
  }
  E.lineBreakOff = 1;
  std::memcpy(E.comp + E.compLength, c, 2);
  E.compLength += 2;
  E.comp[E.compLength] = 0;
  E.convertible = 1;
}

void BackSpace() {
  if (E.compLength > 0) {
    E.compLength -= 2;
    E.comp[E.compLength] = 0;
    if (E.compLength == 0) {
      E.lineBreakOff = 0;
      E.pageKeyEnabled = 1;
    }
    // Erasing into text already converted pulls convStart back, so that what is typed next can be
    // converted again.
    E.convStart = std::min(E.convStart, E.compLength);
  } else if (E.length[E.current] > 0) {
    E.length[E.current] -= 2;
    E.line[E.current][E.length[E.current]] = 0;
  } else if (E.current > 0) {
    // From an empty line the cursor returns to the line above, and the empty one stops counting.
    // With "あい<n>" above, length goes from 4 to 2 and the NUL at byte 2 leaves "あ".
    E.current--;
    E.lineCount = E.current + 1;
    if (E.current == 3) E.lineBreakOff = 0;
    const int32_t n = E.current;
    if (E.length[n] > 0) E.length[n] -= 2;
    E.line[n][E.length[n]] = 0;  // the line break goes, and with it the last character
  }
  PlaceTextCursor();
}

void Enter() {
  const int32_t cur = E.current, len = E.length[cur], c = E.compLength;
  if (len + c <= kHobiBMEditLineBytes) {
    AppendLine(cur, E.comp, c);
    if (cur == kHobiBMEditLines - 1 && E.length[cur] > 35) {
      E.column = kHobiBMEditFunctionColumn;
      E.row = HOBI_BMKEY_END;
      PlaceKeyCursor();
    }
  } else if (cur == kHobiBMEditLines - 1) {
    GxoPlaySE(2);
    return;
  } else {
    // Fills the line and puts the rest on the next: with 6 bytes of room, a 10-byte composition
    // gives 6 here and 4 there. The wrap stores the same "<n>" as the line break key, so it comes
    // back as a break in the returned text.
    const int32_t head = kHobiBMEditLineBytes - len;
    AppendLine(cur, E.comp, head);
    BreakLine(cur);
    std::memset(E.line[cur + 1], 0, sizeof E.line[cur + 1]);
    E.length[cur + 1] = 0;
    AppendLine(cur + 1, E.comp + head, c - head);
    NextLine();
  }
  E.lineBreakOff = E.current < kHobiBMEditLines - 1 ? 0 : 1;
  PlaceTextCursor();
  GxoPlaySE(0);
  ClearComposition();
  E.pageKeyEnabled = 1;
}

bool Convertible() {
  if (!E.convertible || E.page != HOBI_BMEDIT_HIRAGANA || E.compLength == 0 || E.convStart >= E.compLength)
    return false;
  // A full-width space anywhere in the part still to convert refuses it, even though the space key
  // sets convertible. Spaces before convStart do not count.
  for (int32_t i = E.convStart; i + 1 < E.compLength; i += 2)
    if (std::memcmp(E.comp + i, kFullSpace, 2) == 0) return false;
  return true;
}

void FunctionKey() {
  switch (E.row) {
    case HOBI_BMKEY_LINE_BREAK:
      if (E.compLength > 0 || E.current == kHobiBMEditLines - 1) {
        GxoPlaySE(2);
        return;
      }
      GxoPlaySE(0);
      BreakLine(E.current);
      NextLine();
      std::memset(E.line[E.current], 0, sizeof E.line[E.current]);
      E.length[E.current] = 0;
      PlaceTextCursor();
      if (E.current == kHobiBMEditLines - 1) E.lineBreakOff = 1;
      return;
    case HOBI_BMKEY_SPACE:
      if (E.compLength >= kHobiBMEditCompBytes) {
        GxoPlaySE(2);
        return;
      }
      GxoPlaySE(0);
      E.lineBreakOff = 1;
      std::memcpy(E.comp + E.compLength, kFullSpace, 2);
      E.compLength += 2;
      E.comp[E.compLength] = 0;
      E.convertible = 1;
      return;
    case HOBI_BMKEY_CONVERT:
      if (!Convertible()) {
        GxoPlaySE(2);
        return;
      }
      GxoPlaySE(0);
      E.counter = 0;
      E.state = HOBI_BMEDIT_CONVERTING;
      return;
    case HOBI_BMKEY_NEXT_PAGE:
      if (!E.pageKeyEnabled) {
        GxoPlaySE(2);
        return;
      }
      GxoPlaySE(0);
      E.page = (E.page + 1) % 3;
      if (E.keyboard[0] >= 0) Gxo2DSetSpriteTex(E.keyboard[0], E.tex[E.page == HOBI_BMEDIT_SYMBOLS ? 1 : 0]);
      comm::Show(E.keyboard[1], E.page != HOBI_BMEDIT_SYMBOLS);
      return;
    case HOBI_BMKEY_BACK_SPACE:
      GxoPlaySE(0);
      BackSpace();
      return;
    case HOBI_BMKEY_ENTER: Enter(); return;
    case HOBI_BMKEY_REVIEW:
      if (E.compLength > 0) {
        GxoPlaySE(2);
        return;
      }
      GxoPlaySE(0);
      SetPanelHeight(144);
      E.review = 1;
      comm::Show(E.textCursor, false);
      DimKeyboard(0.4f);
      E.state = HOBI_BMEDIT_REVIEW;
      return;
    default:  // end
      GxoPlaySE(0);
      E.page = HOBI_BMEDIT_HIRAGANA;
      E.column = E.row = 0;
      PlaceKeyCursor();
      comm::ShowAll(E.panel, 2, false);
      ShowComposition(false);
      ShowKeyboard(false);
      SetPanelHeight(144);
      // Text typed but not entered is dropped here, while the entered lines stay. The opening
      // state then shows the menu again on the next update.
      ClearComposition();
      E.pageKeyEnabled = 1;
      comm::Show(E.textCursor, false);
      E.state = HOBI_BMEDIT_OPENING;
      return;
  }
}

void KeyboardFrame() {
  const uint32_t p = qujPadState.pressed[0];
  // The keyboard is 16 columns by 8 rows and wraps at each edge, so right from column 15 leads to
  // 0. The move comes before the button test, so circle pressed with a direction types the key
  // moved to.
  if (p & QUJ_PAD_UP) E.row = E.row == 0 ? 7 : E.row - 1;
  if (p & QUJ_PAD_DOWN) E.row = E.row == 7 ? 0 : E.row + 1;
  if (p & QUJ_PAD_LEFT) E.column = E.column == 0 ? 15 : E.column - 1;
  if (p & QUJ_PAD_RIGHT) E.column = E.column == 15 ? 0 : E.column + 1;
  if (p & QUJ_PAD_DIRECTIONS) PlaceKeyCursor();
  if (p & QUJ_PAD_CIRCLE) {
    if (E.column == kHobiBMEditFunctionColumn)
      FunctionKey();
    else
      TypeCharacter();
  } else if (p & QUJ_PAD_CROSS) {
    GxoPlaySE(2);
    BackSpace();
  }
}

// ---- Conversion

void TakeShown() {
  std::memset(E.shown, 0, sizeof E.shown);
  // The list has one candidate a line. The first candFirst lines are skipped and up to three
  // copied; a shorter list ends the copy at its NUL.
  const char* p = E.cand;
  for (int32_t i = 0; i < E.candFirst && *p != 0; i++) {
    const char* br = std::strchr(p, '\n');
    p = br != nullptr ? br + 1 : p + std::strlen(p);
  }
  size_t at = 0;
  for (int32_t k = 0; k < 3 && *p != 0; k++) {
    const char* br = std::strchr(p, '\n');
    const size_t n = br != nullptr ? size_t(br - p) : std::strlen(p);
    if (at + n + 2 > sizeof E.shown) break;
    std::memcpy(E.shown + at, p, n);
    at += n;
    E.shown[at++] = '\n';
    p += n + (br != nullptr ? 1 : 0);
  }
}

// The length of a candidate cut to 36 bytes, never inside a two-byte character.
size_t CutCandidate(const char* p, size_t n) {
  // 81-9F and E0-FC are the Shift-JIS lead bytes; other bytes count as one-byte characters. One
  // ASCII letter and 18 full-width ones make 37 bytes, of which 1 + 17 * 2 = 35 are kept, as the
  // next pair would end at 37. A lead byte cut off at n is dropped as well.
  size_t i = 0;
  while (i < n) {
    const uint8_t b = uint8_t(p[i]);
    const size_t w = (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc) ? 2 : 1;
    if (i + w > size_t(kHobiBMEditCompBytes) || i + w > n) break;
    i += w;
  }
  return i;
}

void LookUpCandidates() {
  char raw[kCandBytes] = {};
  char work[1024] = {};
  GxoWnnReset();
  int32_t count = 0;
  // When the conversion fails or reports no candidate, raw stays empty and the loop below leaves a
  // list of 0 entries; the candidate state still opens, and only cross leaves it.
  if (GxoWnnConvert(E.comp + E.convStart, work, sizeof work) >= 0 &&
      (GxoWnnGetCandidate(0, -1, nullptr, 0) & 0xff) != 0) {
    GxoWnnGetCandidates(0, raw, sizeof raw, '\n');
    raw[kCandBytes - 1] = 0;
  }
  // Each line cut to 36 bytes; lines that begin with an ASCII digit dropped.
  std::memset(E.cand, 0, sizeof E.cand);
  size_t at = 0;
  for (const char* p = raw; *p != 0;) {
    const char* br = std::strchr(p, '\n');
    const size_t n = br != nullptr ? size_t(br - p) : std::strlen(p);
    if (n > 0 && !(p[0] >= '0' && p[0] <= '9')) {
      const size_t keep = CutCandidate(p, n);
      if (at + keep + 2 > sizeof E.cand) break;
      std::memcpy(E.cand + at, p, keep);
      at += keep;
      E.cand[at++] = '\n';
      count++;
    }
    p += n + (br != nullptr ? 1 : 0);
  }
  E.candCount = count;
  E.candFirst = E.candRow = 0;
  TakeShown();
}

// Candidate i of the list into out (NUL-terminated); its length.
size_t Candidate(int32_t i, char* out, size_t size) {
  const char* p = E.cand;
  for (int32_t k = 0; k < i && *p != 0; k++) {
    const char* br = std::strchr(p, '\n');
    p = br != nullptr ? br + 1 : p + std::strlen(p);
  }
  const char* br = std::strchr(p, '\n');
  const size_t n = std::min(br != nullptr ? size_t(br - p) : std::strlen(p), size - 1);
  std::memcpy(out, p, n);
  out[n] = 0;
  return n;
}

void CandidateFrame() {
  const uint32_t p = qujPadState.pressed[0];
  if (p & QUJ_PAD_UP) {
    if (--E.candRow < 0) {
      E.candRow = 0;
      E.candFirst = std::max(E.candFirst - 1, 0);
      TakeShown();
    }
  } else if (p & QUJ_PAD_DOWN) {
    // With 1 or 2 entries the light goes to the last one, as there is nothing to scroll. With 5,
    // down from the bottom row raises candFirst from 0 to 1 and then 2, where 2 + 3 = 5 ends it.
    if (E.candCount < 3) {
      E.candRow = std::max(E.candCount - 1, 0);
    } else if (++E.candRow > 2) {
      E.candRow = 2;
      if (E.candFirst + 3 < E.candCount) E.candFirst++;
      TakeShown();
    }
  }
  for (int32_t r = 0; r < 3; r++) comm::Show(E.candLight[r], r == E.candRow);
  if (p & QUJ_PAD_CIRCLE) {
    GxoPlaySE(0);
    if (E.candFirst + E.candRow < E.candCount) {
      char chosen[kHobiBMEditCompBytes + 1];
      const size_t n = Candidate(E.candFirst + E.candRow, chosen, sizeof chosen);
      // The candidate replaces the text from convStart to the end, which may make it longer. With
      // convStart 30, 6 bytes are left, so a candidate of four full-width characters is cut to
      // three.
      const size_t room = size_t(kHobiBMEditCompBytes - E.convStart);
      const size_t keep = CutCandidate(chosen, std::min(n, room));
      std::memcpy(E.comp + E.convStart, chosen, keep);
      E.compLength = E.convStart + int32_t(keep);
      E.comp[E.compLength] = 0;
      // Marks the chosen text as settled: the next conversion starts behind it, and convertible
      // stays 0 until something more is typed.
      E.convStart = E.compLength;
      ShowCandidates(false);
      E.convertible = 0;
      E.lineBreakOff = 0;
      E.state = HOBI_BMEDIT_KEYBOARD;
    }
  } else if (p & QUJ_PAD_CROSS) {
    GxoPlaySE(2);
    ShowCandidates(false);
    E.state = HOBI_BMEDIT_KEYBOARD;
  }
}

// ---- Drawing

void DrawLine(int32_t n, int32_t v) {
  // n is the line and v the text row, 24 apart. The copy stops at length, which leaves out the
  // "<n>" mark.
  char text[kHobiBMEditLineBytes + 1] = {};
  std::memcpy(text, E.line[n], size_t(std::min(E.length[n], kHobiBMEditLineBytes)));
  hobiDrawTextEdge(&kInk, &kEdge, text, 96, 56 + 24.0f * float(v), kTextDepth);
}

void DrawKeys() {
  char c[3];
  for (int32_t r = 0; r < 8; r++)
    for (int32_t col = 0; col < 15; col++) {
      hobiBMEditKeyChar(E.page, col, r, c);
      hobiDrawStringColor(&kInk, c, 96 + 16.0f * float(col), 144 + 16.0f * float(r), kTextDepth);
    }
  const hobiColor grey = {0.55f, 0.55f, 0.55f, 1};
  for (int32_t r = 0; r < 8; r++) {
    bool off = false;
    if (r == HOBI_BMKEY_LINE_BREAK) off = E.lineBreakOff != 0;
    if (r == HOBI_BMKEY_CONVERT) off = E.page != HOBI_BMEDIT_HIRAGANA;
    if (r == HOBI_BMKEY_NEXT_PAGE) off = E.pageKeyEnabled == 0;
    hobiDrawStringColor(off ? &grey : &kInk, kFunctionLabel[r], 336, 144 + 16.0f * float(r), kTextDepth);
  }
}

void DrawKeyboardView() {
  if (E.review) {
    for (int32_t k = 0; k < E.lineCount && k < kHobiBMEditLines; k++) DrawLine(k, k);
  } else if (CurrentAlone()) {
    DrawLine(E.current, 0);
  } else {
    DrawLine(E.current - 1, 0);
    DrawLine(E.current, 1);
  }
  DrawKeys();
  if (E.compLength > 0) kmhobiPrintfXY("%s", 96, 112, E.comp);
  if (E.state == HOBI_BMEDIT_CANDIDATES) kmhobiPrintfXY("%s", 96, 144, E.shown);
}

void Blink() {
  for (int32_t k = 0; k < 2; k++)
    if (++E.blink[k] >= 2 * kBlinkFrames) E.blink[k] = 0;
  comm::Show(E.textCursor, E.blink[0] < kBlinkFrames);
  // The cell lit is the next one to fill: 6 bytes typed light cell 3. A full composition lights
  // none.
  for (int32_t i = 0; i < kCells; i++)
    comm::Show(E.cell[i], i == E.compLength / 2 && E.compLength < kHobiBMEditCompBytes && E.blink[1] < kBlinkFrames);
}

}  // namespace

void hobiBMEditKeyChar(int32_t page, int32_t column, int32_t row, char* out) {
  // out needs 3 bytes. It first gets a full-width space and its NUL, which is the answer for a
  // position outside the 15 by 8 character keys.
  std::memcpy(out, kFullSpace, 3);
  if (column < 0 || column > 14 || row < 0 || row > 7) return;
  // Symbols have a table of their own. Of the kana rows, 0 to 4 are hiragana, 5 to 9 katakana, and
  // 10 to 12 the letters and digits both pages share. Adding 5 serves both cases: key row 2 on the
  // katakana page reads 7, and key row 5 on either reads 10.
  const char* text;
  if (page == HOBI_BMEDIT_SYMBOLS)
    text = kSymbols[row];
  else
    text = kKana[row >= 5 ? row + 5 : page == HOBI_BMEDIT_KATAKANA ? row + 5 : row];
  std::memcpy(out, text + 2 * column, 2);
  out[2] = 0;
}

void hobiBMEditInit() {
  std::memset(&E, 0, sizeof E);
  ClearSprites();
  E.tex[0] = E.tex[1] = -1;
}

void kmhobiOpenBMEditWin() {
  // The lines stay from open to open.
  char lines[kHobiBMEditLines][40];
  int32_t length[kHobiBMEditLines];
  std::memcpy(lines, E.line, sizeof lines);
  std::memcpy(length, E.length, sizeof length);
  const int32_t lineCount = E.lineCount, current = E.current;
  // Opened while still open: the sprites and textures are released first, as the memset below
  // loses their ids.
  if (E.state != HOBI_BMEDIT_CLOSED) FreeAll();
  // Page, key cursor, composition and the confirmed flag start afresh; only the lines, their
  // lengths and count and the current line are put back.
  std::memset(&E, 0, sizeof E);
  ClearSprites();
  std::memcpy(E.line, lines, sizeof lines);
  std::memcpy(E.length, length, sizeof length);
  E.lineCount = lineCount;
  E.current = current;
  // Has to come before Build, which hands the texture id to the keyboard sprites.
  for (int32_t k = 0; k < 2; k++) E.tex[k] = Gxo3DLoadTexture(kTexKey[k], kTexPath[k], GXO_MEM_SECTION, kTexSection);
  Build();
  E.pageKeyEnabled = 1;
  E.state = HOBI_BMEDIT_OPENING;
}

void kmhobiSetBMEditText(const char* text) {
  std::memset(E.line, 0, sizeof E.line);
  std::memset(E.length, 0, sizeof E.length);
  int32_t n = 0, at = 0;
  for (const char* p = text; *p != 0;) {
    if (std::strncmp(p, "<n>", 3) == 0) {
      if (n == kHobiBMEditLines - 1) break;
      E.length[n] = at;
      BreakLine(n);
      p += 3;
      n++;
      at = 0;
      continue;
    }
    // Bytes beyond a full line are skipped up to the next "<n>"; they do not wrap.
    if (at < kHobiBMEditLineBytes) E.line[n][at++] = *p;
    p++;
  }
  E.length[n] = at;
  E.line[n][at] = 0;
  E.lineCount = n + 1;
  E.current = n;
}

void kmhobiGetBMEditText(char* buffer) {
  // Joins the lines up to the first that has no "<n>" at its end. No size is passed: buffer has to
  // take up to 39 bytes a line and one NUL.
  size_t at = 0;
  for (int32_t n = 0; n < kHobiBMEditLines; n++) {
    const size_t len = std::strlen(E.line[n]);
    std::memcpy(buffer + at, E.line[n], len);
    at += len;
    if (len < 3 || std::strcmp(E.line[n] + len - 3, "<n>") != 0) break;
  }
  buffer[at] = 0;
}

int32_t kmhobiGetBMEditWinStat() {
  // Tested first, so a confirmed text reports -1 already while the window closes, and after it,
  // until the next open or init. Leaving by the third menu entry gives 1 while closing and then 0.
  if (E.confirmed) return -1;
  return E.state != HOBI_BMEDIT_CLOSED ? 1 : 0;
}

void hobiBMEditUpdate() {
  switch (E.state) {
    case HOBI_BMEDIT_OPENING:
      hobiShowGWinC(&E.menu);
      comm::ShowAll(E.panel, 2, true);
      E.state = HOBI_BMEDIT_MENU;
      break;
    case HOBI_BMEDIT_MENU:
      hobiMoveGWinC_Cursor(&E.menu);
      for (int32_t k = 0; k <= E.current && k < kHobiBMEditLines; k++) DrawLine(k, k);
      for (int32_t r = 0; r < 3; r++)
        hobiDrawStringColor(&kInk, kMenuLabel[r], 352, 192 + 16.0f * float(r), kTextDepth);
      if (comm::Pressed(QUJ_PAD_CIRCLE)) {
        GxoPlaySE(0);
        const int32_t row = hobiGetGWinC_Cursor(&E.menu);
        // Row 0 closes with confirmed set, row 1 opens the keyboard, row 2 closes without it; the
        // lines stay in E in each case.
        if (row == 0) {
          E.confirmed = 1;
          E.state = HOBI_BMEDIT_CLOSING;
        } else if (row == 1) {
          hobiHideGWinC(&E.menu);
          comm::ShowAll(E.panel, 2, false);
          SetPanelHeight(72);
          E.counter = 0;
          E.state = HOBI_BMEDIT_KEYBOARD_OPENING;
        } else {
          E.state = HOBI_BMEDIT_CLOSING;
        }
      }
      break;
    case HOBI_BMEDIT_KEYBOARD_OPENING:
      if (++E.counter <= kOpeningFrames) break;
      comm::ShowAll(E.panel, 2, true);
      ShowComposition(true);
      ShowKeyboard(true);
      PlaceKeyCursor();
      comm::Show(E.textCursor, true);
      PlaceTextCursor();
      E.lineBreakOff = E.current == kHobiBMEditLines - 1 ? 1 : 0;
      E.pageKeyEnabled = 1;
      E.state = HOBI_BMEDIT_KEYBOARD;
      break;
    case HOBI_BMEDIT_KEYBOARD: KeyboardFrame(); break;
    case HOBI_BMEDIT_CONVERTING:
      if (++E.counter <= kOpeningFrames) break;
      ShowCandidates(true);
      LookUpCandidates();
      E.state = HOBI_BMEDIT_CANDIDATES;
      break;
    case HOBI_BMEDIT_CANDIDATES: CandidateFrame(); break;
    case HOBI_BMEDIT_REVIEW:
      if (comm::Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(2);
        SetPanelHeight(72);
        DimKeyboard(1.0f);
        E.review = 0;
        comm::Show(E.textCursor, true);
        E.state = HOBI_BMEDIT_KEYBOARD;
      }
      break;
    case HOBI_BMEDIT_CLOSING:
      hobiHideGWinC(&E.menu);
      comm::ShowAll(E.panel, 2, false);
      ShowKeyboard(false);
      ShowComposition(false);
      ShowCandidates(false);
      comm::Show(E.textCursor, false);
      E.state = HOBI_BMEDIT_FREEING;
      break;
    case HOBI_BMEDIT_FREEING:
      if (!comm::Freed(E.keyboard[0])) break;
      FreeAll();
      E.state = HOBI_BMEDIT_CLOSED;
      break;
    default: break;
  }
  // Tested after the switch, so a state entered in this update is drawn at once. The range tests
  // need the keyboard, converting, candidate and review states to follow each other in that order
  // in the enum.
  if (E.state >= HOBI_BMEDIT_KEYBOARD && E.state <= HOBI_BMEDIT_CANDIDATES) Blink();
  if (E.state >= HOBI_BMEDIT_KEYBOARD && E.state <= HOBI_BMEDIT_REVIEW) DrawKeyboardView();
}

hobiBMEditView hobiBMEditGetView() {
  hobiBMEditView v = {};
  v.state = E.state;
  v.page = E.page;
  v.column = E.column;
  v.row = E.row;
  v.lineCount = E.lineCount;
  v.current = E.current;
  // The copies go by the size of the view's arrays, so those must not be larger than the editor's.
  std::memcpy(v.length, E.length, sizeof v.length);
  std::memcpy(v.line, E.line, sizeof v.line);
  std::memcpy(v.composition, E.comp, sizeof v.composition);
  v.compLength = E.compLength;
  v.convStart = E.convStart;
  v.convertible = E.convertible;
  v.pageKeyEnabled = E.pageKeyEnabled;
  v.review = E.review;
  v.confirmed = E.confirmed;
  v.lineBreakOff = E.lineBreakOff;
  v.candCount = E.candCount;
  v.candFirst = E.candFirst;
  v.candRow = E.candRow;
  std::memcpy(v.shown, E.shown, sizeof v.shown);
  v.keyCursorSprite = E.keyCursor;
  v.textCursorSprite = E.textCursor;
  return v;
}
