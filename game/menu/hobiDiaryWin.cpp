// The diary and calendar window.
#include "game/menu/hobiDiaryWin.h"

#include <cstring>

#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/menu/hobiNewspaperWin.h"
#include "game/state/hobiSmallData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayData.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoSystem.h"
#include "gxo/GxoTask.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/kmGameImport.h"

namespace {

// Runs a month calendar and a diary page as two views over one static record, gDiary.
// hobiDiaryInit creates the sprites of both views once; after that, changing view only switches
// their display. hobiDiaryUpdate carries out one state per call: the input states hide their view
// and name a TO_ state, which waits a few updates, fills in the next view and shows it. Both views
// share the shown date, and firstWeek and days must belong to its month whenever a cell is turned
// into a day or back. Returning from the newspaper goes through the same state as opening a page
// from the calendar.
constexpr int32_t kCells = 42;
// Counted in bytes, not characters: the layout adds one to the line for each byte it copies.
constexpr int32_t kLineBytes = 28;
constexpr int32_t kPageLines = 4;
constexpr int32_t kDelay = 5;

// Texels of the notebook picture: 16 x 16 frame tiles (3 x 3), the ring of the binding and the
// button captions, a button's mark and what it does (64 x 16 each, the day's 48 x 16), clear of the
// weekday header (0,176)-(224,192).
constexpr float kFrameU = 128, kFrameV = 208;
constexpr int32_t kNotebookSection = 9;
constexpr float kRingU = 176, kRingV = 208;
enum Caption { kOpen, kBack, kMonth, kPage, kPaper, kDay };
constexpr float kCaptionV[6][2] = {{0, 224}, {64, 224}, {0, 240}, {64, 240}, {0, 16}, {64, 16}};

struct Frame {
  int32_t sprite[9];
};

// ClearRecord fills the whole record with 0xff bytes, so a sprite id added here starts as -1 by
// itself, while a field that must start at zero has to be set there by hand.
struct hobiDiary {
  int32_t state;
  int32_t counter;
  int32_t year, month, day, week;
  // Year, month, day and week of the game clock as last read by ReadToday; they do not follow the
  // clock while the window is open.
  int32_t today[4];
  // firstWeek is the column of day 1 and endCell the first cell after the month: with firstWeek 3
  // and 30 days, the days fill cells 3 to 32 and endCell is 33.
  int32_t firstWeek, endCell, days;
  int32_t column, row;
  int32_t pageCount, page;
  // arrowAnimating also decides whether ShowPage shows the arrow.
  int32_t arrowAnimating, arrowFrame, arrowTick;
  char pages[kHobiDiaryPages][kHobiDiaryPageBytes];
  // calendar
  Frame calFrame;
  int32_t ring[2];
  int32_t header;
  int32_t calCaption[3];
  int32_t yearDigit[2], monthDigit[2];
  int32_t cell[kCells];
  int32_t single[9];
  // Tens and ones of days 10 to 31, at index day - 10.
  int32_t pair[22][2];
  int32_t mark[31];
  int32_t cursor;
  // page
  Frame pageFrame;
  int32_t area;
  int32_t pageCaption[5];
  int32_t pageMonth[2], pageDay[2];
  int32_t moon;
  int32_t arrow;
};
hobiDiary gDiary;

int32_t Tex() { return hobiWinTexture[HOBI_TEX_NOTEBOOK]; }

bool Pressed(uint32_t button) { return (qujPadState.pressed[0] & button) != 0; }
bool Repeated(uint32_t button) { return (qujPadState.repeat[0] & button) != 0; }

// Takes the texel origin and extent and passes on the two corners that hobiNewSprite is given.
int32_t Sprite(float x, float y, float w, float h, float u, float v, float uw, float vh, float depth, float alpha = 1) {
  const float pos[2] = {x, y}, size[2] = {w, h}, uv[4] = {u, v, u + uw, v + vh}, white[4] = {1, 1, 1, alpha};
  return hobiNewSprite(pos, size, uv, white, Tex(), depth);
}

// A nine-slice frame of the notebook's 16-texel tiles over (x0, y0)-(x1, y1).
void MakeFrame(Frame& f, float x0, float y0, float x1, float y1, float depth) {
  // Corners keep their 16 units and the middle takes the rest: for x from 96 to 384 the columns
  // start at 96, 112 and 368 with widths 16, 256 and 16. A frame under 32 units in either
  // direction would give a negative middle.
  const float xs[3] = {x0, x0 + 16, x1 - 16}, ys[3] = {y0, y0 + 16, y1 - 16};
  const float ws[3] = {16, x1 - x0 - 32, 16}, hs[3] = {16, y1 - y0 - 32, 16};
  for (int32_t r = 0; r < 3; r++)
    for (int32_t c = 0; c < 3; c++)
      f.sprite[3 * r + c] =
          Sprite(xs[c], ys[r], ws[c], hs[r], kFrameU + 16 * float(c), kFrameV + 16 * float(r), 16, 16, depth, 0.8f);
}

// Negative ids are skipped, so a sprite that does not exist needs no check by the callers.
void Disp(int32_t s, int32_t on) {
  if (s >= 0) Gxo2DSetSpriteDisp(s, uint8_t(on));
}
void DispAll(const int32_t* s, int32_t n, int32_t on) {
  for (int32_t i = 0; i < n; i++) Disp(s[i], on);
}

// The small digits lie side by side from u 160, 8 texels each: 7 is cut from 216 to 224. d must be
// 0 to 9.
void SetSmallDigit(int32_t s, int32_t d) {
  if (s >= 0) Gxo2DSetSpriteUV(s, 160.0f + 8.0f * float(d), 32, 168.0f + 8.0f * float(d), 48);
}
void SetLargeDigit(int32_t s, int32_t d) {
  if (s >= 0) Gxo2DSetSpriteUV(s, 16.0f * float(d), 32, 16.0f * float(d) + 16, 48);
}

// Column 0 is Sunday, in red, and column 6 is Saturday, in blue, matching the weekday numbers that
// DrawPage uses.
void SetColumnColour(int32_t s, int32_t column) {
  if (s < 0) return;
  if (column == 0)
    Gxo2DSetSpriteRGB(s, 217 / 255.0f, 0, 0);
  else if (column == 6)
    Gxo2DSetSpriteRGB(s, 22 / 255.0f, 76 / 255.0f, 160 / 255.0f);
  else
    Gxo2DSetSpriteRGB(s, 10 / 255.0f, 10 / 255.0f, 10 / 255.0f);
}

// The remaining fields, the week among them, stay zero.
wemGameTime Date(int32_t year, int32_t month, int32_t day) {
  wemGameTime t = {};
  t.year = year;
  t.month = month;
  t.day = day;
  return t;
}

// Must run after each change of year or month and before CursorOnShownDay or DayUnderCursor, which
// count from firstWeek. The largest endCell is 6 + 31 = 37, so every month fits the 42 cells.
void MonthFigures() {
  hobiDiary& d = gDiary;
  d.firstWeek = GxoGetDayOfWeek(d.year, d.month, 1);
  d.days = kmhobiGetDaysInMonth(d.year, d.month);
  d.endCell = d.firstWeek + d.days;
}

// The month layout of the shown year and month; `show` also shows what the calendar shows of it.
void Layout(int32_t show) {
  hobiDiary& d = gDiary;
  MonthFigures();
  for (int32_t i = 0; i < kCells; i++) {
    // The cell's picture: 0 outside the month, 32 inside it, 64 for today, which needs year, month
    // and day all to match.
    float u = 32;
    if (i < d.firstWeek || i >= d.endCell)
      u = 0;
    else if (d.year == d.today[0] && d.month == d.today[1] && i - d.firstWeek + 1 == d.today[2])
      u = 64;
    if (d.cell[i] >= 0) Gxo2DSetSpriteUV(d.cell[i], u, 192, u + 32, 224);
    Disp(d.cell[i], show);
  }
  for (int32_t day = 1; day <= 31; day++) {
    // With firstWeek 3, day 12 is at cell 14: column 0, row 2, so y is 96.
    const int32_t at = d.firstWeek + day - 1, col = at % 7, row = at / 7;
    // Days the month lacks are still placed, but stay hidden; even day 31 then falls inside the
    // grid.
    const int32_t on = show && day <= d.days;
    const float y = 32.0f + 32.0f * float(row);
    if (day <= 9) {
      const int32_t s = d.single[day - 1];
      if (s >= 0) Gxo2DSetSpritePos(s, 150.0f + 32.0f * float(col), y);
      SetColumnColour(s, col);
      Disp(s, on);
    } else {
      for (int32_t k = 0; k < 2; k++) {
        const int32_t s = d.pair[day - 10][k];
        // The ones digit takes the same x as a single-digit day, so the numbers line up on the
        // right.
        if (s >= 0) Gxo2DSetSpritePos(s, (k == 0 ? 142.0f : 150.0f) + 32.0f * float(col), y);
        SetColumnColour(s, col);
        Disp(s, on);
      }
    }
    const int32_t m = d.mark[day - 1];
    if (m >= 0) Gxo2DSetSpritePos(m, 128.0f + 32.0f * float(col), 48.0f + 32.0f * float(row));
    const wemGameTime t = Date(d.year, d.month, day);
    // The && keeps the read flag from being looked up for hidden days and for dates the month does
    // not have.
    Disp(m, on && kmhobiGetNewsReadFlag(&t) == 1);
  }
  // Only the last two digits of the year are shown: 1998 gives 9 and 8.
  SetSmallDigit(d.yearDigit[0], (d.year / 10) % 10);
  SetSmallDigit(d.yearDigit[1], d.year % 10);
  SetLargeDigit(d.monthDigit[0], d.month / 10);
  SetLargeDigit(d.monthDigit[1], d.month % 10);
}

void PlaceCursor() {
  if (gDiary.cursor >= 0)
    Gxo2DSetSpritePos(gDiary.cursor, 128.0f + 32.0f * float(gDiary.column), 32.0f + 32.0f * float(gDiary.row));
}

void ShowCalendar(int32_t on) {
  hobiDiary& d = gDiary;
  DispAll(d.calFrame.sprite, 9, on);
  DispAll(d.ring, 2, on);
  Disp(d.header, on);
  DispAll(d.calCaption, 3, on);
  DispAll(d.yearDigit, 2, on);
  DispAll(d.monthDigit, 2, on);
  Disp(d.cursor, on);
  // Layout decides which day numbers and marks a month needs, so showing goes through it, while
  // hiding has to switch off every one of them.
  if (on) {
    PlaceCursor();
    Layout(1);
  } else {
    DispAll(d.cell, kCells, 0);
    DispAll(d.single, 9, 0);
    // The 22 pairs lie in one block, so they are passed as 44 ids in a row.
    DispAll(&d.pair[0][0], 44, 0);
    DispAll(d.mark, 31, 0);
  }
}

void ShowPage(int32_t on) {
  hobiDiary& d = gDiary;
  DispAll(d.pageFrame.sprite, 9, on);
  Disp(d.area, on);
  DispAll(d.pageCaption, 5, on);
  DispAll(d.pageMonth, 2, on);
  DispAll(d.pageDay, 2, on);
  Disp(d.moon, on);
  Disp(d.arrow, on && d.arrowAnimating);
}

// The cursor on the cell of the shown day of the shown month.
void CursorOnShownDay() {
  hobiDiary& d = gDiary;
  // With firstWeek 3 and day 12 this is cell 14, so column 0 and row 2.
  const int32_t at = d.firstWeek + d.day - 1;
  d.column = at % 7;
  d.row = at / 7;
}

// The day under the calendar cursor, 0 for none.
int32_t DayUnderCursor() {
  // The reverse of CursorOnShownDay: column 0, row 2 with firstWeek 3 gives 0 + 14 - 3 + 1 = 12.
  // Cells before day 1 give zero or less, those after the month more than days.
  const int32_t n = gDiary.column + 7 * gDiary.row - gDiary.firstWeek + 1;
  return n >= 1 && n <= gDiary.days ? n : 0;
}

void SetArrow(int32_t on) {
  hobiDiary& d = gDiary;
  d.arrowAnimating = on;
  // Switching on or off also restarts the animation at its first picture, so the arrow does not
  // resume halfway.
  d.arrowFrame = 0;
  d.arrowTick = 0;
  if (d.arrow >= 0) Gxo2DSetSpriteUV(d.arrow, 80, 0, 96, 16);
  Disp(d.arrow, on);
}

void LayoutPageText() {
  hobiDiary& d = gDiary;
  const wemGameTime t = Date(d.year, d.month, d.day);
  // A null diary text is laid out as an empty one, which still gives one page, so page 0 can be
  // drawn in either case.
  d.pageCount = hobiDiaryLayoutText(kmwemGetDiaryText(&t), d.pages);
  d.page = 0;
  SetArrow(d.pageCount >= 2);
}

// Digits and moon of the page's date.
void PageFigures() {
  hobiDiary& d = gDiary;
  SetLargeDigit(d.pageMonth[0], d.month / 10);
  SetLargeDigit(d.pageMonth[1], d.month % 10);
  SetLargeDigit(d.pageDay[0], d.day / 10);
  SetLargeDigit(d.pageDay[1], d.day % 10);
  const wemGameTime t = Date(d.year, d.month, d.day);
  int32_t age = kmwemCalcMoonAge(&t);
  if (age < 0 || age > 29) age = 0;  // years before 1752 have no age: the new moon's picture
  if (d.moon >= 0) {
    // The moon pictures stand eight to a row from v 48: age 13 is column 5 of row 1, so u is 160
    // and v is 80.
    const float u = 32.0f * float(age % 8), v = 48.0f + 32.0f * float(age / 8);
    Gxo2DSetSpriteUV(d.moon, u, v, u + 32, v + 32);
  }
}

// Needs the notebook texture set and the record cleared first. Depths run from -7 for frames and
// cells to -4 for the newspaper marks, which keeps the layers apart.
void BuildSprites() {
  hobiDiary& d = gDiary;
  MakeFrame(d.calFrame, 96, 16, 384, 256, -7);
  d.ring[0] = Sprite(160, 8, 16, 16, kRingU, kRingV, 16, 16, -6);
  d.ring[1] = Sprite(304, 8, 16, 16, kRingU, kRingV, 16, 16, -6);
  d.header = Sprite(128, 16, 224, 16, 0, 176, 224, 16, -6);
  // circle opens the day's page, cross closes the calendar, L and R change the month
  const float calCaptionX[3] = {128, 192, 304};
  const int32_t calCaption[3] = {kOpen, kBack, kMonth};
  for (int32_t i = 0; i < 3; i++)
    d.calCaption[i] =
        Sprite(calCaptionX[i], 232, 64, 16, kCaptionV[calCaption[i]][0], kCaptionV[calCaption[i]][1], 64, 16, -6);
  d.yearDigit[0] = Sprite(98, 32, 8, 16, 160, 32, 8, 16, -6);
  d.yearDigit[1] = Sprite(106, 32, 8, 16, 160, 32, 8, 16, -6);
  d.monthDigit[0] = Sprite(98, 48, 16, 16, 0, 32, 16, 16, -6);
  d.monthDigit[1] = Sprite(110, 48, 16, 16, 0, 32, 16, 16, -6);
  for (int32_t i = 0; i < kCells; i++)
    d.cell[i] = Sprite(128.0f + 32.0f * float(i % 7), 32.0f + 32.0f * float(i / 7), 32, 32, 0, 192, 32, 32, -7, 0.8f);
  // Each day number gets its digits here for good; a month change only moves, colours and shows or
  // hides it.
  for (int32_t n = 1; n <= 9; n++) d.single[n - 1] = Sprite(150, 32, 8, 16, 160.0f + 8.0f * float(n), 32, 8, 16, -5);
  for (int32_t n = 10; n <= 31; n++) {
    d.pair[n - 10][0] = Sprite(142, 32, 8, 16, 160.0f + 8.0f * float(n / 10), 32, 8, 16, -5);
    d.pair[n - 10][1] = Sprite(150, 32, 8, 16, 160.0f + 8.0f * float(n % 10), 32, 8, 16, -5);
  }
  for (int32_t& m : d.mark) m = Sprite(128, 48, 16, 16, 128, 0, 16, 16, -4);
  d.cursor = Sprite(128, 32, 32, 32, 96, 192, 32, 32, -5, 0.6f);

  MakeFrame(d.pageFrame, 80, 48, 400, 232, -7);
  // One 16 x 16 patch stretched over the whole text area.
  d.area = Sprite(112, 96, 256, 104, 48, 0, 16, 16, -7);
  // side by side along the page's foot: cross back to the calendar, L and R the month, left and right
  // the day, up and down the page of the text, triangle the day's newspaper
  const float pageCaptionX[5] = {88, 152, 216, 264, 328};
  const int32_t pageCaption[5] = {kBack, kMonth, kDay, kPage, kPaper};
  for (int32_t i = 0; i < 5; i++) {
    const int32_t c = pageCaption[i];
    const float w = c == kDay ? 48 : 64;
    d.pageCaption[i] = Sprite(pageCaptionX[i], 208, w, 16, kCaptionV[c][0], kCaptionV[c][1], w, 16, -6);
  }
  d.pageMonth[0] = Sprite(112, 64, 16, 16, 0, 32, 16, 16, -6);
  d.pageMonth[1] = Sprite(128, 64, 16, 16, 0, 32, 16, 16, -6);
  d.pageDay[0] = Sprite(160, 64, 16, 16, 0, 32, 16, 16, -6);
  d.pageDay[1] = Sprite(176, 64, 16, 16, 0, 32, 16, 16, -6);
  d.moon = Sprite(336, 56, 32, 32, 0, 48, 32, 32, -6);
  d.arrow = Sprite(352, 176, 16, 16, 80, 0, 16, 16, -6);
}

// Also sets the shown date back to today, so each opening starts there and not at the month left
// last time.
void ReadToday() {
  hobiDiary& d = gDiary;
  const wemGameTime* t = kmwemGetGameTime();
  d.year = d.today[0] = t->year;
  d.month = d.today[1] = t->month;
  d.day = d.today[2] = t->day;
  d.week = d.today[3] = t->week;
}

// The shown date is left at -1, so ReadToday has to follow before anything computes a month from
// it.
void ClearRecord() {
  std::memset(&gDiary, 0xff, sizeof gDiary);  // every sprite id -1
  hobiDiary& d = gDiary;
  d.state = HOBI_DIARY_CLOSED;
  d.counter = 0;
  d.column = d.row = 0;
  d.pageCount = 1;
  d.page = 0;
  d.arrowAnimating = d.arrowFrame = d.arrowTick = 0;
  std::memset(d.pages, 0, sizeof d.pages);
}

// A delay of five frames: true on the sixth update.
bool Delayed() {
  // The counter must be zero on entering a waiting state for the full delay; it is put back to
  // zero when the delay ends, ready for the next one.
  if (gDiary.counter < kDelay) {
    gDiary.counter++;
    return false;
  }
  gDiary.counter = 0;
  return true;
}

void CalendarInput() {
  hobiDiary& d = gDiary;
  d.counter = 0;
  // The cursor wraps within all six rows and seven columns, so it can rest on a cell that has no
  // day.
  if (Pressed(QUJ_PAD_UP)) d.row = d.row == 0 ? 5 : d.row - 1;
  if (Pressed(QUJ_PAD_DOWN)) d.row = d.row == 5 ? 0 : d.row + 1;
  if (Pressed(QUJ_PAD_LEFT)) d.column = d.column == 0 ? 6 : d.column - 1;
  if (Pressed(QUJ_PAD_RIGHT)) d.column = d.column == 6 ? 0 : d.column + 1;
  PlaceCursor();
  bool changed = false;
  if (Repeated(QUJ_PAD_L)) {
    if (--d.month < 1) {
      d.month = 12;
      d.year--;
    }
    // The calendar stops at January 1752: one step back gives December 1751, which is set to
    // January 1752 again.
    if (d.year < 1752) {
      d.year = 1752;
      d.month = 1;
    }
    changed = true;
  }
  if (Repeated(QUJ_PAD_R)) {
    if (++d.month > 12) {
      d.month = 1;
      d.year++;
    }
    // The upper end works the same way: a step past December 9999 returns to it.
    if (d.year > 9999) {
      d.year = 9999;
      d.month = 12;
    }
    changed = true;
  }
  // Has to come before the circle test below, because Layout renews firstWeek and days, and the
  // cell under the cursor must be judged by the month now shown.
  if (changed) Layout(1);
  if (Pressed(QUJ_PAD_CIRCLE)) {
    if (DayUnderCursor() == 0) {
      GxoPlaySE(2);
    } else {
      GxoPlaySE(0);
      ShowCalendar(0);
      // The day is not taken over yet; HOBI_DIARY_TO_PAGE reads it from the cursor after the
      // delay.
      d.state = HOBI_DIARY_TO_PAGE;
    }
  } else if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    ShowCalendar(0);
    d.state = HOBI_DIARY_CLOSED;
  }
}

