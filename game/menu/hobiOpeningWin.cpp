// The opening-screens module: the two-choice quiz, the colour therapy chart and result, the date window
// and today's ranking window.
#include "game/menu/hobiOpeningWin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/menu/hobiFTDFrame.h"
#include "game/state/hobiSmallData.h"
#include "game/state/voraFortuneData.h"
#include "game/state/wemDayRules.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

namespace {

// ---- Shared pieces

constexpr int32_t kLineUnits = 28;
constexpr int32_t kLineSize = 50;
const hobiColor kFrameColour = {1, 1, 1, 0.8f};
const hobiTextColor kInk = {{10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 1}, {189 / 255.0f, 165 / 255.0f, 181 / 255.0f, 1}};

// The module's four picture handles: the colour chart, the opening picture's halves and the ranking's
// heading sheet.
enum ModuleTexture { kTexColourChart, kTexOpening1, kTexOpening2, kTexLuckRank, kModuleTextures };
// Handles of loaded pictures, -1 for none. They sit outside the window structs, so clearing a
// window does not lose them; the date and ranking windows share the last three.
int32_t gTexture[kModuleTextures];

// Resetting the handle to -1 makes a second call do nothing.
void GiveBack(int32_t& tex) {
  if (tex >= 0) Gxo3DReleaseTexture(tex);
  tex = -1;
}

// True when at least one of the given buttons is newly pressed, so a mask of two buttons asks for
// either.
bool Pressed(uint32_t buttons) { return (qujPadState.pressed[0] & buttons) != 0; }

int32_t Sprite(float x, float y, float w, float h, const float* uv, int32_t tex, float depth,
               const float* colour = nullptr) {
  static const float kOpaque[4] = {1, 1, 1, 1};
  const float pos[2] = {x, y}, size[2] = {w, h};
  return hobiNewSprite(pos, size, uv, colour != nullptr ? colour : kOpaque, tex, depth);
}

void Show(int32_t sprite, uint8_t on) {
  if (sprite >= 0) Gxo2DSetSpriteDisp(sprite, on);
}

// Hides the sprite before clearing it, then marks the handle as none, so repeated calls are
// harmless.
void Release(int32_t& sprite) {
  if (sprite >= 0) {
    Gxo2DSetSpriteDisp(sprite, 0);
    Gxo2DClearSprite(sprite);
  }
  sprite = -1;
}

// A row of the keyboard sheet's three-piece shape (cap, middle, cap) from x; `bar` picks the highlight.
void BuildRow(int32_t* pieces, float x, float y, float middle, bool bar, float depth) {
  // Cells of the keyboard sheet as left, top, right, bottom. Only the middle piece is stretched,
  // so the whole row is `middle` + 32 pixels wide.
  static const float kRow[3][4] = {{80, 0, 96, 16}, {96, 0, 112, 16}, {112, 0, 128, 16}};
  static const float kBar[3][4] = {{0, 0, 16, 16}, {16, 0, 32, 16}, {32, 0, 48, 16}};
  const float(*uv)[4] = bar ? kBar : kRow;
  const int32_t tex = hobiWinTexture[HOBI_TEX_KB_ELMNT];
  pieces[0] = Sprite(x, y, 16, 16, uv[0], tex, depth);
  pieces[1] = Sprite(x + 16, y, middle, 16, uv[1], tex, depth);
  pieces[2] = Sprite(x + 16 + middle, y, 16, 16, uv[2], tex, depth);
}

void MoveRow(const int32_t* pieces, float y) {
  for (int32_t i = 0; i < 3; i++)
    if (pieces[i] >= 0) Gxo2DSetSpriteY(pieces[i], y);
}

// Printable ASCII, which counts as one byte and one unit of width.
bool HalfWidth(uint8_t c) { return c >= 0x20 && c <= 0x7e; }

// A question cut into at most two lines of 28 units: the bytes of each line (tags kept) and its
// width in pixels.
struct Lines {
  char line1[kLineSize];
  char line2[kLineSize];
  // Widths allow 8 pixels per unit, so a full line of 28 units is 224 pixels.
  float width1, width2;
  int32_t two;
};

void CopyLine(char* out, const char* from, size_t n) {
  // Cuts to 49 bytes to leave room for the terminator. Tags take up bytes here although they add
  // no width.
  n = std::min(n, size_t(kLineSize - 1));
  std::memcpy(out, from, n);
  out[n] = 0;
}

// Skips a colour tag at p: the bytes of "<col.WORD>" or "</col>", 0 when none starts here.
size_t TagBytes(const char* p) {
  if (std::strncmp(p, "</col>", 6) == 0) return 6;
  if (std::strncmp(p, "<col.", 5) != 0) return 0;
  const char* end = std::strchr(p, '>');
  // A tag without its closing '>' takes the rest of the text, so the scan still ends at the
  // terminator. "<col.RED>" is 9 bytes.
  return end != nullptr ? size_t(end - p) + 1 : std::strlen(p);
}

// A character outside printable ASCII counts as two bytes, unless the terminator follows it: then
// it counts as one, so the scan never steps over the end.
size_t CharBytes(const char* p) { return HalfWidth(uint8_t(p[0])) || p[1] == 0 ? 1 : 2; }

// The split of a question. The quiz's: colour tags are skipped and take no width, and the width is
// tested at every character. The chart's: no tags; half-width bytes never break a line, the width is
// tested only at two-byte characters. A mark that may not start a line stays on the line it follows
// and takes no width.
Lines SplitQuestion(const char* q, bool quiz) {
  Lines out{};
  // Bytes and units of one line from `from`; at the limit `broke` is set and `end` passes the kept mark.
  auto scan = [quiz](const char* text, size_t from, bool firstLine, size_t* end, int32_t* units, bool* broke) {
    // `b` is an offset from the start of the whole question, also on the second line, while `w`
    // starts again at 0 for each line.
    size_t b = from;
    int32_t w = 0;
    *broke = false;
    for (;;) {
      const char* p = text + b;
      if (*p == 0) break;
      // An explicit break counts on the first line only. The line ends before the mark, and the
      // returned offset passes its three bytes so that the second line starts after it.
      if (firstLine && std::strncmp(p, "<n>", 3) == 0) {
        *broke = true;
        *end = b;
        *units = w;
        return b + 3;
      }
      if (const size_t tag = quiz ? TagBytes(p) : 0) {
        b += tag;
        continue;
      }
      const size_t n = CharBytes(p);
      // The width is tested before the character is added. Fourteen two-byte characters make 28
      // units and the fifteenth breaks; at 27 units a two-byte character still fits, giving 29.
      if (w < kLineUnits || (!quiz && n == 1)) {
        b += n;
        w += int32_t(n);
        continue;
      }
      // The result is the number of bytes to keep on this line. They move `b` but not `w`, so
      // centring ignores the kept mark.
      b += size_t(hobiCheckKinsoku(uint8_t(p[0]), uint8_t(p[1])));
      *broke = quiz ? text[b] != 0 : true;
      break;
    }
    *end = b;
    *units = w;
    return b;
  };
  size_t end1 = 0, end2 = 0;
  int32_t w1 = 0, w2 = 0;
  bool broke = false;
  // `next` and `end1` are equal after a width break and differ by 3 after "<n>".
  const size_t next = scan(q, 0, true, &end1, &w1, &broke);
  CopyLine(out.line1, q, end1);
  out.width1 = 8.0f * float(w1);
  out.two = broke ? 1 : 0;
  if (!out.two) return out;
  // What does not fit on the second line is dropped, since no third scan follows.
  scan(q, next, false, &end2, &w2, &broke);
  // `end2` is counted from the start of the question, so the line's length is the difference from
  // `next`.
  CopyLine(out.line2, q + next, end2 - next);
  out.width2 = 8.0f * float(w2);
  return out;
}

// One or two centred question lines at baselines 80, or 72 and 88.
void DrawQuestion(const Lines& l, bool tags) {
  // Centres the text on x = 240 by its measured width: 224 pixels start at 128. Only the tagged
  // form goes through the printer that understands colour tags; the text is passed as an argument,
  // never as the format.
  auto draw = [tags](const char* text, float width, float y) {
    if (tags) {
      hobiPrintfColorTag("%s", 240 - width / 2, y, -5, text);
    } else {
      hobiPrintf("%s", 240 - width / 2, y, -5, text);
    }
  };
  if (!l.two) {
    draw(l.line1, l.width1, 80);
    return;
  }
  draw(l.line1, l.width1, 72);
  draw(l.line2, l.width2, 88);
}

// ---- Two-choice quiz

struct Quiz {
  // The question and answer frames, followed by the split text, the three-piece rows and the bar
  // that marks the choice. `select` is 0 for the upper answer and 1 for the lower.
  hobiFrame question, answerFrame;
  Lines lines;
  char answers[36];
  float answerWidth, answerFrameW;
  int32_t row1[3], row2[3], bar[3];
  int32_t select;
  uint8_t two;
  int32_t state, closeRequest;
};
Quiz gQuiz;

template <typename F>
void EachQuizSprite(F fn) {
  // Visits the nine row and bar handles by reference, so a callback such as Release can reset
  // them.
  for (int32_t* group : {gQuiz.row1, gQuiz.row2, gQuiz.bar})
    for (int32_t i = 0; i < 3; i++) fn(group[i]);
}

void ClearQuiz() {
  std::memset(&gQuiz, 0, sizeof gQuiz);
  // Zero would count as a live sprite, so the row, bar and frame handles are all set to -1 after
  // the memset.
  EachQuizSprite([](int32_t& s) { s = -1; });
  for (int32_t& s : gQuiz.question.sprite) s = -1;
  for (int32_t& s : gQuiz.answerFrame.sprite) s = -1;
}

void QuizStep() {
  if (gQuiz.state == HOBI_OPENING_CLOSED) return;
  // Showing comes before the close test, so a quiz closed before its first update is still shown
  // once and released on the next one.
  if (gQuiz.state == HOBI_OPENING_OPENED) {
    hobiShowFrame(&gQuiz.question, 1);
    hobiShowFrame(&gQuiz.answerFrame, 1);
    EachQuizSprite([](int32_t& s) { Show(s, 1); });
    gQuiz.state = HOBI_OPENING_SHOWN;
  } else if (gQuiz.closeRequest) {
    hobiShowFrame(&gQuiz.question, 0);
    hobiShowFrame(&gQuiz.answerFrame, 0);
    hobiReleaseFrame(&gQuiz.question);
    hobiReleaseFrame(&gQuiz.answerFrame);
    // The quiz uses only shared window pictures and loads none of its own, so its sprites are
    // released at once, without the wait the chart needs.
    EachQuizSprite([](int32_t& s) { Release(s); });
    gQuiz.state = HOBI_OPENING_CLOSED;
    gQuiz.closeRequest = 0;
    return;
  }
  DrawQuestion(gQuiz.lines, true);
  hobiPrintfEdge(&kInk.text, &kInk.edge, "%s", gQuiz.answerFrame.box.x + 16, 120, -5, gQuiz.answers);
  if (!Pressed(QUJ_PAD_UP | QUJ_PAD_DOWN)) return;
  // The choice wraps: up from 0 gives 1, down from 1 gives 0. If both buttons arrive together the
  // two steps cancel out.
  if (Pressed(QUJ_PAD_UP)) gQuiz.select = gQuiz.select == 0 ? 1 : gQuiz.select - 1;
  if (Pressed(QUJ_PAD_DOWN)) gQuiz.select = gQuiz.select == 1 ? 0 : gQuiz.select + 1;
  // The bar moves onto the chosen row: y = 104 for the first answer, 120 for the second, the
  // heights at which the rows were built.
  MoveRow(gQuiz.bar, 104 + 16.0f * float(gQuiz.select));
}

// ---- Colour therapy

struct Colour {
  const char* name;
  float u, v;
};
// The colour numbers given at opening index this table. `u` and `v` are the top left corner of the
// colour's 48 by 48 cell in the chart picture.
const Colour kColours[12] = {{"白色", 0, 0},      {"赤色", 48, 0},  {"オレンジ", 96, 0}, {"黄色", 144, 0},
                             {"緑色", 0, 48},     {"水色", 48, 48}, {"青色", 96, 48},    {"紫色", 144, 48},
                             {"ピンク", 192, 48}, {"茶色", 0, 96},  {"灰色", 48, 96},    {"黒色", 96, 96}};
constexpr const char* kColourChartPath = "disc0:/PSP_GAME/USRDIR/data/window/2d/psytest/colchart.gim";

struct Chart {
  hobiFrame question, colourFrame;
  Lines lines;
  int32_t swatch[2];
  int32_t row[2][3], bar[3];
  int32_t colour[2];
  int32_t select, blink;
  int32_t state, closeRequest;
};
Chart gChart;

struct Result {
  hobiFTDPanelWin win;
  float titleX;
  char title[50];
  char text[258];
};
Result gResult;

template <typename F>
void EachChartSprite(F fn) {
  // Covers the two swatches, both rows and the bar, eleven handles in all, but not the frames,
  // which have their own helpers.
  for (int32_t& s : gChart.swatch) fn(s);
  for (int32_t* group : {gChart.row[0], gChart.row[1], gChart.bar})
    for (int32_t i = 0; i < 3; i++) fn(group[i]);
}

void ClearChart() {
  std::memset(&gChart, 0, sizeof gChart);
  EachChartSprite([](int32_t& s) { s = -1; });
  for (int32_t& s : gChart.question.sprite) s = -1;
  for (int32_t& s : gChart.colourFrame.sprite) s = -1;
}

void ClearResult() {
  std::memset(&gResult, 0, sizeof gResult);
  hobiFTDPanelWinClear(&gResult.win);
}

// An unknown colour number is drawn as entry 0, whereas hobiColorTherapyName() answers it with a
// blank.
int32_t ColourIndex(int32_t c) { return c >= 0 && c < 12 ? c : 0; }

// Opened leads to shown within one update. Closing takes two stages: everything is hidden first,
// then released once a swatch reports free, because the chart picture must outlive the sprites
// that use it.
void ChartStep() {
  switch (gChart.state) {
    case HOBI_OPENING_OPENED:
      hobiShowFrame(&gChart.question, 1);
      hobiShowFrame(&gChart.colourFrame, 1);
      EachChartSprite([](int32_t& s) { Show(s, 1); });
      gChart.state = HOBI_OPENING_SHOWN;
      [[fallthrough]];
    case HOBI_OPENING_SHOWN: {
      if (gChart.closeRequest) {
        hobiShowFrame(&gChart.question, 0);
        hobiShowFrame(&gChart.colourFrame, 0);
        EachChartSprite([](int32_t& s) { Show(s, 0); });
        gChart.state = HOBI_OPENING_CLOSING;
        break;
      }
      DrawQuestion(gChart.lines, false);
      for (int32_t r = 0; r < 2; r++) {
        const char* name = kColours[ColourIndex(gChart.colour[r])].name;
        // Centres the name on x = 264, the middle of a 112-pixel row starting at 208. Each byte
        // counts as 8 pixels, so a 4-byte name starts at 264 - 16 = 248.
        hobiPrintfEdge(&kInk.text, &kInk.edge, "%s", 264 - 4.0f * float(std::strlen(name)), 136 + 48.0f * float(r), -5,
                       name);
      }
      if (Pressed(QUJ_PAD_UP | QUJ_PAD_DOWN)) {
        int32_t select = gChart.select;
        // The choice does not wrap here, unlike the quiz's: up at the top and down at the bottom
        // change nothing. Up wins when both are pressed.
        if (Pressed(QUJ_PAD_UP)) {
          if (select == 1) select = 0;
        } else if (select == 0) {
          select = 1;
        }
        if (select != gChart.select) {
          gChart.select = select;
          MoveRow(gChart.bar, 120 + 48.0f * float(select));
          // The bar may be in the dark half of its blink, so a move shows it and restarts the
          // count.
          for (int32_t s : gChart.bar) Show(s, 1);
          gChart.blink = 0;
        }
      }
      // From 0 the counter needs twelve updates to reach 12, and the thirteenth flips the bar, so
      // it changes every 13 updates while the choice stays put.
      if (gChart.blink > 11) {
        for (int32_t s : gChart.bar)
          if (s >= 0) Gxo2DSetSpriteDisp(s, Gxo2DGetSpriteDisp(s) ? 0 : 1);
        gChart.blink = 0;
      } else {
        gChart.blink++;
      }
      break;
    }
    case HOBI_OPENING_CLOSING:
      // Tried again on each update until the first swatch is free; a swatch that was never created
      // does not hold up the closing.
      if (gChart.swatch[0] >= 0 && !Gxo2DIsSpriteFree(gChart.swatch[0])) break;
      hobiReleaseFrame(&gChart.question);
      hobiReleaseFrame(&gChart.colourFrame);
      EachChartSprite([](int32_t& s) { Release(s); });
      // Comes after the sprites above, two of which are cut from this picture.
      GiveBack(gTexture[kTexColourChart]);
      gChart.closeRequest = 0;
      gChart.state = HOBI_OPENING_CLOSED;
      break;
    default: break;
  }
}

void DrawResult() {
  hobiPrintf("%s", gResult.titleX, 76, -5, gResult.title);
  const hobiPos pos{80, 101, -5};
  hobiDrawTextWrap(&pos, 20, gResult.text, 8);
}

// The panel code owns this window's states; DrawResult is handed over as the callback that prints
// the contents.
void ResultStep() { hobiFTDPanelWinStep(&gResult.win, DrawResult); }

// ---- Date and ranking over the opening picture

constexpr const char* kWeekdays[7] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
constexpr const char* kBloodNames[4] = {"Ａ型", "Ｂ型", "Ｏ型", "ＡＢ型"};
constexpr const char* kZodiacNames[12] = {"子", "丑", "寅", "卯", "辰", "巳", "午", "未", "申", "酉", "戌", "亥"};
// 12 signs * 4 blood types * 12 zodiac animals = 576 places.
constexpr int32_t kCombinations = 576;

// The opening picture's sprites: left and right halves, the black bands, the footer mark and (for the
// ranking) the heading.
enum OpeningSprite { kLeft, kRight, kTopBand, kBottomBand, kFooter, kHeading, kOpeningSprites };

void BuildOpening(int32_t* sprites, bool heading) {
  gTexture[kTexOpening1] =
      GxoEntry2DTexture("hobi_opnbg1", "disc0:/PSP_GAME/USRDIR/data/window/2d/window70.gim", GXO_MEM_SECTION, 8);
  gTexture[kTexOpening2] =
      GxoEntry2DTexture("hobi_opnbg2", "disc0:/PSP_GAME/USRDIR/data/window/2d/window71.gim", GXO_MEM_SECTION, 8);
  // Loaded for the date window too, since the footer mark is cut from this sheet even when no
  // heading is wanted.
  gTexture[kTexLuckRank] =
      GxoEntry2DTexture("hobi_luckrank", "disc0:/PSP_GAME/USRDIR/data/window/2d/window72.gim", GXO_MEM_SECTION, 8);
  const float left[4] = {0, 0, 256, 240}, right[4] = {0, 0, 224, 240}, none[4] = {0, 0, 0, 0};
  const float footer[4] = {0, 32, 48, 48}, head[4] = {0, 0, 288, 32}, black[4] = {0, 0, 0, 1};
  // The halves are 256 and 224 pixels wide and fill the 480-pixel screen. With the bands above and
  // below, 16 + 240 + 16 covers its 272 lines.
  sprites[kLeft] = Sprite(0, 16, 256, 240, left, gTexture[kTexOpening1], -7);
  sprites[kRight] = Sprite(256, 16, 224, 240, right, gTexture[kTexOpening2], -7);
  sprites[kTopBand] = Sprite(0, 0, 480, 16, none, -1, -7, black);
  sprites[kBottomBand] = Sprite(0, 256, 480, 16, none, -1, -7, black);
  sprites[kFooter] = Sprite(216, 240, 48, 16, footer, gTexture[kTexLuckRank], -6);
  // Without a heading the slot holds -1, which the show and release helpers skip.
  sprites[kHeading] = heading ? Sprite(96, 64, 288, 32, head, gTexture[kTexLuckRank], -6) : -1;
}

void ShowOpening(int32_t* sprites, uint8_t on) {
  for (int32_t i = 0; i < kOpeningSprites; i++) Show(sprites[i], on);
}

// Once the left picture is free: every sprite and the three pictures released. True when done.
bool ReleaseOpeningWhenFree(int32_t* sprites) {
  // The left half stands for the whole set. The caller repeats the call on each update until it
  // returns true, and must have hidden the sprites beforehand.
  if (sprites[kLeft] >= 0 && !Gxo2DIsSpriteFree(sprites[kLeft])) return false;
  for (int32_t i = 0; i < kOpeningSprites; i++) Release(sprites[i]);
  GiveBack(gTexture[kTexOpening1]);
  GiveBack(gTexture[kTexOpening2]);
  GiveBack(gTexture[kTexLuckRank]);
  return true;
}

struct Date {
  int32_t sprite[kOpeningSprites];
  // Exactly filled: a four-digit year, two-digit month and day, three two-byte characters, a space
  // and "[sun]" make 20 bytes, plus the terminator.
  char date[21];
  char days[15];
  float dateX, dateY, daysX, daysY, depth;
  int32_t form;
  int32_t state;
  int32_t closeRequest;
};
Date gDate;

// Laid out like the date window, but with both lines centred by their length. Its pictures are the
// shared handles in gTexture, so it cannot be open together with the date window's picture form.
struct Ranking {
  int32_t sprite[kOpeningSprites];
  // Room for the longest names (a four-character sign, ＡＢ型, a 576th place): never cut.
  char player[64];
  char top[64];
  float playerX, playerY, topX, topY, depth;
  int32_t state;
  int32_t closeRequest;
};
Ranking gRank;

void ClearDate() {
  // As in the other windows, the sprite handles must become -1 after the memset, because 0 would
  // pass for a live one.
  std::memset(&gDate, 0, sizeof gDate);
  for (int32_t& s : gDate.sprite) s = -1;
}

void ClearRanking() {
  std::memset(&gRank, 0, sizeof gRank);
  for (int32_t& s : gRank.sprite) s = -1;
}

int32_t DaysPlayed() {
  const wemDateTime* start = kmwemGetDiaryStartDay();
  const wemGameTime* now = kmwemGetGameTime();
  if (start == nullptr || now == nullptr) return 0;
  // Only the date is copied over; the time of day stays zero.
  wemGameTime first{};
  first.year = start->year;
  first.month = start->month;
  first.day = start->day;
  const int32_t days = kmhobiGetDaysBetween(&first, now);
  // A start day later than today gives 0, and the upper limit keeps the count within the three
  // digits of "total %3ddays".
  return std::clamp(days, 0, 999);
}

void DrawDateTexts() {
  if (gDate.form == HOBI_DATE_TEXT_ONLY) {
    // The layer above the loading picture.
    hobiPrintfLayer(5, "%s", gDate.dateX, gDate.dateY, gDate.depth, gDate.date);
    hobiPrintfLayer(5, "%s", gDate.daysX, gDate.daysY, gDate.depth, gDate.days);
    return;
  }
  hobiPrintf("%s", gDate.dateX, gDate.dateY, gDate.depth, gDate.date);
  hobiPrintf("%s", gDate.daysX, gDate.daysY, gDate.depth, gDate.days);
}

void DateStep() {
  if (gDate.state == HOBI_OPENING_CLOSED) return;
  // The text-only form has no sprites to show or release. It stays in the opened state and prints
  // on every update until kmhobiCloseDateWin() closes it directly.
  if (gDate.form == HOBI_DATE_TEXT_ONLY) {
    DrawDateTexts();
    return;
  }
  // The first update only shows the picture; the texts are printed from the next one on.
  if (gDate.state == HOBI_OPENING_OPENED) {
    ShowOpening(gDate.sprite, 1);
    gDate.state = HOBI_OPENING_SHOWN;
  } else if (!gDate.closeRequest) {
    DrawDateTexts();
  } else if (ReleaseOpeningWhenFree(gDate.sprite)) {
    gDate.closeRequest = 0;
    gDate.state = HOBI_OPENING_CLOSED;
  }
}

// The same course as the date window's picture form: show, print on each update, and after a close
// request release once the left half is free.
void RankingStep() {
  if (gRank.state == HOBI_OPENING_OPENED) {
    ShowOpening(gRank.sprite, 1);
    gRank.state = HOBI_OPENING_SHOWN;
  } else if (gRank.state == HOBI_OPENING_SHOWN && !gRank.closeRequest) {
    hobiPrintf("%s", gRank.playerX, gRank.playerY, gRank.depth, gRank.player);
    hobiPrintf("%s", gRank.topX, gRank.topY, gRank.depth, gRank.top);
  } else if (gRank.state == HOBI_OPENING_SHOWN && ReleaseOpeningWhenFree(gRank.sprite)) {
    gRank.closeRequest = 0;
    gRank.state = HOBI_OPENING_CLOSED;
  }
}

// An index outside the table gives a full-width blank, so the line keeps its shape.
const char* Name(const char* const* table, int32_t count, int32_t i) { return i >= 0 && i < count ? table[i] : "　"; }

const char* SignName(int32_t sign) {
  const char* name = kmwemGetHoroscopeName(sign);
  return name != nullptr ? name : "　";
}

}  // namespace

