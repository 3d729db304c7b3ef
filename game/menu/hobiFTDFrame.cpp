// The ruled panel frame.
#include "game/menu/hobiFTDFrame.h"

#include <cstring>

#include "game/hobi/hobi2D.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

// Builds a panel from pairs of half-width strips and a ruled line per row, and runs it as a small
// window that zooms open and shut. hobiCreateFTDFrame makes the sprites, hobiStoreFTDFrameRect
// records their full size, and hobiAnimFTDFrame steps the zoom from that record. On top of this,
// hobiFTDPanelWinStep is called repeatedly to move a window through opening, shown, closing and
// done, showing the caller's own sprites only between the two zooms. Closing is a request which
// the step picks up once the panel is fully open.
constexpr float kHalf = 184.0f;

int32_t Piece(float x, float y, float h, float v, float depth) {
  const float pos[2] = {x, y}, size[2] = {kHalf, h}, uv[4] = {0.0f, v, kHalf, v + h};
  const float colour[4] = {1.0f, 1.0f, 1.0f, 0.8f};
  return hobiNewSprite(pos, size, uv, colour, hobiWinTexture[HOBI_TEX_FTWIN], depth);
}

// Fills slots at and at + 1; the two halves use the same texture columns and differ only in v.
void Band(hobiFTDFrame* frame, int32_t at, float y, float h, float vLeft, float vRight) {
  frame->pieces[at] = Piece(frame->x, y, h, vLeft, frame->depth);
  frame->pieces[at + 1] = Piece(frame->x + kHalf, y, h, vRight, frame->depth);
}

void ShowAll(hobiFTDFrame* frame, uint8_t on) {
  for (int32_t i = 0; i < frame->pieceCount; i++)
    if (frame->pieces[i] >= 0) Gxo2DSetSpriteDisp(frame->pieces[i], on);
  for (int32_t i = 0; i < frame->rows; i++)
    if (frame->lines[i] >= 0) Gxo2DSetSpriteDisp(frame->lines[i], on);
}

}  // namespace

hobiFTDFrame* hobiCreateFTDFrame(hobiFTDFrame* frame, int32_t rows, float x, float y, float depth) {
  // Wipes the record without clearing sprites it may hold, so a frame in use has to go through
  // hobiReleaseFTDFrame first.
  std::memset(frame, 0, sizeof *frame);
  for (int32_t& s : frame->pieces) s = -1;
  for (int32_t& s : frame->lines) s = -1;
  // The record holds 8 rows: more would write past its sprite slots.
  if (rows < 0) rows = 0;
  if (rows > kHobiFTDMaxRows) rows = kHobiFTDMaxRows;
  const float n = float(rows);
  frame->width = 2 * kHalf;
  // A 32-unit head, 24 per row, then foot strips of 8 and 24: three rows give 136.
  frame->height = 24.0f * n + 64.0f;
  frame->x = x;
  frame->y = y;
  frame->depth = depth;
  frame->rows = rows;
  // Three fixed bands of two pieces take slots 0 to 5 and each row adds two more: three rows give
  // 12.
  frame->pieceCount = 2 * rows + 6;
  Band(frame, 0, y, 32.0f, 0.0f, 32.0f);
  Band(frame, 2, y + 24.0f * n + 32.0f, 8.0f, 160.0f, 168.0f);
  Band(frame, 4, y + 24.0f * n + 40.0f, 24.0f, 112.0f, 136.0f);
  for (int32_t i = 0; i < rows; i++) Band(frame, 6 + 2 * i, y + 32.0f + 24.0f * float(i), 24.0f, 64.0f, 88.0f);
  const float colour[4] = {140.0f / 255.0f, 132.0f / 255.0f, 90.0f / 255.0f, 1.0f};
  const float size[2] = {344.0f, 16.0f}, uv[4] = {96.0f, 64.0f, 112.0f, 80.0f};
  for (int32_t i = 0; i < rows; i++) {
    // Lines of 344 leave 12 units free on each side of the 368-wide panel and start 8 units below
    // the top of their row.
    const float pos[2] = {x + 12.0f, y + 40.0f + 24.0f * float(i)};
    frame->lines[i] = hobiNewSprite(pos, size, uv, colour, hobiWinTexture[HOBI_TEX_WINDOWS], depth + 1.0f);
  }
  return frame;
}

void hobiStoreFTDFrameRect(hobiFTDFrame* frame) {
  // Must run while the sprites have their full size, before the first zoom step, as the zoom works
  // from these values.
  frame->animStep = 0;
  for (int32_t i = 0; i < frame->pieceCount; i++)
    hobiGetSpriteRect(frame->pieces[i], &frame->pieceW[i], &frame->pieceH[i], &frame->pieceX[i], &frame->pieceY[i]);
  for (int32_t i = 0; i < frame->rows; i++)
    hobiGetSpriteRect(frame->lines[i], &frame->lineW[i], &frame->lineH[i], &frame->lineX[i], &frame->lineY[i]);
}