// L, R, left or right on a page: the day before or after, the month before or after.
void PageDayChange() {
  hobiDiary& d = gDiary;
  const bool l = Repeated(QUJ_PAD_L), r = Repeated(QUJ_PAD_R);
  const bool left = Pressed(QUJ_PAD_LEFT), right = Pressed(QUJ_PAD_RIGHT);
  // Goes on only when exactly one of the four buttons counts, so L together with left does
  // nothing, and the text is not laid out again on updates without a change.
  if (int32_t(l) + int32_t(r) + int32_t(left) + int32_t(right) != 1) return;
  const int32_t yearBefore = d.year;
  // The decrement takes place whenever l is true; only a step below January goes on to change the
  // year.
  if (l && --d.month < 1) {
    d.month = 12;
    d.year--;
  }
  if (r && ++d.month > 12) {
    d.month = 1;
    d.year++;
  }
  // Left stops at day 1, and right is held at the last day by the limit below; neither runs into
  // the neighbouring month.
  if (left && d.day > 1) d.day--;
  if (right) d.day++;
  // A step into February never changes the year, so yearBefore equals d.year whenever it is used.
  const int32_t length = kmhobiGetDaysInMonth(d.month == 2 ? yearBefore : d.year, d.month);
  // Keeps the day valid in a shorter month: from January 31, R gives February 28, or 29 in a leap
  // year.
  if (d.day > length) d.day = length;
  d.week = GxoGetDayOfWeek(d.year, d.month, d.day);
  // Only the figures are renewed here; the hidden calendar sprites catch up when ShowCalendar lays
  // out the month again.
  MonthFigures();
  PageFigures();
  LayoutPageText();
}

