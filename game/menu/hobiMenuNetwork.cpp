// The main menu's network page and the room PC (see hobiMenuNetwork.h).
#include "game/menu/hobiMenuNetwork.h"

#include <cstdio>
#include <cstring>

#include "game/comm/hobiNCRuleWin.h"
#include "game/coop/bixLanPlay.h"
#include "game/coop/bixLanState.h"
#include "game/coop/hobiLanCntDwn.h"
#include "game/field/qujMap.h"
#include "game/field/qujPad.h"
#include "game/field/qujSave.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiFieldInfo.h"
#include "game/hobi/hobiItemWin.h"
#include "game/menu/hobiMainMenu.h"
#include "game/state/hobiBottleMail.h"
#include "game/state/hobiSmallData.h"
#include "game/state/voraBrowserData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoSfx.h"
#include "gxo/GxoSystem.h"
#include "gxo/GxoTask.h"
#include "gxo/kmMain.h"

namespace {

// Drives two menus as step machines over one shared record, gPage: the network page of the main
// menu and the PC in the player's room. Each update call handles the current step and moves on
// through Go, and a step that opens a window first lets a few frames pass. The network page offers
// different windows depending on whether co-op play was on when the menu opened. Both menus use
// the same step numbers, but often for different screens, so the record has to be reset when one
// of them is left.
enum Step : int32_t {
  kRebuild = -1,  // five frames, then the first list again with its cursor on the row
  kList = 0,
  kOpenRow = 1,
  kRowWindow = 2,
  kOpenSub = 3,
  kSubWindow = 4,
  kOpenThird = 5,
  kThird = 6,
  kQuestion = 7,  // the room PC: the throw-away question of a card
  kLeave = 8,     // the room PC is left
};
// The values are row positions, so they must keep the order of the texts in OpenNetworkList.
enum Row : int32_t { kIslandRow = 0, kMembersRow = 1, kCardsRow = 2 };
enum PcRow : int32_t { kHomePage = 0, kPcCards = 1 };
enum CardSub : int32_t { kOwnCard = 0, kFriends = 1 };    // without co-op play
// Both this enum and CardSub are stored in gPage.sub, so the value 1 means the friend list without
// co-op play and the name card with it. Test Lan() before reading sub on the network page.
enum GiveSub : int32_t { kGiveItem = 0, kGiveCard = 1 };  // with co-op play
enum GiveChoice : int32_t { kGiveOk = 0, kGiveSettings = 1, kGiveQuit = 2 };

constexpr int32_t kPlaza = 92;
// Both ends belong to the range: maps 100 to 103 count as shops.
constexpr int32_t kFirstShop = 100, kLastShop = 103;
constexpr const char* kNetquj = "disc0:/PSP_GAME/USRDIR/netquj.psp.prx";

// row, sub and third are the choices made at each depth and serve as cursor positions when a list
// is opened again. list, second and third_ are window handles, -1 when none is held. card is an
// index into the received name cards and slot an item slot, both -1 until chosen.
struct Page {
  int32_t step, row, sub, third, card, slot;
  uint8_t deleteCard;
  int32_t list, second, third_;
};
Page gPage = {kList, 0, 0, 0, -1, -1, 0, -1, -1, -1};

bool Pressed(uint32_t bit) { return (qujPadState.pressed[0] & bit) != 0; }

// Clearing the counter with every change of step is what makes Waited() count from the moment the
// step was entered.
void Go(int32_t step) {
  gPage.step = step;
  hobiWinInputWait = 0;
}
// Counts one per call, so it is false four times and true from the fifth call on, until Go clears
// the counter. Call it at most once a frame, or the wait gets shorter.
bool Waited() { return ++hobiWinInputWait >= 5; }

// The state at the menu's opening is used, so the choice of windows stays the same while the menu
// is up.
bool Lan() { return hobiMainMenuIsLanAtOpening() != 0; }
bool Island() { return hobiMainMenuIsCoopIsland() != 0; }
bool InShop() {
  const int32_t map = kmwemGetPlayerMapID();
  return map >= kFirstShop && map <= kLastShop;
}

void HideCountDown() {
  if (Lan()) kmhobiShowLANCntDwn(0);
}
// Asks whether the count-down is already shown, so callers can use this each time they build a
// list.
void ShowCountDown() {
  if (Lan() && kmhobiIsLANCntDwnShown() == 0) kmhobiShowLANCntDwn(1);
}

// Rows in the text are separated by <n>, and the cursor is set after the window is opened. The
// caller owns the handle and gives it back through Close.
int32_t OpenList(const char* text, int32_t cursor) {
  const float box[4] = {32, 40, -16, 96};
  const int32_t win = hobiCreateMenuWin(0, box, 0, text);
  hobiOpenMenuWin(win);
  hobiSetMenuWinCursor(win, cursor);
  return win;
}
// Takes the handle by reference so that the stored copy becomes -1 together with the closing.
void Close(int32_t& win) {
  hobiCloseMenuWin(win);
  win = -1;
}

// Clears the choices only; the step and the window handles stay, unlike in hobiMenuNetworkReset.
void ClearChoices() {
  gPage.row = gPage.sub = gPage.third = 0;
  gPage.card = gPage.slot = -1;
  gPage.deleteCard = 0;
}

// ---- The network list

void OpenNetworkList() {
  char text[160];
  if (Island()) {
    char first[64];
    hobiMenuIslandRow(kmwemGetPlayerMapID(), first, sizeof first);
    std::snprintf(text, sizeof text, "%s%s", first, Lan() ? "<n>参加者リスト<n>渡す" : "<n>参加者リスト<n>名刺");
    gPage.list = OpenList(text, gPage.row);
    if (!Lan()) hobiDisableMenuWinItem(gPage.list, kMembersRow);
  } else {
    gPage.list = OpenList("縁縁島へ<n>参加者リスト<n>名刺", gPage.row);
    hobiDisableMenuWinItem(gPage.list, kMembersRow);
    if (InShop()) hobiDisableMenuWinItem(gPage.list, kIslandRow);
  }
  ShowCountDown();
}

// The island row: away from the island in a shop it is grey; with co-op play away from the island
// neither the way to the island nor the way back applies, so it is refused too.
bool IslandRowRefused() { return !Island() && (InShop() || Lan()); }

// The cursor is read from the window only when circle is pressed. A refused row leaves the list
// open and the step unchanged, so the player can simply choose again.
int32_t NetworkList() {
  if (Pressed(QUJ_PAD_CIRCLE)) {
    const int32_t row = hobiGetMenuWinCursor(gPage.list);
    if ((row == kIslandRow && IslandRowRefused()) || (row == kMembersRow && !Lan()) || row < 0 || row > kCardsRow) {
      GxoPlaySE(2);
      return HOBI_PAGE_STAY;
    }
    gPage.row = row;
    // The cards row keeps the count-down because its next list shows it too. For the members row
    // it returns when kRebuild opens the first list again.
    if (row != kCardsRow) HideCountDown();
    GxoPlaySE(0);
    Close(gPage.list);
    Go(kOpenRow);
  } else if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    // the page starts afresh next time, but its list stays known until the close hook has closed it
    const int32_t list = gPage.list;
    hobiMenuNetworkReset();
    gPage.list = list;
    return HOBI_PAGE_BACK;
  }
  return HOBI_PAGE_STAY;
}

