// The co-op state machine: the side effects of each state and the per-frame step.
#include "game/coop/bixLanState.h"

#include <cstdio>
#include <cstring>

#include "game/coop/bixLanAvatar.h"
#include "game/coop/bixLanIsland.h"
#include "game/coop/bixLanLink.h"
#include "game/coop/bixLanRock.h"
#include "game/coop/hobiLanCntDwn.h"
#include "game/coop/hobiLanNameLabel.h"
#include "game/coop/qujLanAvatar.h"
#include "game/events/bixEffect.h"
#include "game/events/bixGuardAngel.h"
#include "game/events/bixUtil.h"
#include "game/field/qujField.h"
#include "game/field/qujObject.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiChoiceWin.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoDialog.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoSystem.h"
#include "gxo/GxoTask.h"
#include "gxo/kmMain.h"
#include "platform/PlatformDialog.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformSavedata.h"

namespace {

// Leads the player from the question on the home island through the plaza, the network set-up, the
// room and the play, and back again. The current state sits in the shared bixLanModule.
// bixLanSetState changes it, and at once applies that state's status bits and entry effect;
// bixLanUtilityConnectCompleted runs the step of the current state, which decides when to move on.
// Field changes are handed over to the field entry, so the states that wait for it have an empty
// step. Failures pass through the error states, which close the link before the player returns to
// the plaza.
const kmCoopImport* gImport = nullptr;

constexpr uint32_t kEvent = KM_STATUS_EVENT;
constexpr uint32_t kLan = KM_STATUS_LAN;
constexpr uint32_t kBusy = KM_STATUS_LANBUSY;

constexpr int32_t kMotionStand = 1;
constexpr int32_t kMotionPortal = 26;
constexpr int32_t kSeWarp = 22;
constexpr int32_t kSeAppear = 195;
constexpr int32_t kEffectAppear = 27;
constexpr int32_t kMissLimit = 210;  // frames without a peer table before the link counts as broken

const char kErrNoNetwork[] = "ネットワーク接続できません";
const char kErrComm[] = "通信エラーが発生しました";
const char kErrJoin[] = "通信エラーが発生しました。\n部屋に参加できません。";
const char kErrStart[] = "通信エラーが発生しました。\n協力プレイを開始できません。";
const char kWaitStart[] = "%sさんが開始の合図をするまで<n>お待ちください";
const char kSearching[] = "部屋を探しています<n>×ボタンでキャンセルします";

bool Pressed(uint32_t bit) { return (qujPadState.pressed[0] & bit) != 0; }
bool Circle() { return Pressed(QUJ_PAD_CIRCLE); }
bool Cross() { return Pressed(QUJ_PAD_CROSS); }
bool DialogClosed() { return hobiGetDialogStat() == HOBI_DIALOG_NONE; }
bool Fading() { return (kmStatusFlags & KM_STATUS_FADE) != 0; }

void SetBits(uint32_t bits) { kmStatusFlags |= bits; }
void ClearBits(uint32_t bits) { kmStatusFlags &= ~bits; }

void CloseMainMenu() {
  // The menu is reached through an import that may not be set, or may lack this entry; then
  // nothing is closed.
  if (gImport && gImport->closeMainMenu) gImport->closeMainMenu();
}
void CloseIslandMap() {
  if (gImport && gImport->closeIslandMap) gImport->closeIslandMap();
}

// The held yes/no dialog, its cursor on no.
void AskNo(const char* text) {
  kmhobiOpenDialog2Hold(text);
  kmhobiSetDialog2Select(0);
}
// Answers 1 yes, 0 no, -1 no answer this frame (circle closes the dialog).
int32_t Answer() {
  if (!Circle()) return -1;
  const int32_t yes = kmhobiGetDialog2Select() == 0;
  kmhobiCloseDialog2();
  return yes;
}

void MessageWithName(const char* format, const char* name) {
  char text[256];
  std::snprintf(text, sizeof text, format, name);
  kmhobiSetMsgWinText(text);
}

const char* OwnerName(const bixLanModule* m, int32_t slot) {
  // One shared buffer: the name holds until the next call, so two owners' names cannot be used in
  // one message. The end is written here, so a card name that fills its whole field is still a
  // proper string.
  static char name[BIX_LAN_NAME_CHARS + 1];
  std::memcpy(name, m->peers[slot].card.name, BIX_LAN_NAME_CHARS);
  name[BIX_LAN_NAME_CHARS] = 0;
  return name;
}

void PlaceOnCell(int32_t x, int32_t z) {
  K5WVector p;
  kmbixGetCellGroundPos(&p, x, z);
  qujPlayerSetPosNow(&p);
}

bool OnCell(int32_t x, int32_t z) {
  int32_t cell[2] = {-1, -1};
  qujPlayerGetGridPos(cell);
  return cell[0] == x && cell[1] == z;
}

bool MotionEnded() { return !qujPlayerIsMotionPlaying(); }

void ChangeField(int32_t map, int32_t x, int32_t z) {
  qujChangeField(KM_MODE_FIELD, map, x, z, -1, -1, -1, -1, -1.0f, 0);
}

void ShowPlazaObject(int32_t show) {
  const int32_t o = bixLanGetModule()->plazaObject;
  if (o >= 0) qujObjectSetVisible(o, (uint8_t)show);
}

void CloseAllWindows() {
  kmhobiCloseDialog2();
  kmhobiCloseChoiceWin();
  kmhobiStopLANCntDwn();
  CloseMainMenu();
  CloseIslandMap();
}

// The start of play, once every member is ready (states 20 and 21).
void StartPlay(bixLanModule* m) {
  // The room's matching and its socket end here, so nobody can join once play begins.
  bixLanPdpDelete(0);
  bixLanMatchingTerm();
  kmhobiCloseMsgWin();
  bixLanChooseDempa();
  K5WVector p;
  kmbixGetCellGroundPos(&p, 12, 25);
  qujPlayerTurnToPoint(&p);
  PlaceOnCell(12, 24);
  kmhobiOpenLANStart(2);
  (void)m;
  bixLanSetState(BIX_LAN_ST_START_BANNER);
}

// The parent's scan of slots 1-4 in state 18.
void ParentScan(bixLanModule* m) {
  // Settled means that no guest is half-way in: a cancelled, requested or selected entry, or a
  // running fade, blocks the start question.
  bool someone = false, settled = true;
  if (!Fading()) {
    for (int32_t slot = 1; slot < BIX_LAN_PEERS; slot++) {
      PeerInfo& e = m->peers[slot];
      if (e.state != BIX_PEER_FREE) someone = true;
      if (e.state == BIX_PEER_CANCELLED) settled = false;
      if (e.state == BIX_PEER_REQUESTED) {
        // One request is answered per pass, and a selected guest holds up the slots behind it
        // until its entry moves on.
        bixLanSelectGuest(slot, &m->ownProfile);
        settled = false;
        break;
      }
      if (e.state == BIX_PEER_SELECTED) {
        settled = false;
        break;
      }
      // This raise is what the guest waits for: StepWaitAnswer goes on once it finds its own entry
      // in the room.
      if (e.state == BIX_PEER_ESTABLISHED) e.state = BIX_PEER_IN_ROOM;
    }
  } else {
    settled = false;
  }
  // The start is asked only on cell 12, 24, with at least one guest entry in use and none
  // unsettled.
  if (DialogClosed() && someone && settled && Circle() && OnCell(12, 24)) {
    AskNo("ここにいる人たちで<n>協力プレイを始めますか？");
    qujPlayerPlayMotion(kMotionStand, 1);
    bixLanSetState(BIX_LAN_ST_ASK_START);
    // The rocks are drawn when the question opens, before the answer. After a no, the next
    // question clears them and draws again for the members present by then.
    bixLanPlaceRocks();
  } else if (Cross() && DialogClosed()) {
    AskNo("作成した部屋を閉じますか？");
    qujPlayerPlayMotion(kMotionStand, 1);
    bixLanSetState(BIX_LAN_ST_ASK_CLOSE_ROOM);
  }
}

// The propagation dialogs back in the plaza, one a frame: 1 when one was shown.
int32_t ShowPropagation(bixLanModule* m) {
  char text[256];
  // Each notice is cleared as it is shown, so repeated calls work through tree, fruit and
  // butterfly in turn. The fruit uses a negative number for none.
  if (m->dempaTree) {
    std::snprintf(text, sizeof text, "%sの島から<n>新たな育つ木の種が飛んできた！", m->dempaName);
    m->dempaTree = 0;
  } else if (m->dempaFruit >= 0) {
    std::snprintf(text, sizeof text, "%sの島から<n>%sが伝わった！", m->dempaName, bixLanItemName(m->dempaFruit));
    m->dempaFruit = -1;
  } else if (m->dempaButterfly) {
    std::snprintf(text, sizeof text, "%sの島から<n>新種の蝶々が飛んできた！", m->dempaName);
    m->dempaButterfly = 0;
  } else {
    return 0;
  }
  kmhobiOpenDialog1(text);
  PlatformTrace("coop plaza message %s\n", text);
  return 1;
}

// The trace of an error text the message dialog shows, its line feeds written as "<n>".
void TraceError(const char* text) {
  char line[256];
  size_t n = 0;
  // Leaves room for a three-byte "<n>" and the closing zero, so a long text is cut rather than
  // overrunning the line.
  for (const char* c = text; *c && n + 4 < sizeof line; c++) {
    if (*c == '\n') {
      std::memcpy(line + n, "<n>", 3);
      n += 3;
    } else {
      line[n++] = *c;
    }
  }
  line[n] = 0;
  PlatformTrace("coop error %s\n", line);
}

// The error shown by the platform's message dialog, in step with the network configuration dialog.
void ShowError(bixLanModule* m) {
  m->errorPending = 1;
  const int32_t status = sceUtilityNetconfGetStatus();
  if (status == kSceUtilityStatusVisible) {
    m->errorText = nullptr;  // the configuration dialog shows its own error
    m->errorNumber = 0;
    return;
  }
  if (status == kSceUtilityStatusQuit) {
    // The shutdown takes more than this call, so later frames look at the status again.
    sceUtilityNetconfShutdownStart();
    return;
  }
  if (status == kSceUtilityStatusFinished) return;
  if (status == kSceUtilityStatusNone) {
    // The text is used only when there is no error number; a number takes precedence over it.
    if (m->errorNumber == 0 && m->errorText) {
      GxoSetMsgDialogText(m->errorText);
      GxoStartMsgDialog(kSceMsgDialogText, 0);
      TraceError(m->errorText);
    } else {
      GxoSetMsgDialogError(m->errorNumber);
      GxoStartMsgDialog(kSceMsgDialogError, 0);
    }
    m->errorText = nullptr;
    m->errorNumber = 0;
  }
  bixLanSetState(BIX_LAN_ST_AFTER_ERROR);
}

// The per-frame step of each state (a table of handlers by state, below).

void StepAskGo(bixLanModule*) {
  const int32_t a = Answer();
  if (a == 1) {
    bixLanOpenPortal();
    bixLanSetState(BIX_LAN_ST_PORTAL_GROW);
  } else if (a == 0) {
    bixLanSetState(BIX_LAN_ST_OFF);
  }
}

void StepPortalGrow(bixLanModule*) {
  // The growing takes several frames; the motion and the wipe start only when it reports its end.
  if (bixLanGrowPortal()) {
    qujPlayerPlayMotion(kMotionPortal, 0);
    kmbixStartWipe(1);
    bixLanSetState(BIX_LAN_ST_LEAVE_ISLAND);
  }
}

void StepLeaveIsland(bixLanModule*) {
  if (MotionEnded()) {
    // The field changes only after the portal motion has played out; from then on the field entry
    // moves the state on.
    ChangeField(BIX_LAN_MAP_PLAZA, 13, 10);
    GxoPlaySE(kSeWarp);
    bixLanSetState(BIX_LAN_ST_WAIT_FIELD);
  }
}

void StepPlazaArrived(bixLanModule* m) {
  m->errorPending = 0;
  // The order matters: a propagation notice is consumed by showing it, so it is tried only when no
  // fade or dialog is in the way. The plaza opens after the last one has been closed.
  if (Fading() || !DialogClosed() || ShowPropagation(m)) return;
  // Drops what the last play left in the rock tables before a new one can begin.
  bixLanClearRocks();
  ClearBits(kEvent);
  if (gImport && gImport->startScript) gImport->startScript(BIX_LAN_PLAZA_SCRIPT);
  SetBits(kEvent);
  kmhobiCloseMsgWin();
  bixLanSetState(BIX_LAN_ST_IN_PLAZA);
}

void StepInPlaza(bixLanModule*) {
  // The way to the room leads over cell 12, 24; elsewhere the button does nothing in this step.
  if (kmbixIsActionPressed(Circle() ? 1 : 0) && OnCell(12, 24)) {
    K5WVector p;
    kmbixGetCellGroundPos(&p, 12, 24);
    qujPlayerMoveTo(&p);
    kmbixGetCellGroundPos(&p, 12, 25);
    qujPlayerTurnToPoint(&p);
    qujPlayerPlayMotion(kMotionPortal, 0);
    kmbixStartWipe(1);
    bixLanSetState(BIX_LAN_ST_PLAZA_DOOR);
  } else if (kmbixIsFree()) {
    ShowPlazaObject(1);
  }
}

void StepPlazaDoor(bixLanModule*) {
  if (MotionEnded()) {
    GxoPlaySE(kSeWarp);
    ChangeField(BIX_LAN_MAP_ARRIVAL, 13, 2);
    bixLanSetState(BIX_LAN_ST_WAIT_FIELD);
  }
}

void StepNetStart(bixLanModule* m) {
  bixLanClearPeerInfo();
  m->readyCount = 0;
  // Success goes on to the ad hoc connection; a failure shows the network error and the wipe is
  // not started.
  if (net_init() == 0) {
    kmbixStartWipe(1);
    bixLanSetState(BIX_LAN_ST_ADHOC_CONNECT);
  } else {
    bixLanSetError(kErrNoNetwork);
  }
}

void StepAdhocConnect(bixLanModule* m) {
  m->denyPending = 0;
  sceNetGetLocalEtherAddr(m->ownMac);
  if (bixLanUtilityAdhocConnect() >= 0)
    bixLanSetState(BIX_LAN_ST_NETCONF_RUNNING);
  else
    bixLanSetError(kErrNoNetwork);
}

void StepNetconfRunning(bixLanModule* m) {
  const int32_t r = bixLanUtilityAdhocConnectStat();
  GxoPrintf("bixLanUtilityConnectCompleted(). ret = 0x%x\n", (unsigned)r);
  // 1 is connected and a negative value has failed; any other answer keeps the state for the next
  // frame. The role chosen at the start decides between opening a room and searching for one.
  if (r == 1) {
    bixLanSetState(m->child ? BIX_LAN_ST_SEARCH_BEGINS : BIX_LAN_ST_ROOM_OPENED);
    kmbixStartWipe(0);
  } else if (r < 0) {
    bixLanSetError(kErrNoNetwork);
  }
}

void StepChooseRoom(bixLanModule* m) {
  bixLanSyncPeerTable();
  if (kmhobiIsChoiceWinOpen() && Circle()) {
    const int32_t i = kmhobiGetChoiceCursor();
    if (i >= 0 && i < BIX_LAN_ROOMS && m->rooms[i].used) {
      bixLanSelectRoom(i);
      kmhobiCloseChoiceWin();
    }
  } else if (!Cross()) {
    // The room list ages only in frames without a cross press, and not in a frame where circle was
    // pressed on the open list.
    bixLanAgeRooms();
  }
  // The state is read again because choosing a room above may already have changed it; the
  // question must not replace that.
  if (m->state == BIX_LAN_ST_CHOOSE_ROOM && Cross() && DialogClosed()) {
    kmhobiCloseChoiceWin();
    AskNo("部屋選択を中断しますか？");
    qujPlayerPlayMotion(kMotionStand, 1);
    bixLanSetState(BIX_LAN_ST_ASK_STOP_CHOOSING);
  }
}

void StepAskStopChoosing(bixLanModule*) {
  bixLanSyncPeerTable();
  const int32_t a = Answer();
  // No answer is -1 and keeps the question open, hence the test for 0 or more.
  if (a >= 0) bixLanSetState(a ? BIX_LAN_ST_QUIT_ROOM : BIX_LAN_ST_CHOOSE_ROOM);
}

// States 13 and 14: the room is opened (parent) or the search begins (child).
void StepRoomOpening(bixLanModule* m) {
  if (Fading()) return;
  kmhobiOpenMsgWin(m->state == BIX_LAN_ST_ROOM_OPENED ? "ゲストの参加を待っています<n>×ボタンでキャンセルします"
                                                      : kSearching);
  bixLanSetState(BIX_LAN_ST_MATCHING_START);
}

void StepAskStart(bixLanModule* m) {
  bixLanSyncPeerTable();
  const int32_t a = Answer();
  if (a == 1) {
    // The parent's confirmation: entry 0 in the room and joined 2. bixLanIsAllReady needs both,
    // and EnterWaitGuests takes them back if the start falls through.
    m->peers[0].state = BIX_PEER_IN_ROOM;
    m->joined[0] = 2;
    bixLanSetState(BIX_LAN_ST_START_AWAITED);
  } else if (a == 0) {
    bixLanSetState(BIX_LAN_ST_WAIT_GUESTS);
  }
  bixLanCancelDenied();
}

void StepMatchingStart(bixLanModule* m) {
  // The matching has to run before the socket is made; when it fails, no socket is created.
  if (bixLanMatchingInit() < 0) {
    bixLanSetError(kErrComm);
  } else {
    bixLanPdpCreate(0);
    bixLanSetState(m->child ? BIX_LAN_ST_CHOOSE_ROOM : BIX_LAN_ST_WAIT_GUESTS);
  }
}

void StepAskCloseRoom(bixLanModule*) {
  bixLanSyncPeerTable();
  const int32_t a = Answer();
  if (a >= 0) bixLanSetState(a ? BIX_LAN_ST_QUIT_ROOM : BIX_LAN_ST_WAIT_GUESTS);
  bixLanCancelDenied();
}

void StepWaitGuests(bixLanModule* m) {
  bixLanSyncPeerTable();
  bixLanSyncAvatars(1);
  ParentScan(m);
  bixLanCancelDenied();
}

void StepWaitAnswer(bixLanModule* m) {
  bixLanSyncPeerTable();
  bixLanSyncAvatars(1);
  m->ownSlot = bixLanGetOwnSlot();
  // The own slot must be a guest's (above 0), and the parent must have moved its entry into the
  // room.
  if (m->ownSlot > 0 && m->peers[0].state > BIX_PEER_REQUESTED && m->peers[m->ownSlot].state == BIX_PEER_IN_ROOM) {
    bixLanSetState(BIX_LAN_ST_START_AWAITED);
    return;
  }
  m->waitCount++;
  // Shown at counts 120, 240 and 360; the next frame, 361, gives up with the join error.
  if (m->waitCount % 120 == 0)
    MessageWithName("%sさんの部屋への参加を確認中です<n>しばらくお待ちください", OwnerName(m, 0));
  if (m->waitCount > 360) {
    kmhobiCloseMsgWin();
    bixLanSetError(kErrJoin);
  }
}

void StepStartAwaited(bixLanModule* m) {
  bixLanSyncPeerTable();
  bixLanSyncAvatars(1);
  m->ownSlot = bixLanGetOwnSlot();
  if (m->missCount > kMissLimit) {
    bixLanSetError(kErrStart);
  } else if (bixLanIsAllReady()) {
    // bixLanIsAllReady counts the calls in a row that find everybody ready, so it has to be asked
    // once every frame.
    StartPlay(m);
  } else if (Circle()) {
    if (m->child && OnCell(12, 24)) MessageWithName(kWaitStart, OwnerName(m, 0));
  } else if (Cross()) {
    if (m->child && DialogClosed()) {
      AskNo("接続を中断して<n>この部屋から出ますか？");
      qujPlayerPlayMotion(kMotionStand, 1);
      bixLanSetState(BIX_LAN_ST_ASK_LEAVE_ROOM);
    }
  } else if (!m->child && ++m->waitCount == 61) {
    if (bixLanDropUnready())
      m->waitCount = 0;
    else
      bixLanSetError(kErrStart);
  }
}

void StepAskLeaveRoom(bixLanModule* m) {
  bixLanSyncPeerTable();
  if (m->missCount > kMissLimit) {
    // The start wins over an open question: the dialog is closed unanswered and play begins.
    bixLanSetError(kErrStart);
  } else if (bixLanIsAllReady()) {
    kmhobiCloseDialog2();
    StartPlay(m);
  } else {
    const int32_t a = Answer();
    if (a >= 0) bixLanSetState(a ? BIX_LAN_ST_QUIT_ROOM : BIX_LAN_ST_START_AWAITED);
  }
}

void StepStartBanner(bixLanModule* m) {
  if (kmhobiIsLANStartOpen()) return;
  kmbixStartWipe(1);
  qujPlayerPlayMotion(kMotionPortal, 0);
  const wemGameTime* t = kmwemGetGameTime();
  // Seconds since midnight of the game clock, for example 10:30:15 gives 37815.
  m->startTime = t->hour * 3600 + t->minute * 60 + t->second;
  // The countdown starts before the passage to the island, so it has to be stopped on the ways out
  // as well, as the entry effects and StepPortalHome do.
  kmhobiStartLANCntDwn(bixLanCalcTimeLimit());
  bixLanSetState(BIX_LAN_ST_TO_ISLAND);
}

void StepToIsland(bixLanModule* m) {
  if (!MotionEnded()) return;
  static const int32_t kX[BIX_LAN_PEERS] = {12, 13, 14, 12, 14};
  static const int32_t kZ[BIX_LAN_PEERS] = {1, 1, 1, 2, 2};
  // Each slot has its own arrival cell, so members do not land on one another; a slot out of range
  // takes the first cell.
  const int32_t slot = m->ownSlot >= 0 && m->ownSlot < BIX_LAN_PEERS ? m->ownSlot : 0;
  GxoPlaySE(kSeWarp);
  ChangeField(BIX_LAN_MAP_ARRIVAL, kX[slot], kZ[slot]);
  bixLanSetState(BIX_LAN_ST_ARRIVING);
}

void StepPlay(bixLanModule* m) {
  bixLanExchangePlayers();
  bixLanIslandProc();
  // The island step may already have changed the state, and the checks below must not overwrite
  // that.
  if (m->state != BIX_LAN_ST_PLAY) return;
  if (m->errorPending)
    bixLanSetState(BIX_LAN_ST_AFTER_ERROR);
  else if (bixLanIsTooFew())
    bixLanSetState(BIX_LAN_ST_TOO_FEW);
}

void StepLeavingPlay(bixLanModule*) {
  // Waits until the player has closed the message about the broken link or the missing partners.
  if (!DialogClosed()) return;
  if (kmStatusFlags & kLan) {
    // Closed from the top down: matching, then the sockets, then the connection that carries them.
    bixLanMatchingTerm();
    bixLanPdpDelete(0);
    bixLanPdpDelete(1);
    bixLanAdhocDisconnect();
    bixLanSetState(BIX_LAN_ST_PLAY_DISCONNECTING);
  } else {
    bixLanSetState(BIX_LAN_ST_PORTAL_HOME);
  }
}

void StepPlayDisconnecting(bixLanModule*) {
  // Goes on at once when the link bit is already off, else when the disconnection reports 0 or
  // more.
  if (!(kmStatusFlags & kLan) || bixLanIsAdhocDisconnected() >= 0) bixLanSetState(BIX_LAN_ST_PORTAL_HOME);
}

void StepAfterError(bixLanModule*) {
  if (GxoGetUtilType() != GXO_UTIL_NONE) return;
  // In the plaza map the room is quit directly; from an island map the player first gets a message
  // and walks home through the portal.
  if (kmwemGetPlayerMapID() == BIX_LAN_MAP_PLAZA) {
    bixLanSetState(BIX_LAN_ST_QUIT_ROOM);
  } else {
    if (DialogClosed()) kmhobiOpenDialog1("通信エラーが発生しました<n>集いの広場に戻ります");
    bixLanSetState(BIX_LAN_ST_LEAVING_PLAY);
  }
}

void StepTooFew(bixLanModule*) {
  if (GxoGetUtilType() != GXO_UTIL_NONE) return;
  if (DialogClosed()) kmhobiOpenDialog1("協力プレイを続行できません<n>集いの広場に戻ります");
  bixLanSetState(BIX_LAN_ST_LEAVING_PLAY);
}

void StepQuitRoom(bixLanModule*) {
  // The entry effect has already sent the cancellations, which need the matching that ends here.
  bixLanMatchingTerm();
  bixLanPdpDelete(0);
  bixLanPdpDelete(1);
  bixLanAdhocDisconnect();
  bixLanSetState(BIX_LAN_ST_QUIT_DISCONNECTING);
}

void StepQuitDisconnecting(bixLanModule*) {
  if (bixLanIsAdhocDisconnected() < 0) return;
  // The network is shut down only after the disconnection has ended, not in the step that asked
  // for it.
  bixLanNetTerm();
  bixLanSetState(BIX_LAN_ST_BACK_TO_PLAZA);
}

void StepBackToPlaza(bixLanModule*) {
  if (!Fading()) bixLanSetState(BIX_LAN_ST_PLAZA_ARRIVED);
}

void StepPortalHome(bixLanModule*) {
  SetBits(kEvent);
  if (!bixLanGrowPortal()) return;
  // This way is also taken without any link, when the leave question was answered with yes
  // offline.
  bixLanNetTerm();
  qujPlayerPlayMotion(kMotionPortal, 0);
  kmhobiStopLANCntDwn();
  kmbixStartWipe(1);
  bixLanSetState(BIX_LAN_ST_LEAVE_BY_PORTAL);
}

void StepLeaveByPortal(bixLanModule* m) {
  if (!MotionEnded()) return;
  GxoPlaySE(kSeWarp);
  // Offline in the plaza the way leads home, to the map and position kept by kmbixLanAskGoIsland.
  // From any other map, or with the link still up, it leads to the plaza.
  if (!(kmStatusFlags & kLan) && kmwemGetPlayerMapID() == BIX_LAN_MAP_PLAZA) {
    qujChangeField(GxoGetMode(), m->returnMap, -1, -1, -1, -1, -1, -1, 0.0f, 0);
    qujPlayerSetStartWorldPos(m->returnPos[0], m->returnPos[2]);
  } else {
    ChangeField(BIX_LAN_MAP_PLAZA, 13, 10);
  }
  bixLanSetState(BIX_LAN_ST_WAIT_FIELD);
  SetBits(kEvent);
}

void StepRoomLost(bixLanModule*) {
  if (!DialogClosed()) return;
  kmhobiOpenMsgWin(kSearching);
  bixLanSetState(BIX_LAN_ST_CHOOSE_ROOM);
}

// States 0, 1 and 24 have no step of their own: 0 has only the leave question, 1 and 24 wait for the
// field entry.
void StepNothing(bixLanModule*) {}

using StateStep = void (*)(bixLanModule* m);
// The place in the table is the state number, so a new state needs a line here and in kEffects at
// the same position. Step calls the entry without a null test, so a state with nothing to do still
// needs StepNothing.
constexpr StateStep kSteps[BIX_LAN_ST_ROOM_LOST + 1] = {
    StepNothing,            // 0 off
    StepNothing,            // 1 waiting for a field change
    StepAskGo,              // 2
    StepPortalGrow,         // 3
    StepLeaveIsland,        // 4
    StepPlazaArrived,       // 5
    StepInPlaza,            // 6
    StepPlazaDoor,          // 7
    StepNetStart,           // 8
    StepAdhocConnect,       // 9
    StepNetconfRunning,     // 10
    StepChooseRoom,         // 11
    StepAskStopChoosing,    // 12
    StepRoomOpening,        // 13
    StepRoomOpening,        // 14
    StepAskStart,           // 15
    StepMatchingStart,      // 16
    StepAskCloseRoom,       // 17
    StepWaitGuests,         // 18
    StepWaitAnswer,         // 19
    StepStartAwaited,       // 20
    StepAskLeaveRoom,       // 21
    StepStartBanner,        // 22
    StepToIsland,           // 23
    StepNothing,            // 24 arriving: the field entry starts play
    StepPlay,               // 25
    StepLeavingPlay,        // 26
    StepPlayDisconnecting,  // 27
    ShowError,              // 28
    StepAfterError,         // 29
    StepTooFew,             // 30
    StepQuitRoom,           // 31
    StepQuitDisconnecting,  // 32
    StepBackToPlaza,        // 33
    StepPortalHome,         // 34
    StepLeaveByPortal,      // 35
    StepRoomLost,           // 36
};

void Step(bixLanModule* m) {
  // A state outside the table is left alone and does nothing.
  if (m->state >= 0 && m->state <= BIX_LAN_ST_ROOM_LOST) kSteps[m->state](m);
}

// The side effects of entering each state (a table by state, below): the co-op status bits set and
// cleared, then what else the state does.

void EnterPlazaArrived(bixLanModule* m) {
  // The plaza is reached from play, from errors and from a quit room, so whatever window may still
  // be open is closed here.
  kmhobiCloseDialog2();
  kmhobiCloseMsgWin();
  kmhobiCloseChoiceWin();
  kmhobiStopLANCntDwn();
  CloseMainMenu();
  CloseIslandMap();
  bixLanLeaveAll(0);
  ShowPlazaObject(0);
  // The same cell as in the field changes to the plaza, for the ways back that do not change the
  // map.
  PlaceOnCell(13, 10);
  kmbixStartWipe(0);
  m->waitCount = 0;
}

void EnterNetStart(bixLanModule*) {
  ShowPlazaObject(0);
  PlaceOnCell(13, 11);
}

void EnterAdhocConnect(bixLanModule*) {
  bixLanClearPeerInfo();
  bixLanClearRooms();
  ShowPlazaObject(0);
  PlaceOnCell(13, 11);
  kmbixReturnGuardAngel();
}

void EnterChooseRoom(bixLanModule*) {
  kmhobiCloseDialog2();
  bixLanResetRoomMenu();
}

// States 13 and 14: the player appears on the start cell of the own slot.
void EnterRoomOpening(bixLanModule* m) {
  // bixLanSetState stores the state before calling the effect, so the shared effect can tell the
  // two roles apart by it.
  const bool parent = m->state == BIX_LAN_ST_ROOM_OPENED;
  K5WVector p;
  kmbixGetCellGroundPos(&p, parent ? 13 : 19, parent ? 18 : 14);
  qujPlayerSetPosNow(&p);
  bixPlayEffect(kEffectAppear, &p);
  GxoPlaySE(kSeAppear);
}

// Waiting for guests again after the start was confirmed (a guest stopped answering in state 20),
// the parent takes the confirmation back: the guests start only from a table of the next one.
void EnterWaitGuests(bixLanModule* m) {
  kmhobiCloseDialog2();
  if (!m->child && m->peers[0].state == BIX_PEER_IN_ROOM) {
    m->peers[0].state = BIX_PEER_ESTABLISHED;
    m->joined[0] = 1;
  }
}

void EnterWaitAnswer(bixLanModule* m) { m->waitCount = 0; }

void EnterStartAwaited(bixLanModule* m) {
  kmhobiCloseDialog2();
  // Misses from before this state do not count towards the limit. Coming back from the leave
  // question starts both counts again.
  m->missCount = 0;
  m->waitCount = 0;
  if (m->child) {
    char text[256];
    std::snprintf(text, sizeof text, kWaitStart, OwnerName(m, 0));
    kmhobiSetMsgWinText(text);
  } else {
    kmhobiSetMsgWinText("協力プレイを開始します");
  }
}

void EnterErrorShown(bixLanModule* m) {
  kmhobiCloseDialog2();
  ShowPlazaObject(0);
  CloseMainMenu();
  CloseIslandMap();
  bixLanHideAllHeldItems();
  // Kept set until StepPlazaArrived clears it; StepPlay leaves for the error state when it finds
  // it.
  m->errorPending = 1;
}

// States 29 and 30.
void EnterAfterError(bixLanModule* m) {
  CloseAllWindows();
  ShowPlazaObject(0);
  m->errorPending = 1;
}

void EnterQuitRoom(bixLanModule* m) {
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++)
    if (m->peers[slot].state > BIX_PEER_CANCELLED && m->matchingId > 0)
      sceNetAdhocMatchingCancelTarget(m->matchingId, m->peers[slot].mac);
  kmbixStartWipe(1);
}