void DrawPage() {
  hobiDiary& d = gDiary;
  if (Pressed(QUJ_PAD_UP)) {
    if (d.page >= 1) {
      d.page--;
      // After a step back there is always a later page, so the arrow is certain to be needed.
      SetArrow(1);
    }
  } else if (Pressed(QUJ_PAD_DOWN) && d.page + 1 < d.pageCount) {
    d.page++;
    // With three pages, going from page 1 to 2 tests 3 < 3 and turns the arrow off on the last
    // page.
    SetArrow(d.page + 1 < d.pageCount);
  }
  // Index 0 is Sunday, in step with d.week.
  static const char* const kWeek[7] = {"日", "月", "火", "水", "木", "金", "土"};
  const hobiColor edge = {189 / 255.0f, 165 / 255.0f, 181 / 255.0f, 1};
  const hobiTextColor grey = {{10 / 255.0f, 10 / 255.0f, 10 / 255.0f, 1}, edge};
  hobiTextColor weekColour = grey;
  if (d.week == 0) weekColour.text = {217 / 255.0f, 0, 0, 1};
  if (d.week == 6) weekColour.text = {22 / 255.0f, 76 / 255.0f, 160 / 255.0f, 1};
  hobiPos pos = {144, 80, -6};
  hobiDrawChar16Edge(&pos, &grey, 0, "月");
  pos.x += 48;
  hobiDrawChar16Edge(&pos, &grey, 0, "日");
  pos.x += 16;
  hobiDrawChar16Edge(&pos, &grey, 0, "（");
  pos.x += 16;
  hobiDrawChar16Edge(&pos, &weekColour, 0, kWeek[d.week >= 0 && d.week < 7 ? d.week : 0]);
  pos.x += 16;
  hobiDrawChar16Edge(&pos, &grey, 0, "）");
  const hobiPos textPos = {128, 120, -6};
  hobiDrawTextWrapColor(&textPos, 14, &grey, d.pages[d.page], 8);
  if (d.arrowAnimating && d.arrow >= 0) {
    // The picture changes on every second update and runs through u 80, 96 and 112, a cycle of six
    // updates.
    if (++d.arrowTick >= 2) {
      d.arrowTick = 0;
      d.arrowFrame = (d.arrowFrame + 1) % 3;
    }
    const float u = 80.0f + 16.0f * float(d.arrowFrame);
    Gxo2DSetSpriteUV(d.arrow, u, 0, u + 16, 16);
  }
}