// The first list is already closed here, so the island row can reset the record without losing an
// open window's handle. The other rows open their window and go on to kRowWindow.
int32_t OpenRow() {
  if (!Waited()) return HOBI_PAGE_STAY;
  if (gPage.row == kIslandRow) {
    hobiMainMenuClearChoices();
    if (Island()) {
      kmbixLanAskLeave();
    } else {
      kmbixLanAskGoIsland();
    }
    hobiMainMenuClearOpening();
    hobiMenuNetworkReset();
    return HOBI_PAGE_CLOSE;  // the menu closes and the co-op question runs
  }
  if (gPage.row == kMembersRow) {
    kmhobiOpenMemberListWin();
  } else if (Lan()) {
    gPage.second = OpenList("アイテム<n>名刺", gPage.sub);
    ShowCountDown();
  } else {
    gPage.second = OpenList("設定<n>見る", gPage.sub);
  }
  Go(kRowWindow);
  return HOBI_PAGE_STAY;
}

// Cross returns to the first list through kRebuild, with the cursor still on gPage.row. The
// participant list has nothing to choose, so circle is refused there.
void RowWindow() {
  if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    if (gPage.row == kMembersRow) {
      kmhobiCloseMemberListWin();
    } else {
      Close(gPage.second);
      gPage.sub = 0;
    }
    Go(kRebuild);
  } else if (Pressed(QUJ_PAD_CIRCLE)) {
    if (gPage.row == kMembersRow) {
      GxoPlaySE(2);
      return;
    }
    GxoPlaySE(0);
    gPage.sub = hobiGetMenuWinCursor(gPage.second);
    // A cursor outside the two rows falls back to the first, since later steps treat every value
    // other than 0 as the second.
    if (gPage.sub < 0 || gPage.sub > 1) gPage.sub = 0;
    Close(gPage.second);
    if (Lan() && gPage.sub == kGiveItem) HideCountDown();
    Go(kOpenSub);
  }
}

