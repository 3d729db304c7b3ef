// The icon panel (see hobiIconPanel.h).
#include "game/hobi/hobiIconPanel.h"

#include <cstring>

#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "gxo/GxoMem.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

namespace {

// The init hook creates the panel's sprites once; afterwards they are only moved, resized, shown
// and hidden. Opening loads the owner's icon sheet, places the pieces for the kind and clears the
// shown flags, after which the owner sets and shows its cells. The update hook moves the cursor
// from the pad while the panel is open, and after a close it waits for the icons to leave the
// display before it releases the sheet. Until then the panel still counts as open and a new open
// is refused.
hobiIconPanelState panel;

constexpr float kFrameAlpha = 0.8f;
constexpr int32_t kCells = 25;

// Top and height of the frame and top of the grid for a kind.
float Top(int32_t kind) { return kind == 1 ? 16.0f : 24.0f; }
// The grid is 192 high: five cells of 32 and four gaps of 8. Kind 0 puts it at 40 to 232; kind 1
// puts it at 32 to 224, which leaves 16 for the strip before the bottom edge at 240.
float Height(int32_t kind) { return kind == 1 ? 240.0f : 224.0f; }
float CellTop(int32_t kind) { return Top(kind) + 16.0f; }

// A negative id stands for a missing sprite and is passed over, here and in the two helpers below.
void Show(int32_t sprite, int32_t on) {
  if (sprite >= 0) Gxo2DSetSpriteDisp(sprite, on ? 1 : 0);
}

void Move(int32_t sprite, float x, float y) {
  if (sprite >= 0) Gxo2DSetSpritePos(sprite, x, y);
}

void Resize(int32_t sprite, float w, float h) {
  if (sprite >= 0) Gxo2DSetSpriteSize(sprite, w, h);
}

int32_t New(float x, float y, float w, float h, float l, float t, float r, float b, float alpha, int32_t tex,
            float depth) {
  const float pos[2] = {x, y}, size[2] = {w, h}, uv[4] = {l, t, r, b}, colour[4] = {1.0f, 1.0f, 1.0f, alpha};
  return hobiNewSprite(pos, size, uv, colour, tex, depth);
}

// Cells count along the rows: cell 7 is column 2 of row 1, so x is 144 + 2 * 40 = 224.
float CellX(int32_t c) { return 144.0f + float(c % 5) * 40.0f; }
float CellY(int32_t kind, int32_t c) { return CellTop(kind) + float(c / 5) * 40.0f; }

void MoveCursor() {
  Move(panel.mark[25], 144.0f + float(panel.column) * 40.0f, CellTop(panel.kind) + float(panel.row) * 40.0f);
}

// Puts every piece where the kind wants it.
void Place(int32_t kind) {
  // Needed at each open, since the sprites were built for kind 0; only the two side pieces change
  // their size between kinds.
  const float top = Top(kind), height = Height(kind), bottom = top + height - 16.0f;
  Move(panel.frame[0], 128.0f, top);
  Move(panel.frame[1], 144.0f, top);
  Move(panel.frame[2], 336.0f, top);
  Move(panel.frame[3], 128.0f, top + 16.0f);
  Resize(panel.frame[3], 16.0f, height - 32.0f);
  Move(panel.frame[4], 336.0f, top + 16.0f);
  Resize(panel.frame[4], 16.0f, height - 32.0f);
  Move(panel.frame[5], 128.0f, bottom);
  Move(panel.frame[6], 144.0f, bottom);
  Move(panel.frame[7], 336.0f, bottom);
  Move(panel.frame[8], 144.0f, 224.0f);
  const float cellTop = CellTop(kind);
  for (int32_t c = 0; c < kCells; c++) {
    Move(panel.cell[c], CellX(c), CellY(kind, c));
    Move(panel.icon[c], CellX(c), CellY(kind, c));
    Move(panel.mark[c], CellX(c), CellY(kind, c));
  }
  for (int32_t i = 0; i < 4; i++) Move(panel.divider[i], 176.0f + float(i) * 40.0f, cellTop);
  // Dividers 4 to 23 lie under the first four rows: j = 7 is column 2 under row 1.
  for (int32_t j = 0; j < 20; j++)
    Move(panel.divider[4 + j], 144.0f + float(j % 5) * 40.0f, cellTop + 32.0f + float(j / 5) * 40.0f);
  Move(panel.tab[0], 144.0f, 232.0f);
  Move(panel.tab[1], 272.0f, 232.0f);
  MoveCursor();
}

void Build(int32_t kind) {
  const int32_t w = hobiWinTexture[HOBI_TEX_WINDOWS];
  const float top = Top(kind), height = Height(kind), bottom = top + height - 16.0f;
  const float a = kFrameAlpha;
  panel.frame[0] = New(128, top, 16, 16, 192, 0, 208, 16, a, w, -10);
  panel.frame[1] = New(144, top, 192, 16, 208, 0, 224, 16, a, w, -10);
  // The left and right texture edges are swapped here, which mirrors the left corner; the bottom
  // pieces swap top and bottom likewise.
  panel.frame[2] = New(336, top, 16, 16, 208, 0, 192, 16, a, w, -10);
  panel.frame[3] = New(128, top + 16, 16, height - 32, 224, 176, 240, 192, a, w, -10);
  panel.frame[4] = New(336, top + 16, 16, height - 32, 240, 176, 224, 192, a, w, -10);
  panel.frame[5] = New(128, bottom, 16, 16, 192, 16, 208, 0, a, w, -10);
  panel.frame[6] = New(144, bottom, 192, 16, 208, 16, 224, 0, a, w, -10);
  panel.frame[7] = New(336, bottom, 16, 16, 208, 16, 192, 0, a, w, -10);
  panel.frame[8] = New(144, 224, 192, 16, 224, 0, 232, 8, a, w, -10);
  const float cellTop = CellTop(kind);
  for (int32_t c = 0; c < kCells; c++)
    panel.cell[c] = New(CellX(c), CellY(kind, c), 32, 32, 96, 16, 128, 48, a, w, -10);
  for (int32_t i = 0; i < 4; i++) panel.divider[i] = New(176 + i * 40, cellTop, 8, 192, 224, 0, 232, 8, a, w, -10);
  for (int32_t j = 0; j < 20; j++)
    panel.divider[4 + j] = New(144 + (j % 5) * 40, cellTop + 32 + (j / 5) * 40, 32, 8, 224, 0, 232, 8, a, w, -10);
  // No texture yet (-1); each open gives the icons its own sheet.
  for (int32_t c = 0; c < kCells; c++) panel.icon[c] = New(CellX(c), CellY(kind, c), 32, 32, 0, 0, 32, 32, 1, -1, -9);
  for (int32_t c = 0; c < kCells; c++)
    panel.mark[c] = New(CellX(c), CellY(kind, c), 32, 32, 160, 16, 192, 48, 1, w, -8);
  panel.mark[25] = New(144, cellTop, 32, 32, 128, 16, 160, 48, 0.6f, w, -7);
  panel.tab[0] = New(144, 232, 64, 16, 0, 32, 64, 48, 1, w, -9);
  panel.tab[1] = New(272, 232, 64, 16, 0, 48, 64, 64, 1, w, -9);
}

// The frame, cells, dividers and cursor (the divider strip only for kind 1).
void ShowGrid(int32_t on) {
  for (int32_t i = 0; i < 8; i++) Show(panel.frame[i], on);
  // Reads panel.kind, so the kind must be set before the grid is shown.
  Show(panel.frame[8], on && panel.kind == 1);
  for (int32_t c = 0; c < kCells; c++) Show(panel.cell[c], on);
  for (int32_t d = 0; d < 24; d++) Show(panel.divider[d], on);
  Show(panel.mark[25], on);
}

void ShowTabs() {
  // Exactly one tab is shown: tab 0 for page 1, tab 1 for page 0.
  Show(panel.tab[0], panel.page == 1);
  Show(panel.tab[1], panel.page != 1);
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

const hobiIconPanelState* hobiGetIconPanelState() { return &panel; }

void hobiOpenIconPanel(int32_t kind, const char* sheetPath) {
  if (panel.open) return;
  panel.sheet = GxoEntry2DTexture("hobi_tn1", sheetPath, GXO_MEM_SECTION, 8);
  panel.kind = Clamp(kind, 0, 1);
  // The cursor goes back to the first cell before Place runs, because Place moves its sprite too.
  panel.column = 0;
  panel.row = 0;
  panel.page = 0;
  Place(panel.kind);
  ShowGrid(1);
  for (int32_t c = 0; c < kCells; c++) {
    if (panel.icon[c] >= 0) Gxo2DSetSpriteTex(panel.icon[c], panel.sheet);
    panel.iconShown[c] = 0;
    panel.markShown[c] = 0;
  }
  if (panel.kind == 1) ShowTabs();
  panel.open = 1;
  panel.closing = 0;
}

void hobiCloseIconPanel() {
  if (!panel.open) return;
  ShowGrid(0);
  for (int32_t c = 0; c < kCells; c++) {
    Show(panel.icon[c], 0);
    Show(panel.mark[c], 0);
  }
  if (panel.kind == 1) {
    Show(panel.tab[0], 0);
    Show(panel.tab[1], 0);
  }
  panel.closing = 1;
}

void hobiSetIconPanelCursor(int32_t column, int32_t row) {
  panel.column = Clamp(column, 0, 4);
  panel.row = Clamp(row, 0, 4);
  MoveCursor();
}

void hobiGetIconPanelCursor(int32_t* column, int32_t* row) {
  if (column) *column = panel.column;
  if (row) *row = panel.row;
}

void hobiSetIconPanelPage(int32_t page) {
  panel.page = Clamp(page, 0, 1);
  ShowTabs();
}

int32_t hobiGetIconPanelPage() { return panel.page; }

void hobiSetIconPanelCell(int32_t column, int32_t row, float u, float v) {
  const int32_t sprite = panel.icon[Clamp(column, 0, 4) + Clamp(row, 0, 4) * 5];
  if (sprite >= 0) Gxo2DSetSpriteUV(sprite, u, v, u + 32.0f, v + 32.0f);
}

void hobiShowIconPanelCell(int32_t cell, int32_t show) {
  cell = Clamp(cell, 0, kCells - 1);
  Show(panel.icon[cell], show);
  // Remembered so that hobiShowIconPanel can bring back the same icons after hiding the whole
  // panel.
  panel.iconShown[cell] = show ? 1 : 0;
}

void hobiShowIconPanelMark(int32_t cell, int32_t show) {
  cell = Clamp(cell, 0, kCells - 1);
  Show(panel.mark[cell], show);
  panel.markShown[cell] = show ? 1 : 0;
}

int32_t hobiIsIconPanelCellShown(int32_t column, int32_t row) {
  const int32_t c = column + row * 5;
  if (c < 0 || c >= kCells || panel.icon[c] < 0) return 0;
  // Asks the sprite itself, so a cell reads as not shown while the whole panel is hidden, whatever
  // iconShown says.
  return Gxo2DGetSpriteDisp(panel.icon[c]);
}

// Hides or restores the pieces of a panel that stays open; the update hook goes on moving the
// cursor meanwhile.
void hobiShowIconPanel(int32_t show) {
  ShowGrid(show);
  for (int32_t c = 0; c < kCells; c++) {
    Show(panel.icon[c], show && panel.iconShown[c]);
    Show(panel.mark[c], show && panel.markShown[c]);
  }
  if (panel.kind == 1) {
    if (show) {
      ShowTabs();
    } else {
      Show(panel.tab[0], 0);
      Show(panel.tab[1], 0);
    }
  }
}

void hobiIconPanelLoad() {}

void hobiIconPanelInit() {
  std::memset(&panel, 0, sizeof panel);
  // The checks take 0 as a real texture id, so "none" has to be -1.
  panel.sheet = -1;
  Build(0);
}

void hobiIconPanelTerm() {}

void hobiIconPanelUpdate() {
  if (!panel.open) return;
  if (panel.closing == 0) {
    const uint32_t pressed = qujPadState.pressed[0];
    // Each direction wraps: up from row 0 goes to row 4, right from column 4 goes to column 0.
    if (pressed & QUJ_PAD_UP) panel.row = panel.row == 0 ? 4 : panel.row - 1;
    if (pressed & QUJ_PAD_DOWN) panel.row = panel.row == 4 ? 0 : panel.row + 1;
    if (pressed & QUJ_PAD_LEFT) panel.column = panel.column == 0 ? 4 : panel.column - 1;
    if (pressed & QUJ_PAD_RIGHT) panel.column = panel.column == 4 ? 0 : panel.column + 1;
    MoveCursor();
    return;
  }
  // The icons draw from the sheet, so it is released only once they are free; icon 0 stands for
  // all of them, as the close hid them together.
  if (panel.icon[0] < 0 || Gxo2DIsSpriteFree(panel.icon[0])) {
    if (panel.sheet >= 0) Gxo3DReleaseTexture(panel.sheet);
    panel.sheet = -1;
    panel.closing = 0;
    panel.open = 0;
  }
}
