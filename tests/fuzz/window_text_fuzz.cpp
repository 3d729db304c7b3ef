// Window texts (script texts, names, mails): every string drawer, the text block and the paced message
// over the same bytes, then the dialog, a menu window, the choice window and the message window with
// its name plate laid out and stepped with them, as the windows hand them over.
#include <cstring>
#include <string>

#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiChoiceWin.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/hobi/hobiString.h"
#include "game/kmGame.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxofont/GxoFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);  // cut at its first zero byte
  const char* t = text.c_str();
  GxoFontClearBuffer(0);
  hobiDrawString(t, 10, 30);
  hobiPrintf("%s", 10, 30, -1, t);
  hobiPrintfColorTag("%s", 10, 30, -1, t);
  const hobiPos pos = {10, 30, -1};
  hobiPrintfWrapXY(&pos, 5, "%s", 2.0f, t);
  GxoFontClearBuffer(0);
  hobiDrawTextWrap(&pos, 3, t, 8.0f);
  hobiDrawTagText(&pos, 24, t, 8.0f);
  hobiDrawChar16(t, 10, 30, -1);
  char out[1024];
  hobiReplaceString("<PN>", "name", t, out);
  hobiMsgTextStart(t, 48, 232);
  for (int frame = 0; frame < 60 && !hobiMsgTextIsEnd(); frame++) {
    if (hobiMsgTextIsPageWait()) hobiMsgTextNextPage();
    if (hobiMsgTextGetScrollReq()) hobiMsgTextStartScroll();
    hobiStringUpdate();
  }
  hobiMsgTextStop();

  // The windows, stepped for a few frames with circle pressed now and then.
  kmInstallGame();  // the window task's module lists
  hobiStringInit();
  hobi2DInit();
  hobiOpenDialog(t, int(size % 3), 0);
  const float box[4] = {32, 40, -20, 96};
  hobiOpenMenuWin(hobiCreateMenuWin(0, box, 0, t));
  kmhobiOpenSelect3Str(t, t, t);
  kmhobiOpenMsgWin(t);
  kmhobiOpenNamePlate(t);
  for (int frame = 0; frame < 12; frame++) {
    GxoFontClearBuffer(0);
    qujPadState.pressed[0] = frame % 4 == 3 ? uint32_t(QUJ_PAD_CIRCLE) : 0u;
    if (frame == 6) {
      hobiSetChoiceWinText(t);
      kmhobiSetMsgWinText(t);
      kmhobiSetNamePlateText(t);
    }
    hobiStringUpdate();
    hobi2DUpdate();
  }
  qujPadState = {};
  kmhobiCloseNamePlate();
  hobi2DUpdate();
  hobi2DTerm();
  hobiMsgTextStop();
  Gxo2DExit();
  GxoFontClearBuffer(0);
  return 0;
}