void OpenSub() {
  if (!Waited()) return;
  if (!Lan()) {
    if (gPage.sub == kOwnCard) {
      kmhobiOpenNameCardWin(1, 0);
    } else {
      kmhobiOpenFriendListWin();
    }
  } else if (gPage.sub == kGiveItem) {
    kmhobiOpenItemWin(ITEMWIN_MASK_ALL);
  } else {
    gPage.third_ = OpenList("ＯＫ<n>設定<n>やめる", gPage.third);
  }
  Go(kSubWindow);
}

// Square on the friend list: the card under the cursor is to be thrown away. True when taken.
bool FriendListSquare() {
  if (kmhobiGetFriendListWinStat() == 0 || !Pressed(QUJ_PAD_SQUARE)) return false;
  const int32_t card = kmhobiGetFriendListWinSelect();
  // With no cards the count is 0, so every index is refused here. The refusal returns false and
  // the caller stays in its step with the list open.
  if (card < 0 || card >= kmhobiGetFriendListWinNum()) {
    GxoPlaySE(2);
    return false;
  }
  GxoPlaySE(0);
  gPage.card = card;
  kmhobiCloseFriendListWin();
  // Makes OpenThird ask the question instead of going by the hand-over choices.
  gPage.deleteCard = 1;
  return true;
}

// Cross on the friend list closes it. True when it did.
bool FriendListCross() {
  if (kmhobiGetFriendListWinStat() == 0 || !Pressed(QUJ_PAD_CROSS)) return false;
  GxoPlaySE(2);
  kmhobiCloseFriendListWin();
  return true;
}

