// The crossword autoload (see qujCwLoad.h).
#include "game/modes/qujCwLoad.h"

#include "game/field/qujModeChange.h"
#include "game/field/qujPad.h"
#include "game/field/qujSave.h"
#include "game/hobi/hobiDialog.h"
#include "game/state/qujCrossword.h"
#include "game/state/tezRoom.h"
#include "game/state/wemGame.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSystem.h"
#include "gxo/kmMain.h"

namespace {

// Runs a chain of states, one per frame, that loads the saved game and then the crossword, and
// ends by requesting a change to the field or the title. Each load has a state that requests it
// and one that polls for its end. Failures lead to a yes/no dialog whose answer either goes on or
// tries again. The shared record cw holds the state and a frame counter, which is reset before
// each timed wait.
constexpr const char* kAskTitle = "ロードを行わずにタイトル画面へ<n>戻ってもよろしいですか？";
constexpr const char* kCardRemoved =
    "”メモリースティック”が抜かれたため<n>クロスワードデータのロードに<n>失敗しました。このまま続けますか？";
constexpr const char* kBroken =
    "クロスワードデータのロードに<n>失敗しました。データが壊れています。<n>このままゲームを続けますか？";
constexpr const char* kAccessError =
    "アクセスエラーが発生したため<n>クロスワードデータのロードに<n>失敗しました。このまま続けますか？";
constexpr const char* kNoData = "クロスワードデータがありません。<n>このままゲームを続けますか？";
constexpr const char* kRetry = "クロスワードデータの<n>オートロードを行います。";

QujCwLoadState cw;

// Opens a yes/no dialog with the cursor on no and goes to `next`; while the last dialog is still
// closing (an open would be ignored) the state waits.
void AskYesNo(const char* text, int32_t next) {
  if (hobiGetDialogStat() != HOBI_DIALOG_NONE) return;
  kmhobiOpenDialog2Hold(text);
  kmhobiSetDialog2Select(0);
  cw.state = next;
}

// The state after a crossword load has ended: QUJ_CWLOAD_ENTER_FIELD when taken, `missing` when there
// was no file, else the dialog of the failure.
int32_t AfterCrossLoad(int32_t missing) {
  const int32_t stat = qujSaveGetResultCW();
  // A finished read is not enough: the crossword must also have been taken. One that was read but
  // refused gets the same dialog as a broken file, and results not named here fall through to the
  // access error.
  if (stat == GXO_UTIL_STAT_SUCCESS && qujGetCrossLoadResult() == QUJ_CROSS_TAKEN) return QUJ_CWLOAD_ENTER_FIELD;
  if (stat == QUJ_SAVE_ERR_NO_DATA) return missing;
  if (stat == QUJ_SAVE_ERR_NO_CARD || stat == QUJ_SAVE_ERR_CARD_REMOVED) return QUJ_CWLOAD_ASK_CARD_REMOVED;
  if (stat == QUJ_SAVE_ERR_BROKEN || (stat == GXO_UTIL_STAT_SUCCESS && qujGetCrossLoadResult() == QUJ_CROSS_REFUSED))
    return QUJ_CWLOAD_ASK_BROKEN;
  return QUJ_CWLOAD_ASK_ACCESS_ERROR;
}

}  // namespace

const QujCwLoadState* qujCwLoadGetState() { return &cw; }

void qujCwLoadTaskInit() {
  // Starting over from the first state also leaves the final state of an earlier run, which does
  // nothing.
  cw.state = QUJ_CWLOAD_START;
  cw.counter = 0;
}