void EnterQuitDisconnecting(bixLanModule*) {
  kmhobiCloseDialog2();
  kmhobiCloseMsgWin();
  kmhobiCloseChoiceWin();
  kmhobiStopLANCntDwn();
  CloseMainMenu();
  CloseIslandMap();
  bixLanLeaveAll(1);
}

void EnterPortalHome(bixLanModule*) {
  bixLanHideAllHeldItems();
  bixLanOpenPortal();
}

void EnterPortalGrow(bixLanModule*) { kmbixReturnGuardAngel(); }

// The bits of set are added first and those of clear removed after, so a bit named in both would
// end up off.
struct StateEffect {
  uint32_t set, clear;
  void (*effect)(bixLanModule* m);
};
constexpr uint32_t kAll = kEvent | kLan | kBusy;
// In this table the link bit is set by states 9 and 10 and cleared by 0 and 5; the states between
// leave it as it is. Unlike kSteps, an empty effect may be null.
constexpr StateEffect kEffects[BIX_LAN_ST_ROOM_LOST + 1] = {
    {0, kAll, nullptr},                           // 0
    {kEvent | kBusy, 0, nullptr},                 // 1
    {0, 0, nullptr},                              // 2
    {0, 0, EnterPortalGrow},                      // 3
    {kEvent, 0, nullptr},                         // 4
    {0, kAll, EnterPlazaArrived},                 // 5
    {0, 0, nullptr},                              // 6
    {kEvent, 0, nullptr},                         // 7
    {kEvent | kBusy, 0, EnterNetStart},           // 8
    {kAll, 0, EnterAdhocConnect},                 // 9
    {kAll, 0, nullptr},                           // 10
    {kEvent, 0, EnterChooseRoom},                 // 11
    {kEvent, 0, nullptr},                         // 12
    {0, 0, EnterRoomOpening},                     // 13
    {0, 0, EnterRoomOpening},                     // 14
    {kEvent, 0, nullptr},                         // 15
    {kEvent, 0, nullptr},                         // 16
    {kEvent, 0, nullptr},                         // 17
    {0, kEvent, EnterWaitGuests},                 // 18
    {0, 0, EnterWaitAnswer},                      // 19
    {kBusy, kEvent, EnterStartAwaited},           // 20
    {kEvent, 0, nullptr},                         // 21
    {kEvent | kBusy, 0, nullptr},                 // 22
    {kEvent | kBusy, 0, nullptr},                 // 23
    {0, 0, nullptr},                              // 24
    {0, kEvent | kBusy, nullptr},                 // 25
    {0, 0, nullptr},                              // 26
    {0, 0, nullptr},                              // 27
    {kEvent | kBusy, 0, EnterErrorShown},         // 28
    {kEvent, 0, EnterAfterError},                 // 29
    {kEvent, 0, EnterAfterError},                 // 30
    {kEvent | kBusy, 0, EnterQuitRoom},           // 31
    {kEvent | kBusy, 0, EnterQuitDisconnecting},  // 32
    {0, 0, nullptr},                              // 33
    {kEvent | kBusy, 0, EnterPortalHome},         // 34
    {kEvent | kBusy, 0, nullptr},                 // 35
    {kEvent | kBusy, 0, nullptr},                 // 36
};

}  // namespace