// Leaving any of these windows goes back to kOpenRow, not to the first list: row is still the
// cards row, so its two-row list is opened again with the cursor on sub.
void SubWindow() {
  if (!Lan() && gPage.sub == kOwnCard) {
    if (Pressed(QUJ_PAD_CIRCLE)) {
      GxoPlaySE(0);
      kmhobiCloseNameCardWin();
      gPage.sub = 0;
      Go(kOpenRow);
    }
  } else if (!Lan()) {
    if (FriendListCross()) {
      Go(kOpenRow);
    } else if (FriendListSquare()) {
      Go(kOpenThird);
    }
  } else if (gPage.sub == kGiveItem) {
    if (kmhobiGetItemWinStat() != HOBI_ITEMLIST_OPEN) return;
    if (Pressed(QUJ_PAD_CROSS)) {
      GxoPlaySE(2);
      kmhobiCloseItemWin();
      Go(kOpenRow);
    } else if (Pressed(QUJ_PAD_CIRCLE)) {
      const int32_t slot = kmhobiGetItemWinSelect();
      // Only the answer 1 lets an item through; anything else keeps the item window open and
      // leaves slot as it was.
      if (kmhobiIsItemReleasable(slot) != 1) {
        GxoPlaySE(2);
        return;
      }
      gPage.slot = slot;
      GxoPlaySE(0);
      kmhobiCloseItemWin();
      Go(kOpenThird);
    }
  } else if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    Close(gPage.third_);
    Go(kOpenRow);
  } else if (Pressed(QUJ_PAD_CIRCLE)) {
    GxoPlaySE(0);
    gPage.third = hobiGetMenuWinCursor(gPage.third_);
    Close(gPage.third_);
    Go(kOpenThird);
  }
}

void AskThrowCard() {
  char text[64];
  hobiMenuCardQuestion(gPage.card, text, sizeof text);
  kmhobiOpenDialog2Hold(text);
  kmhobiSetDialog2Select(0);  // the cursor on no
}

// The answer to the throw-away question: yes throws the card away, and the mails of its sender with
// it when no other card of the sender remains.
void AnswerThrowCard() {
  if (kmhobiGetDialog2Select() == 0) {
    // The uid is copied before the card is deleted, because the search for other cards of the same
    // sender and the removal of the mails come afterwards. Without a uid the card still goes, but
    // no mails are touched.
    uint8_t uid[HOBI_UID_SIZE] = {};
    const uint8_t* cardUid = kmhobiGetNCBUid(gPage.card);
    if (cardUid) std::memcpy(uid, cardUid, sizeof uid);
    kmhobiDelNCBData(gPage.card);
    if (cardUid && kmhobiIsNCBUid(uid) == 0) kmvoraDelRecvStockUid(uid);
  }
  kmhobiCloseDialog();
  gPage.deleteCard = 0;
}

int32_t HandOver() {
  hobiMainMenuClearChoices();
  hobiMainMenuClearOpening();
  // The slot and the kind of gift must be read before the reset, which sets slot to -1 and sub to
  // 0.
  const int32_t slot = gPage.slot;
  const bool card = gPage.sub == kGiveCard;
  hobiMenuNetworkReset();
  if (card) {
    kmbixLanGiveNameCard();
  } else {
    kmbixLanGiveItem(kmwemGetPlayerItemID(slot));
    // Choosing the item row hid the count-down, so it is switched on again here. The name card's
    // way never hid it.
    kmhobiShowLANCntDwn(1);
  }
  return HOBI_PAGE_CLOSE;
}

int32_t OpenThird() {
  if (!Waited()) return HOBI_PAGE_STAY;
  // This test has to come first: with a card to throw away sub is 1 and third is still 0, which
  // would otherwise be taken for a confirmed hand-over.
  if (gPage.deleteCard) {
    AskThrowCard();
    Go(kThird);
  } else if (gPage.sub == kGiveItem) {
    return HandOver();
  } else if (gPage.third == kGiveOk) {
    return HandOver();
  } else if (gPage.third == kGiveSettings) {
    kmhobiOpenNameCardWin(1, 0);
    Go(kThird);
  } else {
    // The quit row, and any cursor value not handled above, leads back to the list of items and
    // name card.
    Go(kOpenRow);
  }
  return HOBI_PAGE_STAY;
}