// ---- Module hooks

void hobiOpeningWinLoad() {}

void hobiOpeningWinInit() {
  ClearQuiz();
  ClearChart();
  ClearResult();
  ClearDate();
  ClearRanking();
  // The window structs do not contain the picture handles, so they are set to none separately; a
  // zero would be released as if it were a real picture.
  for (int32_t& t : gTexture) t = -1;
}

void hobiOpeningWinTerm() {}

// Runs the five windows independently, once per update. Opening and closing calls mostly just set
// states and requests, which take effect here.
void hobiOpeningWinUpdate() {
  QuizStep();
  ChartStep();
  ResultStep();
  DateStep();
  RankingStep();
}

// ---- Two-choice quiz

void kmhobiOpenQuiz2Win(const char* question, const char* answers) {
  // An open quiz ignores the call. ClearQuiz() would otherwise drop handles of frames and sprites
  // still in use.
  if (gQuiz.state != HOBI_OPENING_CLOSED) return;
  ClearQuiz();
  gQuiz.lines = SplitQuestion(question != nullptr ? question : "", true);
  gQuiz.two = uint8_t(gQuiz.lines.two);
  const char* text = answers != nullptr ? answers : "";
  const char* split = std::strstr(text, "<n>");
  const size_t a = split != nullptr ? size_t(split - text) : std::strlen(text);
  const size_t b = split != nullptr ? std::strlen(split + 3) : 0;
  // The longer answer sets the width. For answers of 4 and 6 bytes it is 6 * 8 + 16 = 64, the
  // frame is 80 wide, and x becomes 240 - 40 = 200.
  gQuiz.answerWidth = 8.0f * float(std::max(a, b)) + 16;
  gQuiz.answerFrameW = gQuiz.answerWidth + 16;
  std::snprintf(gQuiz.answers, sizeof gQuiz.answers, "%s", text);
  const hobiBox questionBox{256, 48, 112, 48, -8};
  hobiCreateFrame(&gQuiz.question, 3, hobiWinTexture[HOBI_TEX_WINDOWS], &questionBox, &kFrameColour);
  const float f = gQuiz.answerFrameW, x = 240 - f / 2;
  const hobiBox answerBox{f, 48, x, 96, -8};
  hobiCreateFrame(&gQuiz.answerFrame, 3, hobiWinTexture[HOBI_TEX_WINDOWS], &answerBox, &kFrameColour);
  // A row is the frame's width less 16, which leaves 8 pixels on either side: a frame of 80 gives
  // a middle of 32 and a row of 64. The bar lies one depth step in front of the rows.
  BuildRow(gQuiz.row1, x + 8, 104, f - 48, false, -7);
  BuildRow(gQuiz.row2, x + 8, 120, f - 48, false, -7);
  BuildRow(gQuiz.bar, x + 8, 104, f - 48, true, -6);
  gQuiz.select = 0;
  gQuiz.state = HOBI_OPENING_OPENED;
}