void PageInput() {
  hobiDiary& d = gDiary;
  // Comes first so that triangle and cross act on the date just chosen.
  PageDayChange();
  // The newspaper must be closed before it can be asked for again, and only a day whose paper was
  // read opens it; other days get the refusal sound and the page stays.
  if (Pressed(QUJ_PAD_TRIANGLE) && kmhobiGetNewsStat() == 0) {
    const wemGameTime t = Date(d.year, d.month, d.day);
    if (kmhobiGetNewsReadFlag(&t) == 1) {
      GxoPlaySE(0);
      ShowPage(0);
      d.state = HOBI_DIARY_TO_NEWSPAPER;
    } else {
      GxoPlaySE(2);
    }
  } else if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    ShowPage(0);
    CursorOnShownDay();
    d.state = HOBI_DIARY_TO_CALENDAR;
  }
  // Text is drawn anew on each update, so it must stop on the very update that hides the page's
  // sprites.
  if (d.state == HOBI_DIARY_PAGE) DrawPage();
}

}  // namespace

// p, l, b and w are the page, the line on it, the bytes in that line and the write position in the
// page. The cleared buffer ends every page with a zero byte. Four lines of 28 bytes and three kept
// breaks make 121 bytes, well inside a page.
int32_t hobiDiaryLayoutText(const char* text, char (*pages)[kHobiDiaryPageBytes]) {
  std::memset(pages, 0, sizeof(char[kHobiDiaryPages][kHobiDiaryPageBytes]));
  int32_t p = 0, l = 0, b = 0, w = 0;
  for (const char* s = text ? text : ""; *s != '\0';) {
    if (std::strncmp(s, "<n>", 3) == 0) {
      // A break is kept only between the lines of a page. Breaks after a page's fourth line count on,
      // and the next character starts the next page however many there were.
      if (l <= 2 && w + 3 < kHobiDiaryPageBytes) {
        std::memcpy(&pages[p][w], "<n>", 3);
        w += 3;
      }
      l++;
      b = 0;
      s += 3;
      continue;
    }
    // A full line goes on without a break mark in the text: 60 bytes with no break count as lines
    // of 28, 28 and 4.
    if (b >= kLineBytes) {
      l++;
      b = 0;
    }
    // Tested only when a character is waiting to be written, so breaks at the end of a text add no
    // empty page.
    if (l >= kPageLines || w >= kHobiDiaryPageBytes - 1) {
      // Text beyond the last page is dropped.
      if (p + 1 >= kHobiDiaryPages) break;
      p++;
      l = w = b = 0;
    }
    pages[p][w++] = *s++;
    b++;
  }
  return p + 1;
}

