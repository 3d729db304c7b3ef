// The pool of menu windows: a framed column of text rows with a cursor bar, stepped by the window task.
// A menu text holds at most 12 rows of at most 47 bytes: longer rows and further rows are cut. The -1
// of a failed create is no slot: every operation refuses a slot outside 0-19.
#include <cstring>

#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobi2DInternal.h"
#include "gxo/GxoDebug.h"
#include "gxo/gxo2d/Gxo2D.h"

using namespace hobi2d;

namespace {

constexpr int32_t kRecords = 22;

// A record is filled by hobiCreateMenuWin, stepped by hobiMenuWinUpdate once hobiOpenMenuWin has
// marked the slot, and released by that update after a close request. Records are cleared with
// memset, so the members must stay trivially copyable.
struct MenuWin {
  hobiFrame frame;
  char rows[kHobiMenuWinRows][kHobiMenuWinRowBytes];
  int32_t rowCount;
  int32_t disabled[kHobiMenuWinRows];
  int32_t cursor;
  int32_t inputOff;
  int32_t cursorSprite[3];
  int32_t blinkCounter;
  uint8_t blink;
  int32_t closeReq;
  uint8_t textVisible, shown, hidden;
};

MenuWin gWins[kRecords];
// Sprite ids read -1 until a create builds them.
[[maybe_unused]] const bool gWinsReady = [] {
  for (MenuWin& w : gWins) {
    for (int32_t& id : w.frame.sprite) id = -1;
    for (int32_t& id : w.cursorSprite) id = -1;
  }
  return true;
}();
int32_t gInUse[kRecords];
// The row callers read through hobiGetMenuWinCursor; a change to MenuWin::cursor must be written
// here too.
int32_t gCursorCopy[kRecords];
int32_t gLastCreated;
uint8_t gHideAll;

MenuWin* Slot(hobiMenuWin slot) { return slot >= 0 && slot < kHobiMenuWinSlots ? &gWins[slot] : nullptr; }

// Splits "<n>"-separated rows into the record (at most max rows, each cut at 47 bytes); returns the
// longest row's length.
int32_t SplitRows(MenuWin* w, const char* text, int32_t max, bool leadingSpace) {
  std::memset(w->rows, 0, sizeof w->rows);
  int32_t row = 0, col = 0, longest = 0;
  // Drops what doesn't fit: col stops one short of the row size, so the memset above leaves a
  // terminating zero, and rows past max keep col at 0 and add nothing to the longest length.
  auto put = [&](char c) {
    if (row < max && col < kHobiMenuWinRowBytes - 1) w->rows[row][col++] = c;
  };
  if (leadingSpace) put(' ');
  for (const char* p = text ? text : ""; *p;) {
    if (std::strncmp(p, "<n>", 3) == 0) {
      if (col > longest) longest = col;
      row++, col = 0;
      if (leadingSpace) put(' ');
      p += 3;
      continue;
    }
    put(*p++);
  }
  if (col > longest) longest = col;
  return longest;
}

int32_t CountRows(const char* text) {
  int32_t rows = 1;
  for (const char* p = text ? text : ""; (p = std::strstr(p, "<n>")) != nullptr; p += 3) rows++;
  return rows;
}

void PlaceCursor(MenuWin* w, int32_t row) {
  const float y = w->frame.box.y + 8 + 16.0f * row;
  for (int32_t id : w->cursorSprite) {
    if (Live(id)) Gxo2DSetSpriteY(id, y);
  }
}

}  // namespace

// Forgets the records without releasing their sprites. The memset leaves the sprite ids at 0, so
// they are put back to -1 afterwards.
void hobi2d::ClearMenuWins(bool textVisible) {
  gHideAll = 0;
  std::memset(gWins, 0, sizeof gWins);
  for (MenuWin& w : gWins) {
    for (int32_t& id : w.frame.sprite) id = -1;
    for (int32_t& id : w.cursorSprite) id = -1;
    w.textVisible = textVisible ? 1 : 0;
  }
  std::memset(gInUse, 0, sizeof gInUse);
  std::memset(gCursorCopy, 0, sizeof gCursorCopy);
  gLastCreated = 0;
}

