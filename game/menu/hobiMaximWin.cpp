// The butterfly maxims window.
#include "game/menu/hobiMaximWin.h"

#include <cstdio>
#include <cstring>

#include "game/hobi/hobi2D.h"
#include "game/menu/hobiFTDFrame.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

enum State : int32_t { kClosed = 0, kOpening = 1, kShown = 2, kClosing = 3, kFinishing = 4 };

struct Window {
  hobiFTDFrame panel;
  int32_t footer;
  char text[300];
  int32_t number;
  int32_t animStep;
  int32_t state;
};
Window gWin;
int32_t gCloseRequest;

void DrawTexts() {
  hobiPrintf("%s", 200, 60, -4, "蝶々の格言");
  hobiPrintf("no.%03d", 344, 60, -4, gWin.number + 1);
  const hobiPos pos{80, 88, -3};
  hobiDrawTextWrap(&pos, 20, gWin.text, 8);
}

}  // namespace

void hobiMaximClear() {
  std::memset(&gWin, 0, sizeof gWin);
  gWin.footer = -1;
  gCloseRequest = 0;
}

void kmhobiOpenMaxim(const char* text, int32_t number) {
  if (gWin.state != kClosed) return;
  hobiCreateFTDFrame(&gWin.panel, 6, 56, 32, -5);
  const float pos[2] = {200, 216}, size[2] = {80, 16}, uv[4] = {96, 176, 176, 192}, white[4] = {1, 1, 1, 1};
  gWin.footer = hobiNewSprite(pos, size, uv, white, hobiWinTexture[HOBI_TEX_FTWIN], -4);
  hobiStoreFTDFrameRect(&gWin.panel);
  gWin.animStep = 0;
  // A maxim is data: kept and drawn as it is, cut to the buffer.
  std::snprintf(gWin.text, sizeof gWin.text, "%s", text != nullptr ? text : "");
  gWin.number = number;
  gWin.state = kOpening;
}

int32_t kmhobiCloseMaxim() {
  if (gWin.state == kOpening || gWin.state == kShown) gCloseRequest = 1;
  return 1;
}

int32_t kmhobiGetMaximStat() {
  if (gWin.state == kShown || (gWin.state == kClosed && gCloseRequest)) return HOBI_PANEL_OPEN;
  return gWin.state == kClosed ? HOBI_PANEL_CLOSED : HOBI_PANEL_MOVING;
}

void hobiMaximUpdate() {
  switch (gWin.state) {
    case kOpening:
      if (hobiAnimFTDFrame(&gWin.panel, 0) == 1) {
        if (gWin.footer >= 0) Gxo2DSetSpriteDisp(gWin.footer, 1);
        gWin.state = kShown;
        gWin.animStep = 0;
      }
      break;
    case kShown:
      DrawTexts();
      if (gCloseRequest) {
        if (gWin.footer >= 0) Gxo2DSetSpriteDisp(gWin.footer, 0);
        gWin.state = kClosing;
      }
      break;
    case kClosing:
      if (hobiAnimFTDFrame(&gWin.panel, 1) == 1) {
        hobiReleaseFTDFrame(&gWin.panel);
        if (gWin.footer >= 0) Gxo2DClearSprite(gWin.footer);
        gWin.footer = -1;
        gWin.animStep = 0;
        gWin.state = kFinishing;
      }
      break;
    case kFinishing:
      gCloseRequest = 0;
      gWin.state = kClosed;
      break;
    default: break;
  }
}