void qujCwLoadTaskFrame() {
  const uint32_t pressed = qujPadState.pressed[0];
  switch (cw.state) {
    case QUJ_CWLOAD_START: cw.state = QUJ_CWLOAD_LOAD_GAME; break;
    case QUJ_CWLOAD_LOAD_GAME:
      qujLoadGame();
      cw.state = QUJ_CWLOAD_LOAD_GAME_WAIT;
      break;
    case QUJ_CWLOAD_LOAD_GAME_WAIT:
      if (qujIsGameLoading()) break;
      // The crossword is loaded only after the saved game has succeeded; otherwise the player
      // chooses between the title and another try.
      cw.state = qujSaveGetResult() == GXO_UTIL_STAT_SUCCESS ? QUJ_CWLOAD_LOADED : QUJ_CWLOAD_ASK_TITLE;
      break;
    case QUJ_CWLOAD_LOADED:
      cw.counter = 0;
      cw.state = QUJ_CWLOAD_CROSS_DELAY;
      break;
    case QUJ_CWLOAD_ASK_TITLE: AskYesNo(kAskTitle, QUJ_CWLOAD_ASK_TITLE_ANSWER); break;
    case QUJ_CWLOAD_ASK_TITLE_ANSWER:
      if (!(pressed & QUJ_PAD_CIRCLE)) break;
      // The choice is read before the dialog is closed. 0 accepts the question and goes to the
      // title; any other value requests the saved game again.
      cw.state = kmhobiGetDialog2Select() == 0 ? QUJ_CWLOAD_TO_TITLE : QUJ_CWLOAD_LOAD_GAME;
      kmhobiCloseDialog2();
      break;
    case QUJ_CWLOAD_CROSS_DELAY:
      // The counter starts at 0, so the load is requested after the 30th frame spent here.
      if (++cw.counter >= 30) cw.state = QUJ_CWLOAD_CROSS_LOAD;
      break;
    case QUJ_CWLOAD_CROSS_LOAD:
      qujLoadCrossData();
      cw.state = QUJ_CWLOAD_CROSS_LOAD_WAIT;
      break;
    case QUJ_CWLOAD_CROSS_LOAD_WAIT:
      // a missing crossword on the first attempt goes on silently
      if (!qujIsCrossLoading()) cw.state = AfterCrossLoad(QUJ_CWLOAD_ENTER_FIELD);
      break;
    case QUJ_CWLOAD_ASK_CARD_REMOVED: AskYesNo(kCardRemoved, QUJ_CWLOAD_ANSWER); break;
    case QUJ_CWLOAD_ASK_BROKEN: AskYesNo(kBroken, QUJ_CWLOAD_ANSWER); break;
    case QUJ_CWLOAD_ASK_ACCESS_ERROR: AskYesNo(kAccessError, QUJ_CWLOAD_ANSWER); break;
    case QUJ_CWLOAD_ASK_NO_DATA: AskYesNo(kNoData, QUJ_CWLOAD_ANSWER); break;
    case QUJ_CWLOAD_ANSWER:
      if (!(pressed & QUJ_PAD_CIRCLE)) break;
      // All four crossword dialogs end here. 0 enters the field without the crossword, and any
      // other value leads to the notice and a new attempt.
      if (kmhobiGetDialog2Select() == 0) {
        cw.state = QUJ_CWLOAD_ENTER_FIELD;
      } else {
        cw.state = QUJ_CWLOAD_NOTICE_DELAY;
        cw.counter = 0;
      }
      kmhobiCloseDialog2();
      break;
    case QUJ_CWLOAD_NOTICE_DELAY:
      // The count stops at 16 while the old dialog may still be closing. The notice needs both
      // conditions, so it opens on the 16th frame at the earliest.
      if (cw.counter < 16) cw.counter++;
      if (cw.counter >= 16 && hobiGetDialogStat() == HOBI_DIALOG_NONE) {
        kmhobiOpenDialog1Hold(kRetry);
        cw.state = QUJ_CWLOAD_NOTICE;
      }
      break;
    case QUJ_CWLOAD_NOTICE:
      if (!(pressed & QUJ_PAD_CROSS)) break;
      kmhobiCloseDialog1();
      cw.state = QUJ_CWLOAD_CROSS_RELOAD;
      break;
    case QUJ_CWLOAD_CROSS_RELOAD:
      qujLoadCrossData();
      cw.state = QUJ_CWLOAD_CROSS_RELOAD_WAIT;
      break;
    case QUJ_CWLOAD_CROSS_RELOAD_WAIT:
      // After a retry a missing file is reported instead of passed over. Each failure returns to
      // the dialogs, so the player can retry without limit.
      if (!qujIsCrossLoading()) cw.state = AfterCrossLoad(QUJ_CWLOAD_ASK_NO_DATA);
      break;
    case QUJ_CWLOAD_ENTER_FIELD:
      // Reached with or without a crossword, but always with the saved game loaded. The loaded
      // game is applied before the change to the field is requested.
      kmwemEnterLoadGame();
      kmwemExitLoadGame();
      kmtezRestorePlayerInfo();
      qujChangeModeStopMusic(KM_MODE_FIELD);
      cw.state = QUJ_CWLOAD_DONE;
      break;
    case QUJ_CWLOAD_TO_TITLE:
      qujChangeModeStopMusic(KM_MODE_TITLE);
      // The final state has no case of its own, so the mode change is requested once and not again
      // on later frames.
      cw.state = QUJ_CWLOAD_DONE;
      break;
    default: break;
  }
}

void qujCwLoadTaskExit() {}
