// The message window and the speaker name plate (see hobiMsgWin.h). The window's sprites are built at
// every mode entry; the plate's frame is built on open and released on close.
#include "game/hobi/hobiMsgWin.h"

#include <cstdio>
#include <cstring>

#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobi2DInternal.h"
#include "game/hobi/hobiItemWin.h"
#include "gxo/GxoSfx.h"
#include "gxo/gxo2d/Gxo2D.h"

using namespace hobi2d;

namespace {

constexpr float kTextX = 48, kTextY = 232;

// The window's steps (kmhobiGetMsgWinStat folds them into hobiMsgWinStat).
enum hobiMsgWinStep : int32_t {
  HOBI_MSGWIN_CLOSED = 0,
  HOBI_MSGWIN_OPENING = 1,   // waits for the item description window to close, then shows the text
  HOBI_MSGWIN_SHOWN = 2,     // one frame before it reads open
  HOBI_MSGWIN_OPEN = 3,      // pages the text on circle and cross
  HOBI_MSGWIN_CLOSING = 4,   // hides the frame
  HOBI_MSGWIN_SETTLING = 5,  // one frame before it reads closed
};
constexpr float kMarkCells[3][4] = {{240, 16, 256, 32}, {240, 32, 256, 48}, {240, 48, 256, 64}};

// kmhobiOpenMsgWin and kmhobiCloseMsgWin only set the state and the request here; WindowStep then
// works on the frame and the text, one step per update. hobiMsgWinInit clears the struct with
// memset, so the members must stay trivially copyable.
struct MsgWin {
  hobiFrame frame;
  int32_t mark;
  int32_t cell;
  int32_t markFrames;
  uint8_t markEnabled, endMark, visible, dim;
  // 1 once the visible setting has been applied to the frame, whether shown or hidden; setting it
  // to 0 makes the next open step apply it again.
  uint16_t shown;
  char text[4096];
  float textX, textY;
  // Set when the text waits and held until MarkOff; kmhobiGetMsgWinBlinkMark reports it even while
  // the mark is disabled.
  int32_t markOn;
  int32_t state;  // hobiMsgWinStep
  int32_t closeReq;
};
// Sprite ids read -1 until the window task builds them (never, in the browser-mode program).
MsgWin gWin = [] {
  MsgWin w{};
  for (int32_t& id : w.frame.sprite) id = -1;
  w.mark = -1;
  return w;
}();

struct NamePlate {
  hobiFrame frame;
  char text[49];
  uint8_t textChanged, visible, dim;
  uint16_t shown;
  int32_t state;  // hobiNamePlateStat
  int32_t closeReq;
};
NamePlate gPlate = [] {
  NamePlate p{};
  for (int32_t& id : p.frame.sprite) id = -1;
  return p;
}();

void Copy(char* dst, size_t size, const char* src) { std::snprintf(dst, size, "%s", src ? src : ""); }

void MarkCell(int32_t cell) {
  SetUV(gWin.mark, kMarkCells[cell][0], kMarkCells[cell][1], kMarkCells[cell][2], kMarkCells[cell][3]);
}

void MarkOff() {
  gWin.markOn = 0;
  gWin.cell = 0;
  gWin.markFrames = 0;
  MarkCell(0);
  Show(gWin.mark, false);
}

void MarkStep() {
  MarkCell(gWin.cell);
  Show(gWin.mark, true);
  // Each cell stays for two frames: cell 0 on frames 0 and 1, cell 1 on 2 and 3, cell 2 on 4 and
  // 5, then cell 0 again.
  if (gWin.markFrames++ % 2 == 1) gWin.cell = (gWin.cell + 1) % 3;
}

// 8 units a byte plus 16 on each side, as the text is drawn 16 in from the frame: four bytes give
// 64.
float PlateWidth(const char* text) { return float(std::strlen(text)) * 8.0f + 32.0f; }

void WindowStep() {
  switch (gWin.state) {
    case HOBI_MSGWIN_OPENING:
      if (kmhobiGetItemDWinStat() != HOBI_DWIN_CLOSED) return;
      hobiShowFrame(&gWin.frame, 1);
      hobiMsgTextStart(gWin.text, gWin.textX, gWin.textY);
      hobiMsgTextSetDim(gWin.dim);
      gWin.state = HOBI_MSGWIN_SHOWN;
      return;
    case HOBI_MSGWIN_SHOWN: gWin.state = HOBI_MSGWIN_OPEN; return;
    case HOBI_MSGWIN_OPEN: {
      // Tested before visibility, so a hidden window closes too.
      if (gWin.closeReq) {
        hobiMsgTextStop();
        MarkOff();
        gWin.state = HOBI_MSGWIN_CLOSING;
        return;
      }
      if (gWin.visible == 0) {
        if (!gWin.shown) {
          hobiShowFrame(&gWin.frame, 0);
          Show(gWin.mark, false);
          gWin.shown = 1;
        }
        return;
      }
      if (!gWin.shown) {
        hobiShowFrame(&gWin.frame, 1);
        gWin.shown = 1;
      }
      const bool button = (qujPadState.pressed[0] & (QUJ_PAD_CIRCLE | QUJ_PAD_CROSS)) != 0;
      // One press does one thing: a waiting page is turned before a scroll is looked at, and each
      // branch returns with the mark off so that it starts afresh at the next wait.
      if (hobiMsgTextIsPageWait() == 1 && button) {
        GxoPlaySE(0);
        hobiMsgTextNextPage();
        MarkOff();
        return;
      }
      if (hobiMsgTextGetScrollReq() == 1 && button) {
        GxoPlaySE(0);
        hobiMsgTextStartScroll();
        MarkOff();
        return;
      }
      int32_t waiting = hobiMsgTextIsPageWait() + hobiMsgTextGetScrollReq();
      // The end of the text lights the mark only when the caller asked for it with
      // kmhobiSetMsgWinEndMark.
      if (gWin.endMark) waiting += hobiMsgTextIsEnd();
      if (waiting > 0) gWin.markOn = 1;
      if (gWin.markOn && gWin.markEnabled) MarkStep();
      return;
    }
    case HOBI_MSGWIN_CLOSING:
      hobiShowFrame(&gWin.frame, 0);
      Show(gWin.mark, false);
      gWin.closeReq = 0;
      gWin.state = HOBI_MSGWIN_SETTLING;
      return;
    // kmhobiGetMsgWinStat already answers MSGWIN_NONE in this step.
    case HOBI_MSGWIN_SETTLING:
      gWin.shown = 0;
      gWin.state = HOBI_MSGWIN_CLOSED;
      return;
    default: return;
  }
}

void PlateStep() {
  if (gPlate.state == HOBI_PLATE_OPENING) {
    hobiShowFrame(&gPlate.frame, 1);
    // No return here: the plate draws its text in the same update, and a close asked for while
    // opening is carried out at once.
    gPlate.state = HOBI_PLATE_OPEN;
  }
  if (gPlate.state != HOBI_PLATE_OPEN) return;
  if (gPlate.closeReq) {
    hobiShowFrame(&gPlate.frame, 0);
    hobiReleaseFrame(&gPlate.frame);
    gPlate.shown = 0;
    gPlate.closeReq = 0;
    gPlate.state = HOBI_PLATE_CLOSED;
    return;
  }
  if (gPlate.visible == 1) {
    if (!gPlate.shown) {
      hobiShowFrame(&gPlate.frame, 1);
      gPlate.shown = 1;
    }
    const hobiColor colour = {1, 1, 1, gPlate.dim == 1 ? 0.6f : 1.0f};
    const hobiBox& b = gPlate.frame.box;
    kmhobiPrintfColor(&colour, "%s", b.x + 16, b.y + 24, b.depth + 1, gPlate.text);
    // The width follows new text only while the plate is visible, so text set on a hidden plate
    // resizes the frame when it is shown again.
    if (gPlate.textChanged) {
      hobiSetFrameW(&gPlate.frame, PlateWidth(gPlate.text));
      gPlate.textChanged = 0;
    }
  } else if (!gPlate.shown) {
    hobiShowFrame(&gPlate.frame, 0);
    gPlate.shown = 1;
  }
}

// Drops the plate's sprite ids without releasing the sprites, so use it only once they are
// released or gone.
void ClearPlate() {
  std::memset(&gPlate, 0, sizeof gPlate);
  for (int32_t& id : gPlate.frame.sprite) id = -1;
}

}  // namespace

