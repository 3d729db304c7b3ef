// The crossword autoload (see qujCwLoad.h).
#include "game/modes/qujCwLoad.h"

#include "game/field/FieldPending.h"
#include "game/field/qujSave.h"
#include "game/field/qujPad.h"
#include "game/state/tezRoom.h"
#include "game/state/wemGame.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSystem.h"
#include "gxo/kmMain.h"
#include "game/hobi/hobiDialog.h"

namespace {

constexpr const char* kAskTitle = "ロードを行わずにタイトル画面へ<n>戻ってもよろしいですか？";
constexpr const char* kCardRemoved =
    "”メモリースティック”が抜かれたため<n>クロスワードデータのロードに<n>失敗しました。このまま続けますか？";
constexpr const char* kBroken =
    "クロスワードデータのロードに<n>失敗しました。データが壊れています。<n>このままゲームを続けますか？";
constexpr const char* kAccessError =
    "アクセスエラーが発生したため<n>クロスワードデータのロードに<n>失敗しました。このまま続けますか？";
constexpr const char* kNoData = "クロスワードデータがありません。<n>このままゲームを続けますか？";
constexpr const char* kRetry = "クロスワードデータの<n>オートロードを行います。";

// The platform's answer when the file is not there.
constexpr int32_t kNoDataStat = -17;

QujCwLoadState cw;

// Opens a yes/no dialog with the cursor on no and goes to `next`; while the last dialog is still
// closing (an open would be ignored) the state waits.
void AskYesNo(const char* text, int32_t next) {
  if (hobiGetDialogStat() != HOBI_DIALOG_NONE) return;
  kmhobiOpenDialog2Hold(text);
  kmhobiSetDialog2Select(0);
  cw.state = next;
}

// The state after a crossword load has ended: 18 when taken, `missing` when there was no file, else
// the failure class.
int32_t AfterCrossLoad(int32_t missing) {
  const int32_t stat = qujSaveGetResultCW();
  if (stat == 1 && qujGetCrossLoadResult() == 0) return 18;
  if (stat == kNoDataStat) return missing;
  if (stat == -11 || stat == -12) return 9;
  if (stat == -16 || (stat == 1 && qujGetCrossLoadResult() == -1)) return 10;
  return 11;
}

}  // namespace

const QujCwLoadState* qujCwLoadGetState() { return &cw; }

void qujCwLoadTaskInit() {
  cw.state = 0;
  cw.counter = 0;
}

void qujCwLoadTaskFrame() {
  const uint32_t pressed = qujPadState.pressed[0];
  switch (cw.state) {
    case 0: cw.state = 1; break;
    case 1:
      qujLoadGame();
      cw.state = 2;
      break;
    case 2:
      if (qujIsGameLoading()) break;
      cw.state = qujSaveGetResult() == GXO_UTIL_STAT_SUCCESS ? 3 : 4;
      break;
    case 3:
      cw.counter = 0;
      cw.state = 6;
      break;
    case 4: AskYesNo(kAskTitle, 5); break;
    case 5:
      if (!(pressed & QUJ_PAD_CIRCLE)) break;
      cw.state = kmhobiGetDialog2Select() == 0 ? 19 : 1;
      kmhobiCloseDialog2();
      break;
    case 6:
      if (++cw.counter >= 30) cw.state = 7;
      break;
    case 7:
      qujLoadCrossData();
      cw.state = 8;
      break;
    case 8:
      // a missing crossword on the first attempt goes on silently
      if (!qujIsCrossLoading()) cw.state = AfterCrossLoad(18);
      break;
    case 9: AskYesNo(kCardRemoved, 13); break;
    case 10: AskYesNo(kBroken, 13); break;
    case 11: AskYesNo(kAccessError, 13); break;
    case 12: AskYesNo(kNoData, 13); break;
    case 13:
      if (!(pressed & QUJ_PAD_CIRCLE)) break;
      if (kmhobiGetDialog2Select() == 0) {
        cw.state = 18;
      } else {
        cw.state = 14;
        cw.counter = 0;
      }
      kmhobiCloseDialog2();
      break;
    case 14:
      if (cw.counter < 16) cw.counter++;
      if (cw.counter >= 16 && hobiGetDialogStat() == HOBI_DIALOG_NONE) {
        kmhobiOpenDialog1Hold(kRetry);
        cw.state = 15;
      }
      break;
    case 15:
      if (!(pressed & QUJ_PAD_CROSS)) break;
      kmhobiCloseDialog1();
      cw.state = 16;
      break;
    case 16:
      qujLoadCrossData();
      cw.state = 17;
      break;
    case 17:
      if (!qujIsCrossLoading()) cw.state = AfterCrossLoad(12);
      break;
    case 18:
      kmwemEnterLoadGame();
      kmwemExitLoadGame();
      kmtezRestorePlayerInfo();
      qujChangeModeStopMusic(KM_MODE_FIELD);
      cw.state = 20;
      break;
    case 19:
      qujChangeModeStopMusic(KM_MODE_TITLE);
      cw.state = 20;
      break;
    default: break;
  }
}

void qujCwLoadTaskExit() {}