// Takes the first slot not in use but doesn't reserve it: hobiOpenMenuWin marks it. Open the
// window before creating the next one, or the second create picks the same slot and clears its
// record. box holds x, y and depth; the size comes from the text.
hobiMenuWin hobiCreateMenuWin(int32_t kind, const float* box, int32_t count, const char* text) {
  hobiMenuWin slot = -1;
  for (int32_t i = 0; i < kHobiMenuWinSlots; i++) {
    if (gInUse[i] == 0) {
      slot = i;
      break;
    }
  }
  gLastCreated = slot;
  if (slot < 0) {
    (void)count;
    GxoPrintf("!!WARNING!! hobi/hobi2D hobiCreateMenuWin() ---- menuwin_buf is already full!!\n");
    return -1;
  }
  MenuWin* w = &gWins[slot];
  std::memset(w, 0, sizeof *w);
  int32_t width = SplitRows(w, text, kHobiMenuWinRows, false);
  // Short text is split again with a space in front and room for one more behind: "OK" has width
  // 2, becomes " OK" with width 4 and gets a frame 4 * 8 + 16 = 48 wide. Empty text ends at width
  // 2, a frame 32 wide, which leaves the middle cursor piece at 0 instead of a negative width.
  if (width < 3) {
    SplitRows(w, text, kHobiMenuWinRows, true);
    width += 2;
  }
  int32_t rows = CountRows(text);
  if (rows > kHobiMenuWinRows) rows = kHobiMenuWinRows;
  const hobiBox frameBox = {width * 8.0f + 16, rows * 16.0f + 16, box[0], box[1], box[2]};
  const hobiColor colour = {1, 1, 1, 0.8f};
  const int32_t tex = hobiWinTexture[HOBI_TEX_WINDOWS];
  hobiCreateFrame(&w->frame, kind, tex, &frameBox, &colour);
  float cells[3][2] = {{0, 0}, {16, 0}, {32, 0}};
  if (kind == 0 || kind == 2) {
    const float v = kind == 0 ? 48.0f : 64.0f;
    cells[0][0] = 192, cells[1][0] = 208, cells[2][0] = 224;
    for (auto& c : cells) c[1] = v;
  }
  const float white[4] = {1, 1, 1, 1};
  const float x = frameBox.x, y = frameBox.y + 8, fw = frameBox.w, d = frameBox.depth + 2;
  const float xs[3] = {x, x + 16, x + fw - 16}, ws[3] = {16, fw - 32, 16};
  for (int k = 0; k < 3; k++) {
    w->cursorSprite[k] =
        Sprite(xs[k], y, ws[k], 16, cells[k][0], cells[k][1], cells[k][0] + 16, cells[k][1] + 16, white, tex, d);
  }
  w->textVisible = 1;
  w->rowCount = rows;
  return slot;
}

// From here hobiMenuWinUpdate steps the window and hobiGetMenuWinStat answers 1. The cursor copy
// goes back to 0, so call hobiSetMenuWinCursor after opening, not before.
void hobiOpenMenuWin(hobiMenuWin slot) {
  if (!Slot(slot)) return;
  gInUse[slot] = 1;
  gCursorCopy[slot] = 0;
}

// Only a request: the next hobiMenuWinUpdate hides and releases the window, and the slot stays in
// use until then.
void hobiCloseMenuWin(hobiMenuWin slot) {
  if (MenuWin* w = Slot(slot)) w->closeReq = 1;
}

void hobiCloseAllMenuWins() {
  for (int32_t i = 0; i < kHobiMenuWinSlots; i++) {
    if (gInUse[i]) gWins[i].closeReq = 1;
  }
}

void hobiSetMenuWinCursor(hobiMenuWin slot, int32_t row) {
  MenuWin* w = Slot(slot);
  if (!w) return;
  // Upper bound first, then lower: with a row count of 0 the first test gives -1 and the second
  // brings it back to 0.
  if (row > w->rowCount - 1) row = w->rowCount - 1;
  if (row < 0) row = 0;
  w->cursor = row;
  gCursorCopy[slot] = row;
  PlaceCursor(w, row);
}