void kmhobiCloseQuiz2Win() {
  // Only a request: the frames and sprites are released by the next QuizStep() that handles it.
  if (gQuiz.state > HOBI_OPENING_CLOSED) gQuiz.closeRequest = 1;
}

// Closing leaves the choice untouched, so it can still be read afterwards, until the next opening
// sets it back to 0.
int32_t kmhobiGetQuiz2Select() { return gQuiz.select; }

// ---- Colour therapy

const char* hobiColorTherapyName(int32_t colour) { return colour >= 0 && colour < 12 ? kColours[colour].name : "　"; }

void kmhobiOpenColorTherapy(const char* question, int32_t colour1, int32_t colour2) {
  if (gChart.state != HOBI_OPENING_CLOSED) return;
  // The handle is kept outside gChart, so the ClearChart() that follows does not lose it.
  gTexture[kTexColourChart] = GxoEntry2DTexture("hobi_colch", kColourChartPath, GXO_MEM_SECTION, 8);
  ClearChart();
  gChart.colour[0] = colour1;
  gChart.colour[1] = colour2;
  const hobiBox questionBox{256, 48, 112, 48, -8}, colourBox{176, 112, 152, 96, -8};
  hobiCreateFrame(&gChart.question, 3, hobiWinTexture[HOBI_TEX_WINDOWS], &questionBox, &kFrameColour);
  hobiCreateFrame(&gChart.colourFrame, 3, hobiWinTexture[HOBI_TEX_WINDOWS], &colourBox, &kFrameColour);
  for (int32_t r = 0; r < 2; r++) {
    const Colour& c = kColours[ColourIndex(gChart.colour[r])];
    // Cuts the colour's own cell: colour 4 starts at (0, 48) and ends at (48, 96).
    const float uv[4] = {c.u, c.v, c.u + 48, c.v + 48};
    gChart.swatch[r] = Sprite(160, 104 + 48.0f * float(r), 48, 48, uv, gTexture[kTexColourChart], -7);
    BuildRow(gChart.row[r], 208, 120 + 48.0f * float(r), 80, false, -7);
  }
  BuildRow(gChart.bar, 208, 120, 80, true, -6);
  // `false` picks the chart's splitting rules, matching DrawQuestion() being called without tags
  // for this window.
  gChart.lines = SplitQuestion(question != nullptr ? question : "", false);
  gChart.select = 0;
  gChart.state = HOBI_OPENING_OPENED;
}