// ---- Message window

int32_t kmhobiOpenMsgWin(const char* text) {
  Copy(gWin.text, sizeof gWin.text, text);
  // Each open returns the options to their defaults, so set the end mark, dimming or visibility
  // after this call. The text itself starts later, in WindowStep.
  gWin.markEnabled = 1;
  gWin.visible = 1;
  gWin.cell = 0;
  gWin.markFrames = 0;
  gWin.endMark = 0;
  gWin.dim = 0;
  gWin.closeReq = 0;
  gWin.shown = 0;
  gWin.state = HOBI_MSGWIN_OPENING;
  hobiMsgTextSetDisp(1);
  return 0;
}

// Restarts the text at once, without going through the opening steps; a hidden window keeps the
// new text hidden.
void kmhobiSetMsgWinText(const char* text) {
  Copy(gWin.text, sizeof gWin.text, text);
  hobiMsgTextStart(gWin.text, kTextX, kTextY);
  if (gWin.visible == 0) hobiMsgTextSetDisp(0);
  hobiMsgTextSetDim(gWin.dim);
  MarkOff();
}

int32_t kmhobiCloseMsgWin() {
  if (gWin.state == HOBI_MSGWIN_CLOSED || gWin.state == HOBI_MSGWIN_SETTLING) return 0;
  // Whatever step the window is in, the close runs through the open step, which stops the text.
  // Call it once and then poll kmhobiGetMsgWinStat: a call during the closing step sends the
  // window back to the open step.
  gWin.state = HOBI_MSGWIN_OPEN;
  gWin.closeReq = 1;
  return 0;
}