// Closes either the question or the name card window, then lets kOpenSub open the window it came
// from: the friend list, or the list with the settings row.
void Third() {
  if (!Pressed(QUJ_PAD_CIRCLE)) return;
  if (gPage.deleteCard) {
    if (hobiGetDialogStat() != HOBI_DIALOG_OPEN) return;
    AnswerThrowCard();
  } else {
    GxoPlaySE(0);
    kmhobiCloseNameCardWin();
  }
  Go(kOpenSub);
}

// ---- The room PC

void LeavePC() {
  hobiMenuNetworkReset();
  hobiMainMenuLeavePC();
  GxoReqClearMenuStatus();
  kmhobiHideFieldInfo();
  kmhobiSetFieldInfoEnable(1);
}

// The PC's counterpart of SubWindow for name cards. It returns to kRowWindow, because there the PC
// opens its name card list.
void PcCards() {
  if (gPage.sub == kOwnCard) {
    if (Pressed(QUJ_PAD_CIRCLE)) {
      GxoPlaySE(0);
      kmhobiCloseNameCardWin();
      gPage.sub = 0;
      Go(kRowWindow);
    }
  } else if (FriendListCross()) {
    Go(kRowWindow);
  } else if (FriendListSquare()) {
    Go(kThird);
  }
}

}  // namespace

void hobiMenuCardQuestion(int32_t card, char* out, int32_t size) {
  const char* name = kmhobiGetNCBName(card);
  // The precision limits the name to HOBI_BM_NAME_SIZE - 1 bytes, and a missing name gives the
  // question without one.
  std::snprintf(out, size_t(size), "%.*sさんの名刺を捨てますか？", int(HOBI_BM_NAME_SIZE - 1), name ? name : "");
}

void hobiMenuIslandRow(int32_t map, char* out, int32_t size) {
  // Maps below 92 offer the way to the plaza and 92 and above the way home: map 91 names the
  // plaza, map 92 does not.
  if (map < kPlaza) {
    const char* plaza = qujGetMapName(kPlaza);
    std::snprintf(out, size_t(size), "%.*sへ", size - 3, plaza ? plaza : "");
  } else {
    std::snprintf(out, size_t(size), "吉吉島へ");
  }
}

// Only forgets the window handles and closes nothing, so the lists must be closed first or their
// handles kept aside, as NetworkList does.
void hobiMenuNetworkReset() {
  gPage = {kList, 0, 0, 0, -1, -1, 0, -1, -1, -1};
  hobiWinInputWait = 0;
}

void hobiMenuNetworkOpen() {
  gPage.row = 0;
  OpenNetworkList();
  gPage.step = kList;
}

// The values kQuestion and kLeave belong to the PC; on this page they would fall to the default
// and return to kList.
int32_t hobiMenuNetworkUpdate() {
  switch (gPage.step) {
    case kRebuild:
      if (!Waited()) break;
      OpenNetworkList();
      Go(kList);
      break;
    case kList: return NetworkList();
    case kOpenRow: return OpenRow();
    case kRowWindow: RowWindow(); break;
    case kOpenSub: OpenSub(); break;
    case kSubWindow: SubWindow(); break;
    case kOpenThird: return OpenThird();
    case kThird: Third(); break;
    default: Go(kList); break;
  }
  return HOBI_PAGE_STAY;
}

void hobiMenuNetworkClose() {
  Close(gPage.list);
  Close(gPage.second);
  Close(gPage.third_);
}