// Returns 1 once the zoom is over. That last call leaves the lines and animStep untouched, so the
// caller resets the step before zooming the other way.
int32_t hobiAnimFTDFrame(hobiFTDFrame* frame, int32_t direction) {
  static const uint8_t kSound[2] = {1, 1};
  // Pieces and lines get the same step number, which keeps them together.
  const int32_t step = frame->animStep;
  const int32_t done = hobiSpritesZoom(kSound, direction, step, frame->pieceCount, frame->pieces, frame->pieceW,
                                       frame->pieceH, frame->pieceX, frame->pieceY);
  if (done) return 1;
  // The lines follow without a sound of their own (the pieces' step played it).
  static const uint8_t kQuiet[2] = {0, 0};
  hobiSpritesZoom(kQuiet, direction, step, frame->rows, frame->lines, frame->lineW, frame->lineH, frame->lineX,
                  frame->lineY);
  frame->animStep = step + 1;
  return 0;
}

void hobiHideFTDFrame(hobiFTDFrame* frame) { ShowAll(frame, 0); }

void hobiReleaseFTDFrame(hobiFTDFrame* frame) {
  for (int32_t i = 0; i < frame->pieceCount; i++) {
    if (frame->pieces[i] >= 0) Gxo2DClearSprite(frame->pieces[i]);
    // With the id gone, a second release finds nothing to clear.
    frame->pieces[i] = -1;
  }
  for (int32_t i = 0; i < frame->rows; i++) {
    if (frame->lines[i] >= 0) Gxo2DClearSprite(frame->lines[i]);
    frame->lines[i] = -1;
  }
}

namespace {

void ShowOwn(hobiFTDPanelWin* win, uint8_t on) {
  for (int32_t i = 0; i < win->ownCount; i++)
    if (win->own[i] >= 0) Gxo2DSetSpriteDisp(win->own[i], on);
}

}  // namespace

void hobiFTDPanelWinClear(hobiFTDPanelWin* win) {
  std::memset(win, 0, sizeof *win);
  // Zero would pass the >= 0 tests as a sprite id, so empty slots need -1.
  for (int32_t& s : win->own) s = -1;
}

// The state is not checked: call it only on a closed window, since the panel record is
// overwritten.
void hobiFTDPanelWinOpen(hobiFTDPanelWin* win, int32_t rows, float x, float y, float depth) {
  hobiCreateFTDFrame(&win->panel, rows, x, y, depth);
  hobiStoreFTDFrameRect(&win->panel);
  win->state = HOBI_FTD_PANEL_OPENING;
}

// The window clears added sprites when it has closed, so the caller must not. One that no longer
// fits is not recorded, and the window neither shows nor clears it.
void hobiFTDPanelWinAdd(hobiFTDPanelWin* win, int32_t sprite) {
  if (win->ownCount < kHobiFTDPanelSprites) win->own[win->ownCount++] = sprite;
}

int32_t hobiFTDLabelSprite(float x, float y, float u, float v, float depth) {
  const float pos[2] = {x, y}, size[2] = {80, 16}, uv[4] = {u, v, u + 80, v + 16}, white[4] = {1, 1, 1, 1};
  return hobiNewSprite(pos, size, uv, white, hobiWinTexture[HOBI_TEX_FTWIN], depth);
}

void hobiFTDPanelWinClose(hobiFTDPanelWin* win) {
  // A request during the opening waits until the zoom has finished; in the other states it is
  // ignored.
  if (win->state == HOBI_FTD_PANEL_OPENING || win->state == HOBI_FTD_PANEL_SHOWN) win->closeRequest = 1;
}

void hobiFTDPanelWinStep(hobiFTDPanelWin* win, void (*draw)()) {
  switch (win->state) {
    case HOBI_FTD_PANEL_OPENING:
      if (hobiAnimFTDFrame(&win->panel, 0) == 1) {
        ShowOwn(win, 1);
        win->panel.animStep = 0;  // the closing zoom starts from its first step
        win->state = HOBI_FTD_PANEL_SHOWN;
      }
      break;
    case HOBI_FTD_PANEL_SHOWN:
      // Runs before the request is looked at, so a close asked for inside draw takes effect in
      // this same step.
      draw();
      if (win->closeRequest) {
        ShowOwn(win, 0);
        win->state = HOBI_FTD_PANEL_CLOSING;
      }
      break;
    case HOBI_FTD_PANEL_CLOSING:
      if (hobiAnimFTDFrame(&win->panel, 1) == 1) {
        hobiReleaseFTDFrame(&win->panel);
        // The caller's sprites are cleared only after the closing zoom, and emptying the list lets
        // the next opening start from slot 0.
        for (int32_t i = 0; i < win->ownCount; i++) {
          if (win->own[i] >= 0) Gxo2DClearSprite(win->own[i]);
          win->own[i] = -1;
        }
        win->ownCount = 0;
        win->state = HOBI_FTD_PANEL_DONE;
      }
      break;
    case HOBI_FTD_PANEL_DONE:
      // The request is kept until here and then dropped; left set, it would shut the next opening
      // as soon as it was shown.
      win->closeRequest = 0;
      win->state = HOBI_FTD_PANEL_CLOSED;
      break;
    default: break;
  }
}

int32_t hobiFTDPanelWinStat(const hobiFTDPanelWin* win) {
  // Opening, closing and done all count as moving, so a caller waiting for closed sees it one step
  // after the sprites were released.
  if (win->state == HOBI_FTD_PANEL_SHOWN || (win->state == HOBI_FTD_PANEL_CLOSED && win->closeRequest))
    return HOBI_PANEL_OPEN;
  return win->state == HOBI_FTD_PANEL_CLOSED ? HOBI_PANEL_CLOSED : HOBI_PANEL_MOVING;
}