void kmhobiCloseColorTherapy() {
  if (gChart.state > HOBI_OPENING_CLOSED) gChart.closeRequest = 1;
}

int32_t kmhobiGetColorTherapySelect() { return gChart.select; }

void kmhobiOpenColorTherapyResult(const char* title, const char* text) {
  if (gResult.win.state != HOBI_FTD_PANEL_CLOSED) return;
  hobiFTDPanelWinOpen(&gResult.win, 5, 56, 48, -7);
  hobiFTDPanelWinAdd(&gResult.win, hobiFTDLabelSprite(200, 208, 96, 176, -6));
  // Titles and texts are data: kept and drawn as they are, cut to their buffers.
  std::snprintf(gResult.title, sizeof gResult.title, "%s", title != nullptr ? title : "");
  // At most 255 bytes of text are kept; a null title or text becomes an empty string.
  std::snprintf(gResult.text, 256, "%s", text != nullptr ? text : "");
  // Measured on the stored title, after any cut, so the centring fits what is drawn: 20 bytes
  // start at 240 - 80 = 160.
  gResult.titleX = 240.0f - 4.0f * float(std::strlen(gResult.title));
}

void kmhobiCloseColorTherapyResult() { hobiFTDPanelWinClose(&gResult.win); }

int32_t kmhobiGetColorTherapyResultStat() { return hobiFTDPanelWinStat(&gResult.win); }