// The pointer itself is kept, so the table behind it must live as long as co-op play may use it.
void kmbixSetCoopImport(const kmCoopImport* import) { gImport = import; }

void bixLanCloseMenus() {
  CloseMainMenu();
  CloseIslandMap();
}

void bixLanSetState(int32_t state) {
  bixLanModule* m = bixLanGetModule();
  if (m->state != state) PlatformTrace("coop state %d\n", static_cast<int>(state));
  // The state, then the bits, then the effect, all before the caller continues: lines after a call
  // already work on the new state. Setting the current state again repeats its bits and its
  // effect.
  m->state = state;
  if (state < 0 || state > BIX_LAN_ST_ROOM_LOST) return;
  const StateEffect& e = kEffects[state];
  kmStatusFlags = (kmStatusFlags | e.set) & ~e.clear;
  if (e.effect) e.effect(m);
}

int32_t bixLanGetState() { return bixLanGetModule()->state; }

int32_t bixLanIsState(int32_t state) { return bixLanGetModule()->state == state ? 1 : 0; }

void bixLanUtilityConnectCompleted() {
  bixLanModule* m = bixLanGetModule();
  // Events come first, so the step below already sees the peers as the matching last reported
  // them.
  bixLanDrainMatchingEvents();
  qujLanAvatarSyncParts();
  const int32_t s = m->state;
  // The leave question belongs to states 0, 6 and 25. While it is open it takes the whole frame:
  // neither the step nor the two checks below run.
  if ((s == 0 || s == 6 || s == 25) && bixLanCheckLeaveDialog()) return;
  Step(m);
  bixLanUpdateLeaving();
  bixLanCheckAdhocConnectedError();
}