int32_t hobiGetMenuWinCursor(hobiMenuWin slot) { return Slot(slot) ? gCursorCopy[slot] : 0; }
int32_t hobiGetMenuWinStat(hobiMenuWin slot) { return Slot(slot) ? gInUse[slot] : 0; }

// Greys the row only; the cursor still stops on it, so the caller checks the choice against
// hobiGetMenuWinDisabled.
void hobiDisableMenuWinItem(hobiMenuWin slot, int32_t row) {
  MenuWin* w = Slot(slot);
  if (w && row >= 0 && row < kHobiMenuWinRows) w->disabled[row] = 1;
}

// Writes the disabled row numbers in ascending order and returns how many: with rows 1 and 3
// disabled it writes 1, 3 and returns 2. The array needs room for as many entries as the window
// has rows.
int32_t hobiGetMenuWinDisabled(hobiMenuWin slot, int32_t* rows) {
  MenuWin* w = Slot(slot);
  if (!w) return 0;
  int32_t n = 0;
  for (int32_t k = 0; k < w->rowCount && k < kHobiMenuWinRows; k++) {
    if (w->disabled[k]) rows[n++] = k;
  }
  return n;
}

void hobiSetMenuWinRows(hobiMenuWin slot, int32_t n) {
  MenuWin* w = Slot(slot);
  if (!w) return;
  w->rowCount = n < 0 ? 0 : n > kHobiMenuWinRows ? kHobiMenuWinRows : n;
}

int32_t hobiGetMenuWinRows(hobiMenuWin slot) { return Slot(slot) ? gWins[slot].rowCount : 0; }

void hobiSetMenuWinText(hobiMenuWin slot, const char* text) {
  MenuWin* w = Slot(slot);
  if (!w) return;
  SplitRows(w, text, w->rowCount, false);
}

void hobiResizeMenuWin(hobiMenuWin slot, float w, float h) {
  MenuWin* m = Slot(slot);
  if (!m) return;
  hobiSetFrameW(&m->frame, w);
  hobiSetFrameH(&m->frame, h);
  Size(m->cursorSprite[1], w - 32, 16);
}

void hobiMoveMenuWin(hobiMenuWin slot, float x, float y) {
  MenuWin* m = Slot(slot);
  if (!m) return;
  hobiSetFrameX(&m->frame, x);
  hobiSetFrameY(&m->frame, y);
  // The right piece is placed by the frame's width, so move after a resize to bring it to the new
  // edge. All three pieces go to row 0's line; hobiSetMenuWinCursor puts the bar back on its row.
  const float xs[3] = {x, x + 16, x + m->frame.box.w - 16};
  for (int k = 0; k < 3; k++) Move(m->cursorSprite[k], xs[k], y + 8);
}

// This and the next three setters pass the change to the frame alone; the cursor pieces stay as
// they are.
void hobiSetMenuWinW(hobiMenuWin slot, float w) {
  if (MenuWin* m = Slot(slot)) hobiSetFrameW(&m->frame, w);
}
void hobiSetMenuWinH(hobiMenuWin slot, float h) {
  if (MenuWin* m = Slot(slot)) hobiSetFrameH(&m->frame, h);
}
void hobiSetMenuWinX(hobiMenuWin slot, float x) {
  if (MenuWin* m = Slot(slot)) hobiSetFrameX(&m->frame, x);
}
void hobiSetMenuWinY(hobiMenuWin slot, float y) {
  if (MenuWin* m = Slot(slot)) hobiSetFrameY(&m->frame, y);
}
float hobiGetMenuWinW(hobiMenuWin slot) { return Slot(slot) ? gWins[slot].frame.box.w : 0.0f; }
float hobiGetMenuWinX(hobiMenuWin slot) { return Slot(slot) ? gWins[slot].frame.box.x : 0.0f; }
float hobiGetMenuWinY(hobiMenuWin slot) { return Slot(slot) ? gWins[slot].frame.box.y : 0.0f; }

