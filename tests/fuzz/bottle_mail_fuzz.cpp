// Bottle mails and name cards from other players (the online service's mail, the co-op hand-over, a
// save's mail box and card list) as the communication windows take them: a 256-byte mail and a 212-byte
// card from the input, the mail offered to the received list and to the reader, its list row, its
// compatibility with the card among the received cards, the received list opened and read, and the
// card shown in the name card view and the friend list.
#include <cstring>

#include "FuzzInput.h"
#include "game/comm/hobiBottleMailWin.h"
#include "game/comm/hobiNCRuleWin.h"
#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiString.h"
#include "game/kmGame.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

void Frames(int n, uint32_t press = 0) {
  for (int i = 0; i < n; i++) {
    qujPadState.pressed[0] = i == 0 ? press : 0;
    hobiBottleMailWinUpdate();
    hobiNCRuleWinUpdate();
    Gxo2DFrame();
  }
  qujPadState = {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  static bool installed = false;
  if (!installed) {
    kmInstallGame();
    installed = true;
  }
  fuzz::ConsoleInput in(data, size);
  if (!in.ok()) return 0;
  bmdata mail = {};
  hobiNameCard card = {};
  std::memcpy(&mail, in.bytes(), size < sizeof mail ? size : sizeof mail);
  if (size > sizeof mail)
    std::memcpy(&card, in.bytes() + sizeof mail, size - sizeof mail < sizeof card ? size - sizeof mail : sizeof card);
  Gxo2DExit();
  qujPadState = {};
  hobiStringInit();
  hobi2DInit();
  kmhobiClearBMRData();
  kmhobiClearNCBData();
  kmhobiAddNCBData(&card);
  char row[kHobiBMRowBytes];
  hobiFormatBMRow(&mail, row);
  static volatile float sink;
  sink = sink + kmhobiGetBMAffinity(&mail);
  // the script's reader on the mail, then the mail as a save's received list holds it
  kmhobiOpenBMReadWin(&mail);
  Frames(2);
  kmhobiCloseBMReadWin();
  Frames(2);
  const int32_t date[3] = {mail.year, mail.month, mail.date};
  hobiTerminateBMData(&mail);
  kmhobiAddBMRData(mail.bm_type, date, mail.handlename, mail.uid, mail.text, mail.item_id, mail.teikei_id);
  kmhobiOpenBMRListWin();
  Frames(5);
  Frames(6, QUJ_PAD_TRIANGLE);
  Frames(1, QUJ_PAD_CROSS);
  kmhobiReleaseBMRListWin();
  kmhobiOpenNameCardWin(HOBI_NCVIEW_RECEIVED, 0);
  Frames(2);
  kmhobiCloseNameCardWin();
  kmhobiOpenFriendListWin();
  Frames(5);
  Frames(7, QUJ_PAD_TRIANGLE);
  Frames(3, QUJ_PAD_CROSS);
  kmhobiCloseFriendListWin();
  Frames(8);
  hobi2DTerm();
  Gxo2DExit();
  return 0;
}