void kmbixLanStartParent() {
  // The role is set before the state, since the later steps choose between room owner and guest by
  // it.
  bixLanGetModule()->child = 0;
  bixLanSetState(BIX_LAN_ST_NET_START);
}

void kmbixLanStartChild() {
  bixLanGetModule()->child = 1;
  bixLanSetState(BIX_LAN_ST_NET_START);
}

void kmbixLanReset() { bixLanSetState(BIX_LAN_ST_OFF); }

void kmbixLanAskGoIsland() {
  bixLanModule* m = bixLanGetModule();
  // Asked only when co-op is off, so the place to return to is not overwritten in the middle of a
  // trip.
  if (m->state != BIX_LAN_ST_OFF) return;
  kmhobiOpenDialog2Hold("縁縁島に行きますか？");
  SetBits(kEvent);
  bixLanSetState(BIX_LAN_ST_ASK_GO);
  m->returnMap = kmwemGetPlayerMapID();
  K5WVector p;
  qujPlayerGetPos(&p);
  // StepLeaveByPortal puts the player back with x and z from here.
  m->returnPos[0] = p.x;
  m->returnPos[1] = p.y;
  m->returnPos[2] = p.z;
  m->returnPos[3] = p.w;
}

void kmbixLanAskLeave() {
  bixLanModule* m = bixLanGetModule();
  SetBits(kEvent);
  qujPlayerPlayMotion(kMotionStand, 1);
  const char* text;
  // Three ways back: with a link the play is broken off, in the plaza the home island is meant,
  // and elsewhere the plaza. The state stays as it is; leaveQuestion alone marks the open
  // question.
  if (kmStatusFlags & kLan)
    text = "協力プレイを中断して<n>集いの広場に戻りますか？";
  else if (kmwemGetPlayerMapID() == BIX_LAN_MAP_PLAZA)
    text = "吉吉島に戻りますか？";
  else
    text = "集いの広場に戻りますか？";
  AskNo(text);
  m->leaveQuestion = 1;
}

