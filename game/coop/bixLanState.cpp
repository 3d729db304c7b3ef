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
  bool someone = false, settled = true;
  if (!Fading()) {
    for (int32_t slot = 1; slot < BIX_LAN_PEERS; slot++) {
      PeerInfo& e = m->peers[slot];
      if (e.state != BIX_PEER_FREE) someone = true;
      if (e.state == BIX_PEER_CANCELLED) settled = false;
      if (e.state == BIX_PEER_REQUESTED) {
        bixLanSelectGuest(slot, &m->ownProfile);
        settled = false;
        break;
      }
      if (e.state == BIX_PEER_SELECTED) {
        settled = false;
        break;
      }
      if (e.state == BIX_PEER_ESTABLISHED) e.state = BIX_PEER_IN_ROOM;
    }
  } else {
    settled = false;
  }
  if (DialogClosed() && someone && settled && Circle() && OnCell(12, 24)) {
    AskNo("ここにいる人たちで<n>協力プレイを始めますか？");
    qujPlayerPlayMotion(kMotionStand, 1);
    bixLanSetState(BIX_LAN_ST_ASK_START);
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
    sceUtilityNetconfShutdownStart();
    return;
  }
  if (status == kSceUtilityStatusFinished) return;
  if (status == kSceUtilityStatusNone) {
    if (m->errorNumber == 0 && m->errorText) {
      GxoSetMsgDialogText(m->errorText);
      GxoStartMsgDialog(kSceMsgDialogText, 0);
    } else {
      GxoSetMsgDialogError(m->errorNumber);
      GxoStartMsgDialog(kSceMsgDialogError, 0);
    }
    m->errorText = nullptr;
    m->errorNumber = 0;
  }
  bixLanSetState(BIX_LAN_ST_AFTER_ERROR);
}