void hobiDiaryLoad() { kmhobiClearNewsReadFlags(); }

void hobiDiaryInit() {
  // The notebook picture has no room in the shared window pictures' section; it lives in the island
  // map's section for one field visit (the diary opens only from the field's menu) and is registered
  // anew at every field start, since a mode change empties that section.
  hobiWinTexture[HOBI_TEX_NOTEBOOK] =
      GxoGetMode() == KM_MODE_FIELD
          ? GxoEntry2DTexture("notebook", "disc0:/PSP_GAME/USRDIR/data/window/2d/notebook.gim", GXO_MEM_SECTION,
                              kNotebookSection)
          : -1;
  // The order matters: clearing would wipe the date and sprite ids if it came later, and Layout
  // needs both.
  ClearRecord();
  ReadToday();
  BuildSprites();
  Layout(0);
}

void hobiDiaryTerm() {}

int32_t kmhobiOpenDiary() {
  hobiDiary& d = gDiary;
  if (d.state != HOBI_DIARY_CLOSED) return 1;
  // Each step uses the one before: the date gives the month's figures, these give the cursor cell,
  // and ShowCalendar draws the result.
  ReadToday();
  MonthFigures();
  CursorOnShownDay();
  ShowCalendar(1);
  d.counter = 0;
  d.state = HOBI_DIARY_CALENDAR;
  return 1;
}