int32_t kmhobiGetMsgWinStat() {
  switch (gWin.state) {
    case HOBI_MSGWIN_OPENING:
    case HOBI_MSGWIN_SHOWN: return MSGWIN_OPENING;
    case HOBI_MSGWIN_OPEN: return MSGWIN_OPENCOMP;
    case HOBI_MSGWIN_CLOSING: return MSGWIN_CLOSING;
    default: return MSGWIN_NONE;
  }
}

int32_t kmhobiGetMsgEnd() { return hobiMsgTextIsEnd(); }
int32_t kmhobiGetMsgWinBlinkMark() { return gWin.markOn; }

void kmhobiSetMsgWinVisible(int32_t on) {
  gWin.visible = uint8_t(on);
  gWin.shown = 0;
  hobiMsgTextSetDisp(on == 1 ? 1 : 0);
}

void kmhobiSetMsgWinMark(int32_t on) {
  gWin.cell = 0;
  gWin.markFrames = 0;
  MarkCell(0);
  if (on == 0) Show(gWin.mark, false);
  gWin.markEnabled = uint8_t(on);
}

void kmhobiSetMsgWinDim(int32_t on) {
  gWin.dim = uint8_t(on);
  const float v = on == 1 ? 0.5f : 1.0f;
  SetRGB(gWin.mark, v, v, v);
  hobiDimFrame(&gWin.frame, on);
}

void kmhobiSetMsgWinEndMark(int32_t on) { gWin.endMark = uint8_t(on); }

// ---- Name plate

void kmhobiOpenNamePlate(const char* text) {
  if (gPlate.state == HOBI_PLATE_CLOSED) {
    // Also drops a close request made while the plate was closed, which would otherwise end the
    // new plate in its first step.
    ClearPlate();
    Copy(gPlate.text, sizeof gPlate.text, text);
    // The plate stands on top of the message window: 176 + 32 = 208, that window's upper edge,
    // with the same left edge of 32.
    const hobiBox box = {PlateWidth(gPlate.text), 32, 32, 176, -20};
    const hobiColor colour = {1, 1, 1, 0.8f};
    hobiCreateFrame(&gPlate.frame, 3, hobiWinTexture[HOBI_TEX_WINDOWS], &box, &colour);
    gPlate.state = HOBI_PLATE_OPENING;
  } else {
    Copy(gPlate.text, sizeof gPlate.text, text);
    hobiSetFrameW(&gPlate.frame, PlateWidth(gPlate.text));
  }
  gPlate.visible = 1;
  gPlate.textChanged = 0;
}

void kmhobiSetNamePlateText(const char* text) {
  Copy(gPlate.text, sizeof gPlate.text, text);
  gPlate.textChanged = 1;
}

// Only a request: PlateStep hides and releases the frame in the next update.
void kmhobiCloseNamePlate() { gPlate.closeReq = 1; }
int32_t kmhobiGetNamePlateStat() { return gPlate.state; }

void kmhobiSetNamePlateVisible(int32_t on) {
  gPlate.visible = uint8_t(on);
  gPlate.shown = 0;
  hobiShowFrame(&gPlate.frame, on == 1 ? 1 : 0);
}

void kmhobiSetNamePlateDim(int32_t on) {
  hobiDimFrame(&gPlate.frame, on);
  gPlate.dim = uint8_t(on);
}

float hobiGetNamePlateWidth() { return gPlate.frame.box.w; }

// ---- Hooks

void hobiMsgWinLoad() {}

void hobiMsgWinInit() {
  std::memset(&gWin, 0, sizeof gWin);
  gWin.markEnabled = 1;
  gWin.visible = 1;
  gWin.textX = kTextX, gWin.textY = kTextY;
  const hobiBox box = {416, 56, 32, 208, -20};
  const hobiColor colour = {1, 1, 1, 0.8f};
  const int32_t tex = hobiWinTexture[HOBI_TEX_WINDOWS];
  hobiCreateFrame(&gWin.frame, 3, tex, &box, &colour);
  const float white[4] = {1, 1, 1, 1};
  // The mark fills the window's lower right corner: 432 + 16 = 448 and 248 + 16 = 264 are the
  // frame's right and bottom edges.
  gWin.mark =
      Sprite(432, 248, 16, 16, kMarkCells[0][0], kMarkCells[0][1], kMarkCells[0][2], kMarkCells[0][3], white, tex, -19);
  // A plate left open by the last mode lost its sprites with it: it starts closed.
  ClearPlate();
}

void hobiMsgWinTerm() {}

void hobiMsgWinUpdate() {
  WindowStep();
  PlateStep();
}