void Step(bixLanModule* m) {
  switch (m->state) {
    case BIX_LAN_ST_OFF: break;
    case BIX_LAN_ST_ASK_GO: {
      const int32_t a = Answer();
      if (a == 1) {
        bixLanOpenPortal();
        bixLanSetState(BIX_LAN_ST_PORTAL_GROW);
      } else if (a == 0) {
        bixLanSetState(BIX_LAN_ST_OFF);
      }
      break;
    }
    case BIX_LAN_ST_PORTAL_GROW:
      if (bixLanGrowPortal()) {
        qujPlayerPlayMotion(kMotionPortal, 0);
        kmbixStartWipe(1);
        bixLanSetState(BIX_LAN_ST_LEAVE_ISLAND);
      }
      break;
    case BIX_LAN_ST_LEAVE_ISLAND:
      if (MotionEnded()) {
        ChangeField(BIX_LAN_MAP_PLAZA, 13, 10);
        GxoPlaySE(kSeWarp);
        bixLanSetState(BIX_LAN_ST_WAIT_FIELD);
      }
      break;
    case BIX_LAN_ST_PLAZA_ARRIVED:
      m->errorPending = 0;
      if (!Fading() && DialogClosed()) {
        if (ShowPropagation(m)) break;
        bixLanClearRocks();
        ClearBits(kEvent);
        if (gImport && gImport->startScript) gImport->startScript(BIX_LAN_PLAZA_SCRIPT);
        SetBits(kEvent);
        kmhobiCloseMsgWin();
        bixLanSetState(BIX_LAN_ST_IN_PLAZA);
      }
      break;
    case BIX_LAN_ST_IN_PLAZA:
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
      break;
    case BIX_LAN_ST_PLAZA_DOOR:
      if (MotionEnded()) {
        GxoPlaySE(kSeWarp);
        ChangeField(BIX_LAN_MAP_ARRIVAL, 13, 2);
        bixLanSetState(BIX_LAN_ST_WAIT_FIELD);
      }
      break;
    case BIX_LAN_ST_NET_START:
      bixLanClearPeerInfo();
      m->readyCount = 0;
      if (net_init() == 0) {
        kmbixStartWipe(1);
        bixLanSetState(BIX_LAN_ST_ADHOC_CONNECT);
      } else {
        bixLanSetError(kErrNoNetwork);
      }
      break;
    case BIX_LAN_ST_ADHOC_CONNECT:
      m->denyPending = 0;
      sceNetGetLocalEtherAddr(m->ownMac);
      if (bixLanUtilityAdhocConnect() >= 0)
        bixLanSetState(BIX_LAN_ST_NETCONF_RUNNING);
      else
        bixLanSetError(kErrNoNetwork);
      break;
    case BIX_LAN_ST_NETCONF_RUNNING: {
      const int32_t r = bixLanUtilityAdhocConnectStat();
      GxoPrintf("bixLanUtilityConnectCompleted(). ret = 0x%x\n", (unsigned)r);
      if (r == 1) {
        bixLanSetState(m->child ? 14 : 13);
        kmbixStartWipe(0);
      } else if (r < 0) {
        bixLanSetError(kErrNoNetwork);
      }
      break;
    }
    case BIX_LAN_ST_CHOOSE_ROOM:
      bixLanSyncPeerTable();
      if (kmhobiIsChoiceWinOpen() && Circle()) {
        const int32_t i = kmhobiGetChoiceCursor();
        if (i >= 0 && i < BIX_LAN_ROOMS && m->rooms[i].used) {
          bixLanSelectRoom(i);
          kmhobiCloseChoiceWin();
        }
      } else if (!Cross()) {
        bixLanAgeRooms();
      }
      if (m->state == BIX_LAN_ST_CHOOSE_ROOM && Cross() && DialogClosed()) {
        kmhobiCloseChoiceWin();
        AskNo("部屋選択を中断しますか？");
        qujPlayerPlayMotion(kMotionStand, 1);
        bixLanSetState(BIX_LAN_ST_ASK_STOP_CHOOSING);
      }
      break;
    case BIX_LAN_ST_ASK_STOP_CHOOSING: {
      bixLanSyncPeerTable();
      const int32_t a = Answer();
      if (a >= 0) bixLanSetState(a ? 31 : 11);
      break;
    }
    case BIX_LAN_ST_ROOM_OPENED:
    case BIX_LAN_ST_SEARCH_BEGINS:
      if (!Fading()) {
        kmhobiOpenMsgWin(m->state == BIX_LAN_ST_ROOM_OPENED ? "ゲストの参加を待っています<n>×ボタンでキャンセルします"
                                                            : kSearching);
        bixLanSetState(BIX_LAN_ST_MATCHING_START);
      }
      break;
    case BIX_LAN_ST_ASK_START: {
      bixLanSyncPeerTable();
      const int32_t a = Answer();
      if (a == 1) {
        m->peers[0].state = BIX_PEER_IN_ROOM;
        m->joined[0] = 2;
        bixLanSetState(BIX_LAN_ST_START_AWAITED);
      } else if (a == 0) {
        bixLanSetState(BIX_LAN_ST_WAIT_GUESTS);
      }
      bixLanCancelDenied();
      break;
    }
    case BIX_LAN_ST_MATCHING_START:
      if (bixLanMatchingInit() < 0) {
        bixLanSetError(kErrComm);
      } else {
        bixLanPdpCreate(0);
        bixLanSetState(m->child ? 11 : 18);
      }
      break;
    case BIX_LAN_ST_ASK_CLOSE_ROOM: {
      bixLanSyncPeerTable();
      const int32_t a = Answer();
      if (a >= 0) bixLanSetState(a ? 31 : 18);
      bixLanCancelDenied();
      break;
    }
    case BIX_LAN_ST_WAIT_GUESTS:
      bixLanSyncPeerTable();
      bixLanSyncAvatars(1);
      ParentScan(m);
      bixLanCancelDenied();
      break;
    case BIX_LAN_ST_WAIT_ANSWER:
      bixLanSyncPeerTable();
      bixLanSyncAvatars(1);
      m->ownSlot = bixLanGetOwnSlot();
      if (m->ownSlot > 0 && m->peers[0].state > BIX_PEER_REQUESTED && m->peers[m->ownSlot].state == BIX_PEER_IN_ROOM) {
        bixLanSetState(BIX_LAN_ST_START_AWAITED);
        break;
      }
      m->waitCount++;
      if (m->waitCount % 120 == 0)
        MessageWithName("%sさんの部屋への参加を確認中です<n>しばらくお待ちください", OwnerName(m, 0));
      if (m->waitCount > 360) {
        kmhobiCloseMsgWin();
        bixLanSetError(kErrJoin);
      }
      break;
    case BIX_LAN_ST_START_AWAITED:
      bixLanSyncPeerTable();
      bixLanSyncAvatars(1);
      m->ownSlot = bixLanGetOwnSlot();
      if (m->missCount > kMissLimit) {
        bixLanSetError(kErrStart);
      } else if (bixLanIsAllReady()) {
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
      break;
    case BIX_LAN_ST_ASK_LEAVE_ROOM: {
      bixLanSyncPeerTable();
      if (m->missCount > kMissLimit) {
        bixLanSetError(kErrStart);
      } else if (bixLanIsAllReady()) {
        kmhobiCloseDialog2();
        StartPlay(m);
      } else {
        const int32_t a = Answer();
        if (a >= 0) bixLanSetState(a ? 31 : 20);
      }
      break;
    }
    case BIX_LAN_ST_START_BANNER:
      if (!kmhobiIsLANStartOpen()) {
        kmbixStartWipe(1);
        qujPlayerPlayMotion(kMotionPortal, 0);
        const wemGameTime* t = kmwemGetGameTime();
        m->startTime = t->hour * 3600 + t->minute * 60 + t->second;
        kmhobiStartLANCntDwn(bixLanCalcTimeLimit());
        bixLanSetState(BIX_LAN_ST_TO_ISLAND);
      }
      break;
    case BIX_LAN_ST_TO_ISLAND:
      if (MotionEnded()) {
        static const int32_t kX[BIX_LAN_PEERS] = {12, 13, 14, 12, 14};
        static const int32_t kZ[BIX_LAN_PEERS] = {1, 1, 1, 2, 2};
        const int32_t slot = m->ownSlot >= 0 && m->ownSlot < BIX_LAN_PEERS ? m->ownSlot : 0;
        GxoPlaySE(kSeWarp);
        ChangeField(BIX_LAN_MAP_ARRIVAL, kX[slot], kZ[slot]);
        bixLanSetState(BIX_LAN_ST_ARRIVING);
      }
      break;
    case BIX_LAN_ST_ARRIVING: break;
    case BIX_LAN_ST_PLAY:
      bixLanExchangePlayers();
      bixLanIslandProc();
      if (m->state != BIX_LAN_ST_PLAY) break;
      if (m->errorPending)
        bixLanSetState(BIX_LAN_ST_AFTER_ERROR);
      else if (bixLanIsTooFew())
        bixLanSetState(BIX_LAN_ST_TOO_FEW);
      break;
    case BIX_LAN_ST_LEAVING_PLAY:
      if (DialogClosed()) {
        if (kmStatusFlags & kLan) {
          bixLanMatchingTerm();
          bixLanPdpDelete(0);
          bixLanPdpDelete(1);
          bixLanAdhocDisconnect();
          bixLanSetState(BIX_LAN_ST_PLAY_DISCONNECTING);
        } else {
          bixLanSetState(BIX_LAN_ST_PORTAL_HOME);
        }
      }
      break;
    case BIX_LAN_ST_PLAY_DISCONNECTING:
      if (!(kmStatusFlags & kLan) || bixLanIsAdhocDisconnected() >= 0) bixLanSetState(BIX_LAN_ST_PORTAL_HOME);
      break;
    case BIX_LAN_ST_ERROR_SHOWN: ShowError(m); break;
    case BIX_LAN_ST_AFTER_ERROR:
      if (GxoGetUtilType() == GXO_UTIL_NONE) {
        if (kmwemGetPlayerMapID() == BIX_LAN_MAP_PLAZA) {
          bixLanSetState(BIX_LAN_ST_QUIT_ROOM);
        } else {
          if (DialogClosed()) kmhobiOpenDialog1("通信エラーが発生しました<n>集いの広場に戻ります");
          bixLanSetState(BIX_LAN_ST_LEAVING_PLAY);
        }
      }
      break;
    case BIX_LAN_ST_TOO_FEW:
      if (GxoGetUtilType() == GXO_UTIL_NONE) {
        if (DialogClosed()) kmhobiOpenDialog1("協力プレイを続行できません<n>集いの広場に戻ります");
        bixLanSetState(BIX_LAN_ST_LEAVING_PLAY);
      }
      break;
    case BIX_LAN_ST_QUIT_ROOM:
      bixLanMatchingTerm();
      bixLanPdpDelete(0);
      bixLanPdpDelete(1);
      bixLanAdhocDisconnect();
      bixLanSetState(BIX_LAN_ST_QUIT_DISCONNECTING);
      break;
    case BIX_LAN_ST_QUIT_DISCONNECTING:
      if (bixLanIsAdhocDisconnected() >= 0) {
        bixLanNetTerm();
        bixLanSetState(BIX_LAN_ST_BACK_TO_PLAZA);
      }
      break;
    case BIX_LAN_ST_BACK_TO_PLAZA:
      if (!Fading()) bixLanSetState(BIX_LAN_ST_PLAZA_ARRIVED);
      break;
    case BIX_LAN_ST_PORTAL_HOME:
      SetBits(kEvent);
      if (bixLanGrowPortal()) {
        bixLanNetTerm();
        qujPlayerPlayMotion(kMotionPortal, 0);
        kmhobiStopLANCntDwn();
        kmbixStartWipe(1);
        bixLanSetState(BIX_LAN_ST_LEAVE_BY_PORTAL);
      }
      break;
    case BIX_LAN_ST_LEAVE_BY_PORTAL:
      if (MotionEnded()) {
        GxoPlaySE(kSeWarp);
        if (!(kmStatusFlags & kLan) && kmwemGetPlayerMapID() == BIX_LAN_MAP_PLAZA) {
          qujChangeField(GxoGetMode(), m->returnMap, -1, -1, -1, -1, -1, -1, 0.0f, 0);
          qujPlayerSetStartWorldPos(m->returnPos[0], m->returnPos[2]);
        } else {
          ChangeField(BIX_LAN_MAP_PLAZA, 13, 10);
        }
        bixLanSetState(BIX_LAN_ST_WAIT_FIELD);
        SetBits(kEvent);
      }
      break;
    case BIX_LAN_ST_ROOM_LOST:
      if (DialogClosed()) {
        kmhobiOpenMsgWin(kSearching);
        bixLanSetState(BIX_LAN_ST_CHOOSE_ROOM);
      }
      break;
    default: break;
  }
}

}  // namespace