// ---- Date and ranking

void kmhobiOpenDateWin(int32_t form) {
  if (gDate.state != HOBI_OPENING_CLOSED) return;
  // The picture form shares the ranking's picture handles: one of the two at a time.
  if (form == HOBI_DATE_PICTURE && gRank.state != HOBI_OPENING_CLOSED) return;
  ClearDate();
  // Any value other than the picture form is treated as text only.
  gDate.form = form == HOBI_DATE_PICTURE ? HOBI_DATE_PICTURE : HOBI_DATE_TEXT_ONLY;
  const wemGameTime* now = kmwemGetGameTime();
  // Without a game time, or with a weekday outside 0-6, the table is read at index 0.
  const int32_t week = now != nullptr && now->week >= 0 && now->week < 7 ? now->week : 0;
  std::snprintf(gDate.date, sizeof gDate.date, "%04d年%02d月%02d日 [%s]", now != nullptr ? now->year : 0,
                now != nullptr ? now->month : 0, now != nullptr ? now->day : 0, kWeekdays[week]);
  std::snprintf(gDate.days, sizeof gDate.days, "total %3ddays", DaysPlayed());
  gDate.depth = -5;
  gDate.dateX = 160;
  gDate.daysX = 188;
  if (gDate.form == HOBI_DATE_PICTURE) {
    gDate.dateY = 112;
    gDate.daysY = 144;
    BuildOpening(gDate.sprite, false);
  } else {
    gDate.dateY = 120;
    gDate.daysY = 152;
  }
  gDate.state = HOBI_OPENING_OPENED;
}