int32_t bixLanCheckLeaveDialog() {
  bixLanModule* m = bixLanGetModule();
  if (!m->leaveQuestion || DialogClosed()) return 0;
  SetBits(kEvent);
  if (!Circle()) return 1;
  const bool yes = kmhobiGetDialog2Select() == 0;
  // Offline the portal home opens at once. With a link the own action is set to leaving instead,
  // and the play goes on from there. Both keep the event bit; only a no gives the player back
  // control.
  if (yes && !(kmStatusFlags & kLan))
    bixLanSetState(BIX_LAN_ST_PORTAL_HOME);
  else if (yes)
    bixLanSetAction(BIX_LAN_ACT_LEAVING);
  else
    ClearBits(kEvent);
  m->leaveQuestion = 0;
  kmhobiCloseDialog2();
  return 1;
}

int32_t bixLanCalcTimeLimit() {
  const bixLanModule* m = bixLanGetModule();
  float sum = 0.0f;
  int32_t count = 0;
  for (const PeerInfo& e : m->peers) {
    if (e.state != BIX_PEER_ESTABLISHED && e.state != BIX_PEER_IN_ROOM) continue;
    // Only positive affinities of established or in-room entries count, so an unset 0 does not
    // pull the mean down. With 50, 100 and 0 the sum is 150 over 2, and 5 + 15 * 150 / 200 = 16.25
    // gives 16.
    for (float a : e.affinity)
      if (a > 0.0f) {
        sum += a;
        count++;
      }
  }
  if (count == 0) return 5;  // no positive affinity: a mean of 0
  // A peer's table may carry any finite affinity (the sum may even pass the float's range): the limit is
  // held at 99 before it is cut to a whole number, so only a value in the int range is converted.
  const float limit = 5.0f + 15.0f * sum / (100.0f * (float)count);
  return limit >= 99.0f ? 99 : (int32_t)limit;
}