void kmbixSetCoopImport(const kmCoopImport* import) { gImport = import; }

void bixLanCloseMenus() {
  CloseMainMenu();
  CloseIslandMap();
}

void bixLanSetState(int32_t state) {
  bixLanModule* m = bixLanGetModule();
  if (m->state != state) PlatformTrace("coop state %d\n", static_cast<int>(state));
  m->state = state;
  switch (state) {
    case BIX_LAN_ST_OFF: ClearBits(kEvent | kLan | kBusy); break;
    case BIX_LAN_ST_WAIT_FIELD:
    case BIX_LAN_ST_START_BANNER:
    case BIX_LAN_ST_TO_ISLAND:
    case BIX_LAN_ST_LEAVE_BY_PORTAL:
    case BIX_LAN_ST_ROOM_LOST: SetBits(kEvent | kBusy); break;
    case BIX_LAN_ST_PORTAL_GROW: kmbixReturnGuardAngel(); break;
    case BIX_LAN_ST_LEAVE_ISLAND:
    case BIX_LAN_ST_PLAZA_DOOR:
    case BIX_LAN_ST_ASK_STOP_CHOOSING:
    case BIX_LAN_ST_ASK_START:
    case BIX_LAN_ST_MATCHING_START:
    case BIX_LAN_ST_ASK_CLOSE_ROOM:
    case BIX_LAN_ST_ASK_LEAVE_ROOM: SetBits(kEvent); break;
    case BIX_LAN_ST_PLAZA_ARRIVED:
      ClearBits(kEvent | kLan | kBusy);
      kmhobiCloseDialog2();
      kmhobiCloseMsgWin();
      kmhobiCloseChoiceWin();
      kmhobiStopLANCntDwn();
      CloseMainMenu();
      CloseIslandMap();
      bixLanLeaveAll(0);
      ShowPlazaObject(0);
      PlaceOnCell(13, 10);
      kmbixStartWipe(0);
      m->waitCount = 0;
      break;
    case BIX_LAN_ST_NET_START:
      SetBits(kEvent | kBusy);
      ShowPlazaObject(0);
      PlaceOnCell(13, 11);
      break;
    case BIX_LAN_ST_ADHOC_CONNECT:
      SetBits(kEvent | kLan | kBusy);
      bixLanClearPeerInfo();
      bixLanClearRooms();
      ShowPlazaObject(0);
      PlaceOnCell(13, 11);
      kmbixReturnGuardAngel();
      break;
    case BIX_LAN_ST_NETCONF_RUNNING: SetBits(kEvent | kLan | kBusy); break;
    case BIX_LAN_ST_CHOOSE_ROOM:
      kmhobiCloseDialog2();
      bixLanResetRoomMenu();
      SetBits(kEvent);
      break;
    case BIX_LAN_ST_ROOM_OPENED:
    case BIX_LAN_ST_SEARCH_BEGINS: {
      const bool parent = state == BIX_LAN_ST_ROOM_OPENED;
      K5WVector p;
      kmbixGetCellGroundPos(&p, parent ? 13 : 19, parent ? 18 : 14);
      qujPlayerSetPosNow(&p);
      bixPlayEffect(kEffectAppear, &p);
      GxoPlaySE(kSeAppear);
      break;
    }
    case BIX_LAN_ST_WAIT_GUESTS:
      kmhobiCloseDialog2();
      ClearBits(kEvent);
      break;
    case BIX_LAN_ST_WAIT_ANSWER: m->waitCount = 0; break;
    case BIX_LAN_ST_START_AWAITED:
      kmhobiCloseDialog2();
      ClearBits(kEvent);
      SetBits(kBusy);
      m->missCount = 0;
      m->waitCount = 0;
      if (m->child) {
        char text[256];
        std::snprintf(text, sizeof text, kWaitStart, OwnerName(m, 0));
        kmhobiSetMsgWinText(text);
      } else {
        kmhobiSetMsgWinText("協力プレイを開始します");
      }
      break;
    case BIX_LAN_ST_PLAY: ClearBits(kEvent | kBusy); break;
    case BIX_LAN_ST_ERROR_SHOWN:
      SetBits(kEvent | kBusy);
      kmhobiCloseDialog2();
      ShowPlazaObject(0);
      CloseMainMenu();
      CloseIslandMap();
      bixLanHideAllHeldItems();
      m->errorPending = 1;
      break;
    case BIX_LAN_ST_AFTER_ERROR:
    case BIX_LAN_ST_TOO_FEW:
      SetBits(kEvent);
      CloseAllWindows();
      ShowPlazaObject(0);
      m->errorPending = 1;
      break;
    case BIX_LAN_ST_QUIT_ROOM:
      SetBits(kEvent | kBusy);
      for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++)
        if (m->peers[slot].state > BIX_PEER_CANCELLED && m->matchingId > 0)
          sceNetAdhocMatchingCancelTarget(m->matchingId, m->peers[slot].mac);
      kmbixStartWipe(1);
      break;
    case BIX_LAN_ST_QUIT_DISCONNECTING:
      SetBits(kEvent | kBusy);
      kmhobiCloseDialog2();
      kmhobiCloseMsgWin();
      kmhobiCloseChoiceWin();
      kmhobiStopLANCntDwn();
      CloseMainMenu();
      CloseIslandMap();
      bixLanLeaveAll(1);
      break;
    case BIX_LAN_ST_PORTAL_HOME:
      SetBits(kEvent | kBusy);
      bixLanHideAllHeldItems();
      bixLanOpenPortal();
      break;
    default: break;  // 2, 6, 24, 26, 27, 33: none
  }
}