int32_t kmhobiGetDiaryStat() { return gDiary.state; }

void hobiDiaryUpdate() {
  hobiDiary& d = gDiary;
  switch (d.state) {
    case HOBI_DIARY_CALENDAR: CalendarInput(); break;
    case HOBI_DIARY_TO_PAGE:
      if (!Delayed()) break;
      // The cursor chooses the day here, also on the way back from the newspaper.
      if (const int32_t day = DayUnderCursor(); day != 0) d.day = day;
      d.week = GxoGetDayOfWeek(d.year, d.month, d.day);
      PageFigures();
      LayoutPageText();
      ShowPage(1);
      d.state = HOBI_DIARY_PAGE;
      break;
    case HOBI_DIARY_PAGE: PageInput(); break;
    case HOBI_DIARY_TO_NEWSPAPER:
      if (!Delayed()) break;
      {
        // Year, month and day come first and the weekday last, with three zeros between.
        const int32_t t[7] = {d.year, d.month, d.day, 0, 0, 0, d.week};
        kmhobiOpenNewspaper(t);
      }
      d.state = HOBI_DIARY_NEWSPAPER;
      break;
    case HOBI_DIARY_NEWSPAPER:
      if (Pressed(QUJ_PAD_CROSS) && kmhobiGetNewsStat() == 1) {
        GxoPlaySE(2);
        kmhobiCloseNewspaper();
        // HOBI_DIARY_TO_PAGE takes its day from the cursor, which still stands where the calendar
        // left it. Without this, a date changed on the page would fall back to that old cell.
        CursorOnShownDay();
        d.state = HOBI_DIARY_NEWSPAPER_CLOSING;
      }
      break;
    case HOBI_DIARY_NEWSPAPER_CLOSING:
      if (kmhobiGetNewsStat() == 0) {
        // Gives the page its full delay once the newspaper reports that it is closed.
        d.counter = 0;
        d.state = HOBI_DIARY_TO_PAGE;
      }
      break;
    case HOBI_DIARY_TO_CALENDAR:
      if (!Delayed()) break;
      ShowCalendar(1);
      d.state = HOBI_DIARY_CALENDAR;
      break;
    default: break;
  }
}

hobiDiaryView hobiDiaryGetView() {
  const hobiDiary& d = gDiary;
  // The values are matched by position, so their order must follow hobiDiaryView.
  return {d.year, d.month, d.day, d.week, d.firstWeek, d.days, d.column, d.row, d.pageCount, d.page, d.arrowAnimating};
}
const char* hobiDiaryGetPage(int32_t page) { return page >= 0 && page < kHobiDiaryPages ? gDiary.pages[page] : ""; }
int32_t hobiDiaryGetCellSprite(int32_t i) { return i >= 0 && i < kCells ? gDiary.cell[i] : -1; }
int32_t hobiDiaryGetMarkSprite(int32_t day) { return day >= 1 && day <= 31 ? gDiary.mark[day - 1] : -1; }
int32_t hobiDiaryGetCursorSprite() { return gDiary.cursor; }
int32_t hobiDiaryGetMoonSprite() { return gDiary.moon; }