// Returns 1 only when the text form closes on the spot. It returns 0 both for a window already
// closed and for the picture form, whose release still has to run in DateStep().
int32_t kmhobiCloseDateWin() {
  if (gDate.state == HOBI_OPENING_CLOSED) return 0;
  if (gDate.form == HOBI_DATE_TEXT_ONLY) {
    gDate.state = HOBI_OPENING_CLOSED;
    gDate.closeRequest = 0;
    return 1;
  }
  // Hidden here, because DateStep() releases the sprites only once the left half reports free.
  ShowOpening(gDate.sprite, 0);
  gDate.closeRequest = 1;
  return 0;
}

void kmhobiOpenTodayRanking() {
  if (gRank.state != HOBI_OPENING_CLOSED) return;
  // The counterpart of the check in kmhobiOpenDateWin(). A text-only date uses no pictures and may
  // stay open beside the ranking.
  if (gDate.state != HOBI_OPENING_CLOSED && gDate.form == HOBI_DATE_PICTURE) return;
  ClearRanking();
  const int32_t sign = kmwemGetPlayerHoroscope();
  std::snprintf(gRank.player, sizeof gRank.player, "%s×%s×%s ＝ %d/%d位", SignName(sign),
                Name(kBloodNames, 4, kmwemGetPlayerBlood()), Name(kZodiacNames, 12, kmwemGetPlayerZodiac()),
                kmvoraGetTodayRank(), kCombinations);
  int32_t topSign = 0, topZodiac = 0, topBlood = 0;
  // The results arrive as sign, zodiac, blood, while the line below prints sign, blood, zodiac
  // like the player's own.
  kmvoraGetTodayBest(&topSign, &topZodiac, &topBlood);
  std::snprintf(gRank.top, sizeof gRank.top, "ＴＯＰランキング ＝ %s×%s×%s", SignName(topSign),
                Name(kBloodNames, 4, topBlood), Name(kZodiacNames, 12, topZodiac));
  gRank.depth = -5;
  // Centred by byte count at 8 pixels per byte: a 40-byte line starts at 240 - 160 = 80.
  gRank.playerX = 240.0f - 4.0f * float(std::strlen(gRank.player));
  gRank.playerY = 144;
  gRank.topX = 240.0f - 4.0f * float(std::strlen(gRank.top));
  gRank.topY = 176;
  BuildOpening(gRank.sprite, true);
  gRank.state = HOBI_OPENING_OPENED;
}

