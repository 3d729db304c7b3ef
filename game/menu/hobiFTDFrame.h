// The ruled panel frame of the fortune panels and of the result windows: a sheet of ruled paper 368
// pixels wide with one ruled line per text row, which zooms open out of the screen centre and back into
// it. The frame draws no text and reads no input; each window owns one record and runs the zoom.
#pragma once

#include <cstdint>

constexpr int32_t kHobiFTDMaxRows = 8;
constexpr int32_t kHobiFTDMaxPieces = 2 * kHobiFTDMaxRows + 8;

struct hobiFTDFrame {
  float width;   // always 368
  float height;  // 24 x rows + 64
  float x, y;    // top-left corner
  float depth;   // depth of the pieces; the ruled lines lie at depth + 1
  int32_t rows;
  int32_t pieceCount;  // 2 x rows + 6
  // Pieces band by band, left half before right: top, strip under the last row, bottom, then the
  // text rows from the top.
  int32_t pieces[kHobiFTDMaxPieces];
  int32_t lines[kHobiFTDMaxRows];
  // Full-size rectangles taken before the first zoom step.
  float pieceW[kHobiFTDMaxPieces], pieceH[kHobiFTDMaxPieces], pieceX[kHobiFTDMaxPieces], pieceY[kHobiFTDMaxPieces];
  float lineW[kHobiFTDMaxRows], lineH[kHobiFTDMaxRows], lineX[kHobiFTDMaxRows], lineY[kHobiFTDMaxRows];
  int32_t animStep;  // next zoom step
};

// Clears the record and builds the hidden pieces and ruled lines of a frame of `rows` rows (limited to
// 0-8) with its top-left corner at (x, y).
hobiFTDFrame* hobiCreateFTDFrame(hobiFTDFrame* frame, int32_t rows, float x, float y, float depth);
// Takes the full-size rectangles of every sprite and sets the zoom back to its first step.
void hobiStoreFTDFrameRect(hobiFTDFrame* frame);
// One zoom step (direction 0 opens, 1 closes); 1 once the direction's steps are done.
int32_t hobiAnimFTDFrame(hobiFTDFrame* frame, int32_t direction);
void hobiHideFTDFrame(hobiFTDFrame* frame);
void hobiReleaseFTDFrame(hobiFTDFrame* frame);

// A panel window on the frame with sprites of its own (captions, marks), which zooms open, shows its
// sprites, stays shown and, on request, hides them and zooms closed. States: closed, opening, shown,
// closing, and closed with the request cleared on the next step.
constexpr int32_t kHobiFTDPanelSprites = 8;
enum hobiFTDPanelState : int32_t {
  HOBI_FTD_PANEL_CLOSED = 0,
  HOBI_FTD_PANEL_OPENING = 1,
  HOBI_FTD_PANEL_SHOWN = 2,
  HOBI_FTD_PANEL_CLOSING = 3,
  HOBI_FTD_PANEL_DONE = 4,  // released; the request is cleared on the next step
};
struct hobiFTDPanelWin {
  hobiFTDFrame panel;
  int32_t own[kHobiFTDPanelSprites];
  int32_t ownCount;
  int32_t state;  // hobiFTDPanelState
  int32_t closeRequest;
};
void hobiFTDPanelWinClear(hobiFTDPanelWin* win);
// Builds the frame of `rows` rows at (x, y), hidden, and starts the opening zoom.
void hobiFTDPanelWinOpen(hobiFTDPanelWin* win, int32_t rows, float x, float y, float depth);
// A hidden sprite of the window's own, shown with the open frame and released with it.
void hobiFTDPanelWinAdd(hobiFTDPanelWin* win, int32_t sprite);
// An 80 x 16 label of the panels' picture (the close key's at (96, 176)), hidden.
int32_t hobiFTDLabelSprite(float x, float y, float u, float v, float depth);
// Asks a window that opens or is shown to close.
void hobiFTDPanelWinClose(hobiFTDPanelWin* win);
// One frame; `draw` draws the window's texts while it is shown (also on the frame the close begins).
void hobiFTDPanelWinStep(hobiFTDPanelWin* win, void (*draw)());
// 0 closed, 1 shown (or closed with the request still set), 2 opening or closing.
int32_t hobiFTDPanelWinStat(const hobiFTDPanelWin* win);