int32_t bixLanGetState() { return bixLanGetModule()->state; }

int32_t bixLanIsState(int32_t state) { return bixLanGetModule()->state == state ? 1 : 0; }

void bixLanUtilityConnectCompleted() {
  bixLanModule* m = bixLanGetModule();
  bixLanDrainMatchingEvents();
  qujLanAvatarSyncParts();
  const int32_t s = m->state;
  if ((s == 0 || s == 6 || s == 25) && bixLanCheckLeaveDialog()) return;
  Step(m);
  bixLanUpdateLeaving();
  bixLanCheckAdhocConnectedError();
}

void kmbixLanStartParent() {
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
  if (m->state != BIX_LAN_ST_OFF) return;
  kmhobiOpenDialog2Hold("縁縁島に行きますか？");
  SetBits(kEvent);
  bixLanSetState(BIX_LAN_ST_ASK_GO);
  m->returnMap = kmwemGetPlayerMapID();
  K5WVector p;
  qujPlayerGetPos(&p);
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
    for (float a : e.affinity)
      if (a > 0.0f) {
        sum += a;
        count++;
      }
  }
  if (count == 0) return 5;  // no positive affinity: a mean of 0
  const int32_t limit = 5 + (int32_t)(15.0f * sum / (100.0f * (float)count));
  return limit > 99 ? 99 : limit;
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
  const bool holds = members >= 2 && m->ownSlot >= 0 && inRoom == members && (m->child || ready == members);
  if (!holds) {
    m->readyCount = 0;
    return 0;
  }
  return ++m->readyCount > 10 ? 1 : 0;
}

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
  return n < 2 ? 1 : 0;
}
