// The butterfly maxims window.
#include "game/menu/hobiMaximWin.h"

#include <cstdio>
#include <cstring>

#include "game/hobi/hobi2D.h"
#include "game/menu/hobiFTDFrame.h"

namespace {

// Keeps one maxim and its number in a single static window: opening fills it, and each update
// hands DrawTexts to the panel's step as the callback that draws the contents.
struct Window {
  hobiFTDPanelWin win;
  char text[300];
  int32_t number;
};
Window gWin;

void DrawTexts() {
  hobiPrintf("%s", 200, 60, -4, "蝶々の格言");
  // The number is kept zero-based: 0 is drawn as no.001.
  hobiPrintf("no.%03d", 344, 60, -4, gWin.number + 1);
  const hobiPos pos{80, 88, -3};
  hobiDrawTextWrap(&pos, 20, gWin.text, 8);
}

}  // namespace

void hobiMaximClear() {
  std::memset(&gWin, 0, sizeof gWin);
  hobiFTDPanelWinClear(&gWin.win);
}

void kmhobiOpenMaxim(const char* text, int32_t number) {
  // In any state but closed the call is dropped, so the text and number already kept stay
  // unchanged.
  if (gWin.win.state != HOBI_FTD_PANEL_CLOSED) return;
  hobiFTDPanelWinOpen(&gWin.win, 6, 56, 32, -5);
  hobiFTDPanelWinAdd(&gWin.win, hobiFTDLabelSprite(200, 216, 96, 176, -4));
  // A maxim is data: kept and drawn as it is, cut to the buffer.
  std::snprintf(gWin.text, sizeof gWin.text, "%s", text != nullptr ? text : "");
  gWin.number = number;
}

int32_t kmhobiCloseMaxim() {
  hobiFTDPanelWinClose(&gWin.win);
  return 1;
}

int32_t kmhobiGetMaximStat() { return hobiFTDPanelWinStat(&gWin.win); }

void hobiMaximUpdate() { hobiFTDPanelWinStep(&gWin.win, DrawTexts); }