int32_t bixLanIsAllReady() {
  bixLanModule* m = bixLanGetModule();
  int32_t members = 0, inRoom = 0, ready = 0;
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) {
    const int16_t s = m->peers[slot].state;
    if (s == BIX_PEER_ESTABLISHED || s == BIX_PEER_IN_ROOM) members++;
    if (s == BIX_PEER_IN_ROOM) inRoom++;
    if (m->joined[slot] == 2) ready++;
  }
  // At least two members, the own slot known and everybody in the room. The parent also needs
  // joined 2 from each of them; a guest goes by the table alone.
  const bool holds = members >= 2 && m->ownSlot >= 0 && inRoom == members && (m->child || ready == members);
  if (!holds) {
    m->readyCount = 0;
    return 0;
  }
  // Must hold for 11 calls in a row; one failing call starts the count again, so a short flicker
  // in the table does not start play.
  return ++m->readyCount > 10 ? 1 : 0;
}

// Answers 1 when at least one guest has confirmed, so that the parent can go on waiting with those
// left.
int32_t bixLanDropUnready() {
  bixLanModule* m = bixLanGetModule();
  int32_t any = 0;
  for (int32_t slot = 1; slot < BIX_LAN_PEERS; slot++) {
    if (m->joined[slot] == 2) {
      any = 1;
      continue;
    }
    // A free slot has nobody to drop.
    if (m->peers[slot].state == BIX_PEER_FREE) continue;
    // The parent is told who is dropped; with several at once, each message replaces the one
    // before.
    MessageWithName("通信エラーのため、%sさんは<n>協力プレイに参加できません", OwnerName(m, slot));
    bixLanRequestLeave(slot, 1);
  }
  return any;
}

int32_t bixLanIsTooFew() {
  const bixLanModule* m = bixLanGetModule();
  int32_t n = 0;
  for (const PeerInfo& e : m->peers)
    if (e.state == BIX_PEER_IN_ROOM) n++;
  // The own entry counts too, so play goes on as long as one partner is still in the room.
  return n < 2 ? 1 : 0;
}