void hobiSetMenuWinInputOff(hobiMenuWin slot, int32_t on) {
  if (MenuWin* m = Slot(slot)) m->inputOff = on;
}
void hobiShowMenuWin(hobiMenuWin slot, int32_t show) {
  if (MenuWin* m = Slot(slot)) m->hidden = show != 1;
}
void hobiSetMenuWinTextVisible(hobiMenuWin slot, int32_t on) {
  if (MenuWin* m = Slot(slot)) m->textVisible = uint8_t(on);
}
void hobiShowAllMenuWins(int32_t show) { gHideAll = show != 1; }
void hobiSetMenuWinBlink(hobiMenuWin slot, int32_t on) {
  if (MenuWin* m = Slot(slot)) m->blink = uint8_t(on);
}
hobiMenuWin hobiGetLastMenuWin() { return gLastCreated; }
const hobiFrame* hobiGetMenuWinFrame(hobiMenuWin slot) { return Slot(slot) ? &gWins[slot].frame : nullptr; }

void hobiMenuWinUpdate() {
  for (int32_t slot = 0; slot < kHobiMenuWinSlots; slot++) {
    if (!gInUse[slot]) continue;
    MenuWin* w = &gWins[slot];
    // Checked before the hidden test, so a hidden window can still be closed. The bar returns to
    // row 0 while its sprites still exist; they are released last.
    if (w->closeReq) {
      hobiShowFrame(&w->frame, 0);
      for (int32_t id : w->cursorSprite) Show(id, false);
      PlaceCursor(w, 0);
      w->closeReq = 0;
      w->cursor = 0;
      gCursorCopy[slot] = 0;
      gInUse[slot] = 0;
      hobiReleaseFrame(&w->frame);
      for (int32_t& id : w->cursorSprite) Release(id);
      continue;
    }
    if (gHideAll == 1 || w->hidden == 1) {
      hobiShowFrame(&w->frame, 0);
      for (int32_t id : w->cursorSprite) Show(id, false);
      continue;
    }
    hobiShowFrame(&w->frame, 1);
    // With blink on, the step at the end decides the bar's display; showing it here on each frame
    // would cancel the off phase.
    if (!w->blink) {
      for (int32_t id : w->cursorSprite) Show(id, true);
    }
    w->shown = 1;
    const hobiBox& b = w->frame.box;
    if (w->textVisible == 1) {
      static const hobiColor kWhite = {1, 1, 1, 1}, kGrey = {0.5f, 0.5f, 0.5f, 1};
      for (int32_t k = 0; k < w->rowCount && k < kHobiMenuWinRows; k++) {
        kmhobiPrintfColor(w->disabled[k] ? &kGrey : &kWhite, "%s", b.x + 8, b.y + 24 + 16.0f * k, b.depth + 3,
                          w->rows[k]);
      }
    }
    // The row count test keeps the wrap on up from giving row -1. In a window of three rows, up
    // from 0 goes to 2 and down from 2 goes to 0; up wins if both are pressed.
    if (w->inputOff == 0 && w->rowCount > 0) {
      const uint32_t pressed = qujPadState.pressed[0];
      int32_t row = w->cursor;
      bool moved = true;
      if (pressed & QUJ_PAD_UP) {
        row = row <= 0 ? w->rowCount - 1 : row - 1;
      } else if (pressed & QUJ_PAD_DOWN) {
        row = row >= w->rowCount - 1 ? 0 : row + 1;
      } else {
        moved = false;
      }
      if (moved) {
        w->cursor = row;
        gCursorCopy[slot] = row;
        PlaceCursor(w, row);
      }
    }
    if (w->blink == 1) {
      // The counter runs from 0 to 3, so the bar flips on each fourth frame; the first piece's
      // display decides for all three.
      if (w->blinkCounter >= 3) {
        const bool on = Live(w->cursorSprite[0]) && Gxo2DGetSpriteDisp(w->cursorSprite[0]) == 0;
        for (int32_t id : w->cursorSprite) Show(id, on);
        w->blinkCounter = 0;
      } else {
        w->blinkCounter++;
      }
    }
  }
}