void kmhobiCloseTodayRanking() {
  if (gRank.state <= HOBI_OPENING_CLOSED) return;
  // Hiding comes first, since RankingStep() waits for the left half to be free before it releases
  // anything.
  ShowOpening(gRank.sprite, 0);
  gRank.closeRequest = 1;
}

// Gathers the state of all five windows without changing it. Texts and choices of a closed window
// stay readable here until its next opening clears them.
hobiOpeningView hobiOpeningGetView() {
  hobiOpeningView v{};
  v.quizState = gQuiz.state;
  v.quizSelect = gQuiz.select;
  v.quizTwoLines = gQuiz.two;
  v.quizLine1 = gQuiz.lines.line1;
  v.quizLine2 = gQuiz.lines.line2;
  v.quizWidth1 = gQuiz.lines.width1;
  v.quizWidth2 = gQuiz.lines.width2;
  v.quizAnswerFrameW = gQuiz.answerFrameW;
  v.chartState = gChart.state;
  v.chartSelect = gChart.select;
  v.chartTwoLines = gChart.lines.two;
  v.chartLine1 = gChart.lines.line1;
  v.chartLine2 = gChart.lines.line2;
  v.chartWidth1 = gChart.lines.width1;
  v.chartWidth2 = gChart.lines.width2;
  // The bar's first piece stands for all three, which are shown and hidden together.
  v.chartBar = gChart.bar[0];
  v.resultState = gResult.win.state;
  v.resultTitleX = gResult.titleX;
  v.dateState = gDate.state;
  v.dateForm = gDate.form;
  v.dateText = gDate.date;
  v.daysText = gDate.days;
  v.rankState = gRank.state;
  v.rankPlayer = gRank.player;
  v.rankTop = gRank.top;
  v.rankPlayerX = gRank.playerX;
  return v;
}