// Here the steps sit one window off from the network page: kOpenRow already reads the PC's list,
// kRowWindow opens what was chosen and kOpenSub reads it.
int32_t hobiRoomPCPage() {
  switch (gPage.step) {
    case kRebuild:
    case kList:
      if (!Waited()) break;
      // A fresh start forgets the old choices, while kRebuild keeps row so that the cursor returns
      // to the name cards.
      if (gPage.step == kList) ClearChoices();
      gPage.list = OpenList("吉吉研ＨＰへ<n>名刺", gPage.row);
      Go(kOpenRow);
      break;
    case kOpenRow:  // the PC list
      if (Pressed(QUJ_PAD_CIRCLE)) {
        GxoPlaySE(0);
        gPage.row = hobiGetMenuWinCursor(gPage.list) == kPcCards ? kPcCards : kHomePage;
        Close(gPage.list);
        Go(kRowWindow);
      } else if (Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(2);
        Close(gPage.list);
        Go(kLeave);
      }
      break;
    case kRowWindow:
      if (!Waited()) break;
      if (gPage.row == kHomePage) {
        // The terms are shown only while the stored consent is 0. Otherwise the step that reads
        // the answer is skipped and the save comes next.
        if (kmhobiGetBrowserCOU() == 0) {
          kmhobiSetFieldInfoEnable(0);
          kmhobiOpenRuleWin();
          Go(kOpenSub);
        } else {
          Go(kSubWindow);
        }
      } else {
        gPage.second = OpenList("設定<n>見る", gPage.sub);
        Go(kOpenSub);
      }
      break;
    case kOpenSub:  // the terms, or the name card list
      if (gPage.row == kHomePage) {
        if (kmhobiGetRuleWinStat() != 1 || !Pressed(QUJ_PAD_CIRCLE)) break;
        GxoPlaySE(0);
        kmhobiCloseRuleWin();
        if (kmhobiGetRuleWinSelect() != 1) {
          Go(kLeave);
        } else {
          // Consent is recorded before the next step requests the save.
          kmhobiSetBrowserCOU(1);
          Go(kSubWindow);
        }
      } else if (Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(2);
        Close(gPage.second);
        gPage.sub = 0;
        Go(kRebuild);
      } else if (Pressed(QUJ_PAD_CIRCLE)) {
        GxoPlaySE(0);
        gPage.sub = hobiGetMenuWinCursor(gPage.second) == kFriends ? kFriends : kOwnCard;
        Close(gPage.second);
        Go(kSubWindow);
      }
      break;
    case kSubWindow:
      if (gPage.row == kHomePage) {
        // The request sits in a step of its own so that it is made once; kOpenThird then polls
        // until the save is idle.
        qujSaveRequest(0, 1);  // a successful save keeps the screen dark for the other program
        Go(kOpenThird);
      } else if (Waited()) {
        if (gPage.sub == kOwnCard) {
          kmhobiOpenNameCardWin(1, 0);
        } else {
          kmhobiOpenFriendListWin();
        }
        Go(kOpenThird);
      }
      break;
    case kOpenThird:
      if (gPage.row == kHomePage) {
        if (qujSaveRequestIsIdle() == 0) break;
        // Any result other than 1 gives up the start of the other program and leaves the PC.
        if (qujSaveGetResult() != 1) {
          LeavePC();
          return -1;
        }
        Go(kThird);
      } else {
        PcCards();
      }
      break;
    case kThird:
      if (gPage.row == kHomePage) {
        LeavePC();
        GxoLoadExec(kNetquj, "\0");  // no arguments: the program starts in its online mode
      }
      if (!Waited()) break;
      AskThrowCard();
      Go(kQuestion);
      break;
    case kQuestion:
      if (!Pressed(QUJ_PAD_CIRCLE) || hobiGetDialogStat() != HOBI_DIALOG_OPEN) break;
      AnswerThrowCard();
      // sub still points at the friend list, so kSubWindow opens it again after the answer,
      // whichever it was.
      Go(kSubWindow);
      break;
    case kLeave:
      // Refusing the terms also ends here, with the field info switched off earlier, so it has to
      // be enabled again.
      kmhobiSetFieldInfoEnable(1);
      ClearChoices();
      hobiMenuNetworkReset();
      return -1;
    default: Go(kList); break;
  }
  return 0;
}

// The last value is the handle third_, not the choice stored in third.
hobiMenuNetworkView hobiMenuNetworkGetView() {
  return {gPage.step, gPage.row, gPage.sub, gPage.list, gPage.second, gPage.third_};
}
