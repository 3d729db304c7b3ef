// The main menu's bottle mail desk (see hobiMenuBottleMail.h).
#include "game/menu/hobiMenuBottleMail.h"

#include <cstring>

#include "game/comm/hobiBMEditWin.h"
#include "game/comm/hobiBottleMailWin.h"
#include "game/comm/hobiNCRuleWin.h"
#include "game/field/qujPad.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiItemWin.h"
#include "game/menu/hobiMainMenu.h"
#include "game/state/hobiBottleMail.h"
#include "game/state/voraBrowserData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"

namespace {

// Page steps: the menu, then the new mail's, the edit's and the reading's own steps.
enum Step : int32_t {
  kMenuAgain = -1,  // five frames with no dialog, then the desk's menu again
  kMenu = 0,
  kMenuClosing = 1,
  kNewKind = 2,  // the warning of a full store, or the addressee kind list
  kEdit = 3,     // the edit steps run
  kRead = 4,
  kNewKindChoice = 6,
  kNewOpenList = 9,  // the friend list or the phrase list
  kReadList = 8,
  kReadAsk = 11,
  kNewList = 12,
  kReadAnswer = 14,
  kNewText = 15,  // the editor, the card's throw-away question or the attachment question
  kNewTextDone = 18,
  kNewAttachAsk = 21,
  kNewAttach = 24,
  kNewAttachOpen = 27,
  kNewAttachList = 30,
  kNewSaveAsk = 33,
  kNewSave = 36,
};
// Sub-steps of kEdit: Desk::step rests on kEdit while Desk::editStep walks through these.
// kEditList chooses a mail, kEditMenu chooses one of its rows, and kEditRow handles that row
// before control comes back to kEditOpenMenu.
enum EditStep : int32_t {
  kEditOpenList = 0,
  kEditList = 1,
  kEditOpenMenu = 2,
  kEditMenu = 3,
  kEditOpenRow = 4,
  kEditRow = 5,
  kEditOpenItems = 6,  // the attachment's item list, or the card's throw-away question
  kEditItems = 7,
  kEditFull = 8,  // the message that the attachment cannot come back, until cross
  kEditFullClosed = 9,
};
enum MenuRow : int32_t { kRowNew = 0, kRowEdit = 1, kRowRead = 2 };
enum Kind : int32_t { kToFriend = 0, kToResidents = 1 };
enum EditRow : int32_t { kEditAddressee = 0, kEditText = 1, kEditItem = 2, kEditEnd = 3 };
enum AttachRow : int32_t { kAttachNone = 0, kAttachItem = 1 };
// A list window reports -1, not a larger number, while one of its mails is shown. The desk takes
// cross only at 1 and acts on a mail only at -1.
enum ListStat : int32_t { kListShown = 1, kListMailShown = -1 };

constexpr int32_t kBottleCategory = 3, kVisibleSlots = 200;  // an empty bottle among the belongings shown
constexpr int32_t kItemStockMax = 98;                        // an attachment cannot come back beyond this
// Distinct from -1, which removes the attachment: -2 makes hobiMenuBottleMailApplyEdit return
// before it touches the belongings.
constexpr int32_t kNoChange = -2;                            // an edit's attachment left as it is
constexpr int32_t kPhraseSection = 8;                        // where the fixed phrases are loaded

// The whole state of the desk between frames. The new-mail, edit and read sequences share it,
// since only one of them runs at a time.
struct Desk {
  int32_t step, editStep, frames;
  // card, phrase, received and written are indices into their lists, with -1 for nothing chosen.
  // kind is not reset by the menu, so the addressee kind list opens with its cursor on the last
  // one used.
  int32_t row, kind, card, phrase, received, written;
  uint8_t deleteCard, full;
  // The new mail's attachment: an item id, or -1 for none.
  int32_t item;
  // Pending changes of an edit. Nothing here reaches the stored mail until the end row is answered
  // with yes.
  int32_t newCard, newPhrase, newItem, editRow, attachRow;
  char text[HOBI_BM_TEXT_SIZE];
};
Desk gDesk;

bool Pressed(uint32_t bit) { return (qujPadState.pressed[0] & bit) != 0; }

// Clearing the counter here makes each After wait count from the step's first frame.
void Go(int32_t step) {
  gDesk.step = step;
  gDesk.frames = 0;
}
// Uses the same frame counter as Go, which works because the outer step stands still on kEdit
// while the edit runs.
void EditGo(int32_t step) {
  gDesk.editStep = step;
  gDesk.frames = 0;
}
// Counts one frame per call and is true from the n-th call on: After(5) fails four times and
// passes on the fifth. Where it stands behind another test with ||, counting starts only once that
// test lets it through.
bool After(int32_t n) { return ++gDesk.frames >= n; }

bool DialogOpen() { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }
// Circle on the open yes/no dialog: 1 yes, 0 no, -1 not answered.
int32_t Answer() {
  // Circle is ignored until the dialog is fully open, so callers can poll this every frame and
  // stay in their step on -1.
  if (!DialogOpen() || !Pressed(QUJ_PAD_CIRCLE)) return -1;
  return kmhobiGetDialog2Select() == 0 ? 1 : 0;
}
void Ask(const char* text, bool cursorOnNo) {
  kmhobiOpenDialog2Hold(text);
  if (cursorOnNo) kmhobiSetDialog2Select(0);
}

// With an empty friend list the count is 0 and every index fails, so circle and square do nothing
// there.
bool CardListed(int32_t card) { return card >= 0 && card < kmhobiGetFriendListWinNum(); }

void ThrowCardAway(int32_t card) {
  uint8_t uid[HOBI_UID_SIZE] = {};
  const uint8_t* cardUid = kmhobiGetNCBUid(card);
  if (!cardUid) return;
  // The uid is copied out before the card is deleted, because it is still needed afterwards to
  // look for other cards of the same friend.
  std::memcpy(uid, cardUid, sizeof uid);
  kmhobiDelNCBData(card);
  // The received stock goes only with the last card of that uid. If two cards share a uid,
  // throwing one away keeps the stock.
  if (kmhobiIsNCBUid(uid) == 0) kmvoraDelRecvStockUid(uid);
}

void AskThrowCard(int32_t card) {
  const char* name = kmhobiGetNCBName(card);
  char text[64];
  std::strncpy(text, name ? name : "", HOBI_BM_NAME_SIZE - 1);
  // strncpy writes no terminator when the name fills its limit, so one is set by hand before
  // strncat searches for it. HOBI_BM_NAME_SIZE must not exceed the 64 bytes of text.
  text[HOBI_BM_NAME_SIZE - 1] = 0;
  std::strncat(text, "さんの名刺を捨てますか？", sizeof text - std::strlen(text) - 1);
  Ask(text, true);
}

// The item list for attaching: circle on an item that may travel takes it (the list closes), a refused
// one plays the refusal; cross closes the list. 1 taken, 0 cancelled, -1 nothing yet.
int32_t AttachList(int32_t* item) {
  // Pad input counts only while the list is fully open, so presses during its opening or closing
  // are not taken as a choice.
  if (kmhobiGetItemWinStat() != HOBI_ITEMLIST_OPEN) return -1;
  if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    kmhobiCloseItemWin();
    return 0;
  }
  if (!Pressed(QUJ_PAD_CIRCLE)) return -1;
  const int32_t slot = kmhobiGetItemWinSelect();
  if (slot < 0) return -1;
  const int32_t id = kmwemGetPlayerItemID(slot);
  if (hobiMenuBottleMailCanAttach(id) != 1) {
    GxoPlaySE(2);
    *item = kNoChange;
    // The list stays open after a refusal. The value just stored means no change for an edit; a
    // new mail cannot be saved with it, since it reaches the save question only with a taken item
    // or after a no that sets -1.
    return -1;
  }
  GxoPlaySE(0);
  *item = id;
  kmhobiCloseItemWin();
  return 1;
}

// ---- The desk's menu

int32_t Menu() {
  // The first five frames ignore the pad, so the press that led here cannot choose a row as well.
  if (gDesk.frames < 5) {
    gDesk.frames++;
    return HOBI_PAGE_STAY;
  }
  if (Pressed(QUJ_PAD_CIRCLE)) {
    const int32_t row = kmhobiGetBMMenuWinCursor();
    // A new mail needs an empty bottle; without one the row is refused and the menu stays open.
    if (row == kRowNew && kmhobiGetBMBottleFlag() == 0) {
      GxoPlaySE(2);
      return HOBI_PAGE_STAY;
    }
    // Only remembered here: the warning about the full store is asked in kNewKind, after the menu
    // window has closed.
    gDesk.full = row == kRowNew && kmhobiGetBMNum() >= HOBI_BM_MAX;
    GxoPlaySE(0);
    kmhobiCloseBMMenuWin();
    gDesk.row = row;
    // Choices of an earlier pass are dropped, so no stale index reaches the sequence about to
    // start.
    gDesk.card = gDesk.phrase = gDesk.received = gDesk.written = -1;
    gDesk.deleteCard = 0;
    gDesk.item = -1;
    Go(kMenuClosing);
  } else if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    return HOBI_PAGE_BACK;
  }
  return HOBI_PAGE_STAY;
}

// ---- Writing a new mail

void WriteMail() {
  int32_t bottle = -1;
  // Stops at the first bottle among the visible slots; bottle holds a slot number, not an item id.
  for (int32_t slot = 0; slot < kVisibleSlots && bottle < 0; slot++)
    if (kmwemGetPlayerItemCategory(slot) == kBottleCategory) bottle = slot;
  if (bottle < 0) return;  // the bottle has gone meanwhile: nothing is written
  const int32_t* date = &kmwemGetGameTime()->year;
  if (gDesk.kind == kToFriend) {
    char text[HOBI_BM_TEXT_SIZE + 1] = {};
    // The text was never kept in gDesk during a new mail: it is read here from the editor, which
    // NewText emptied before opening.
    kmhobiGetBMEditText(text);
    char name[HOBI_BM_NAME_SIZE] = {};
    const char* owner = kmhobiGetNCBName(gDesk.card);
    std::strncpy(name, owner ? owner : "", sizeof name - 1);
    kmhobiAddBMData(kToFriend, date, name, kmhobiGetNCBUid(gDesk.card), text, gDesk.item, -1);
  } else {
    char text[256] = {};
    hobiLoadBMTeikeiText();
    // The phrase is copied to the local buffer and stored in the mail before the section it was
    // loaded into is reset.
    kmhobiGetBMTeikeiText(gDesk.phrase, text);
    kmhobiAddBMData(kToResidents, date, "吉吉島の住人", nullptr, text, gDesk.item, gDesk.phrase);
    GxoResetMemSection(2, kPhraseSection);
  }
  // The bottle is removed by slot, so this comes before the attachment's removal, while the slot
  // found above still refers to it.
  kmhobiRemoveOneItem(bottle);
  if (gDesk.item >= 0) kmwemDelPlayerItem(gDesk.item, 1);
}

// Waits for a choice in the friend list or the phrase list. Circle takes the entry; in the friend
// list square takes it too, but marks the card to be thrown away. Cross goes back to the addressee
// kind.
void NewList() {
  if (!After(5)) return;
  if (gDesk.kind == kToFriend) {
    if (kmhobiGetFriendListWinStat() == 0) return;
    const int32_t card = kmhobiGetFriendListWinSelect();
    const bool square = Pressed(QUJ_PAD_SQUARE);
    if ((Pressed(QUJ_PAD_CIRCLE) || square) && CardListed(card)) {
      GxoPlaySE(0);
      gDesk.card = card;
      gDesk.deleteCard = square;
      kmhobiCloseFriendListWin();
      Go(kNewText);
    } else if (Pressed(QUJ_PAD_CROSS)) {
      GxoPlaySE(2);
      kmhobiCloseFriendListWin();
      Go(kNewKind);
    }
    gDesk.frames = 5;
    return;
  }
  if (kmhobiGetBMTeikeiWinStat() == 0) return;
  const int32_t phrase = kmhobiGetBMTeikeiWinSelect();
  if (Pressed(QUJ_PAD_CIRCLE) && phrase >= 0 && phrase < kmhobiGetBMTeikeiWinNum()) {
    GxoPlaySE(0);
    gDesk.phrase = phrase;
    kmhobiCloseBMTeikeiWin();
    Go(kNewText);
  } else if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    kmhobiCloseBMTeikeiWin();
    Go(kNewKind);
  } else {
    gDesk.frames = 5;
  }
}

// Opens what follows the list choice: the throw-away question or an empty editor for a friend, the
// attachment question for the residents, whose text is already settled by the phrase.
void NewText() {
  if (gDesk.kind == kToFriend) {
    if (!After(3)) return;
    if (gDesk.deleteCard) {
      AskThrowCard(gDesk.card);
    } else {
      kmhobiSetBMEditText("");
      kmhobiOpenBMEditWin();
    }
  } else {
    // The five frames are counted only after the phrase window has closed, so the dialog does not
    // open over it.
    if (kmhobiGetBMTeikeiWinStat() != 0 || !After(5)) return;
    Ask("アイテムを添付しますか？", false);
  }
  Go(kNewTextDone);
}

void NewTextDone() {
  if (gDesk.kind == kToFriend && gDesk.deleteCard) {
    const int32_t yes = Answer();
    if (yes < 0) return;
    if (yes) ThrowCardAway(gDesk.card);
    kmhobiCloseDialog();
    // Yes or no, the mark is cleared and the friend list opens again, so the player can still
    // choose an addressee.
    gDesk.deleteCard = 0;
    Go(kNewOpenList);
  } else if (gDesk.kind == kToFriend) {
    // The editor's state serves as its answer: 0 means the text was accepted and -1 that it was
    // given up, which leads back to the friend list. Any other value keeps waiting.
    const int32_t stat = kmhobiGetBMEditWinStat();
    if (stat == 0) Go(kNewAttachAsk);
    if (stat == -1) Go(kNewOpenList);
  } else {
    const int32_t yes = Answer();
    if (yes < 0) return;
    if (!yes) gDesk.item = -1;
    kmhobiCloseDialog();
    // The residents' question was already asked in NewText, so for them kNewAttachAsk opens the
    // item list directly.
    Go(yes ? kNewAttachAsk : kNewSaveAsk);
  }
}

// Serves two steps. For a friend, kNewAttach answers the question and kNewAttachList runs the item
// list; for the residents, kNewAttach is itself the item list. cancelStep is where cross in the
// list leads, in both cases back to the attachment question.
void NewAttach(int32_t cancelStep) {
  if (gDesk.kind == kToFriend && gDesk.step == kNewAttach) {
    const int32_t yes = Answer();
    if (yes < 0) return;
    if (!yes) gDesk.item = -1;
    kmhobiCloseDialog();
    Go(yes ? kNewAttachOpen : kNewSaveAsk);
    return;
  }
  const int32_t r = AttachList(&gDesk.item);
  if (r == 1) Go(kNewSaveAsk);
  if (r == 0) Go(cancelStep);
}

void NewMail() {
  switch (gDesk.step) {
    case kNewKind:
      if (gDesk.full) {
        Ask("これ以上ボトルメールを作成して保存<n>すると、古いものから削除されますが<n>よろしいですか？", true);
      } else {
        if (!After(5)) return;
        kmhobiOpenBMAddressWin();
        kmhobiSetBMAddressWinCursor(gDesk.kind);
      }
      Go(kNewKindChoice);
      break;
    case kNewKindChoice:
      if (gDesk.full) {
        const int32_t yes = Answer();
        if (yes < 0) return;
        kmhobiCloseDialog();
        // After yes the flag is cleared and kNewKind runs a second time, now opening the addressee
        // kind list. Without this the warning would be asked again and again.
        gDesk.full = 0;
        Go(yes ? kNewKind : kMenuAgain);
      } else if (Pressed(QUJ_PAD_CIRCLE)) {
        GxoPlaySE(0);
        gDesk.kind = kmhobiGetBMAddressWinCursor() == kToResidents ? kToResidents : kToFriend;
        kmhobiCloseBMAddressWin();
        Go(kNewOpenList);
      } else if (Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(2);
        kmhobiCloseBMAddressWin();
        gDesk.kind = kToFriend;
        Go(kMenuAgain);
      }
      break;
    case kNewOpenList:
      if (!After(5)) return;
      if (gDesk.kind == kToFriend) {
        kmhobiOpenFriendListWin();
      } else {
        kmhobiOpenBMTeikeiWin();
      }
      Go(kNewList);
      break;
    case kNewList: NewList(); break;
    case kNewText: NewText(); break;
    case kNewTextDone: NewTextDone(); break;
    case kNewAttachAsk:
      if (!After(5)) return;
      if (gDesk.kind == kToFriend) {
        Ask("アイテムを添付しますか？", false);
      } else {
        hobiOpenItemWinAttach();
      }
      Go(kNewAttach);
      break;
    case kNewAttach: NewAttach(kNewText); break;
    case kNewAttachOpen:
      if (!After(5)) return;
      hobiOpenItemWinAttach();
      Go(kNewAttachList);
      break;
    case kNewAttachList: NewAttach(kNewAttachAsk); break;
    case kNewSaveAsk:
      if (!After(5)) return;
      Ask("保存しますか？", false);
      Go(kNewSave);
      break;
    case kNewSave: {
      const int32_t yes = Answer();
      if (yes < 0) return;
      if (yes) WriteMail();
      kmhobiCloseDialog();
      Go(kMenuAgain);
      break;
    }
    default: break;
  }
}

// ---- Editing a written mail

void ClearEdit() {
  gDesk.newCard = gDesk.newPhrase = -1;
  gDesk.newItem = kNoChange;
  gDesk.editRow = gDesk.attachRow = 0;
  std::memset(gDesk.text, 0, sizeof gDesk.text);
}

// Runs the window that kEditOpenRow opened for the chosen row. Results go into the new fields of
// gDesk, and only the end row passes them on to the mail.
void EditRowStep() {
  switch (gDesk.editRow) {
    case kEditText:
      if (gDesk.kind == kToFriend) {
        const int32_t stat = kmhobiGetBMEditWinStat();
        if (stat == 0) {
          char text[HOBI_BM_TEXT_SIZE + 1] = {};
          kmhobiGetBMEditText(text);
          std::memcpy(gDesk.text, text, sizeof gDesk.text - 1);
          EditGo(kEditOpenMenu);
        } else if (stat == -1) {
          // The editor was given up: gDesk.text keeps what it held before, including a text
          // accepted earlier in the same edit.
          EditGo(kEditOpenMenu);
        }
      } else if (kmhobiGetBMTeikeiWinStat() != 0) {
        const int32_t phrase = kmhobiGetBMTeikeiWinSelect();
        if (Pressed(QUJ_PAD_CIRCLE)) {
          if (phrase < 0 || phrase >= kmhobiGetBMTeikeiWinNum()) {
            GxoPlaySE(2);
            return;
          }
          GxoPlaySE(0);
          gDesk.newPhrase = phrase;
          kmhobiCloseBMTeikeiWin();
          EditGo(kEditOpenMenu);
        } else if (Pressed(QUJ_PAD_CROSS)) {
          GxoPlaySE(2);
          kmhobiCloseBMTeikeiWin();
          EditGo(kEditOpenMenu);
        }
      }
      break;
    case kEditAddressee: {
      if (kmhobiGetFriendListWinStat() == 0) return;
      const int32_t card = kmhobiGetFriendListWinSelect();
      if (Pressed(QUJ_PAD_CIRCLE) && CardListed(card)) {
        GxoPlaySE(0);
        gDesk.newCard = card;
        kmhobiCloseFriendListWin();
        EditGo(kEditOpenMenu);
      } else if (Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(2);
        kmhobiCloseFriendListWin();
        EditGo(kEditOpenMenu);
      } else if (Pressed(QUJ_PAD_SQUARE) && CardListed(card)) {
        GxoPlaySE(0);
        // The card to throw away goes into card, not newCard, so it is not taken for a new
        // addressee. kEditOpenItems then asks the question, because editRow is still the
        // addressee.
        gDesk.card = card;
        kmhobiCloseFriendListWin();
        EditGo(kEditOpenItems);
      }
      break;
    }
    case kEditItem:
      if (Pressed(QUJ_PAD_CIRCLE)) {
        GxoPlaySE(0);
        gDesk.attachRow = kmhobiGetBMAttachWinCursor() == kAttachItem ? kAttachItem : kAttachNone;
        kmhobiCloseBMAttachWin();
        const int32_t carried = kmhobiGetBMItemID(gDesk.written);
        // Removing or replacing the attachment returns the carried item, so room is needed first.
        // With 98 held it can come back as the 99th; with 99 held the message appears and nothing
        // changes.
        if (carried >= 0 && kmwemCountPlayerItem(carried) > kItemStockMax) {
          kmhobiOpenDialog1Hold("このアイテムはもういっぱいです<n>ストックに空きがないとはずせません");
          EditGo(kEditFull);
        } else if (gDesk.attachRow == kAttachNone) {
          gDesk.newItem = -1;
          EditGo(kEditOpenMenu);
        } else {
          EditGo(kEditOpenItems);
        }
      } else if (Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(2);
        kmhobiCloseBMAttachWin();
        gDesk.attachRow = 0;
        EditGo(kEditOpenMenu);
      }
      break;
    default: {  // 終了
      const int32_t yes = Answer();
      if (yes < 0) return;
      if (yes) {
        // Only yes writes the pending changes. Both answers then clear them and lead back to the
        // list of written mails.
        hobiMenuBottleMailApplyEdit(gDesk.written, gDesk.kind, gDesk.newCard, gDesk.newPhrase, gDesk.text,
                                    gDesk.newItem);
      }
      kmhobiCloseDialog();
      ClearEdit();
      EditGo(kEditOpenList);
      break;
    }
  }
}

// One frame of the edit; 0 when the desk's menu comes back.
int32_t Edit() {
  switch (gDesk.editStep) {
    case kEditOpenList:
      if (!After(5)) break;
      kmhobiOpenBMListWin();
      ClearEdit();
      EditGo(kEditList);
      break;
    case kEditList: {
      const int32_t stat = kmhobiGetBMListWinStat();
      if (stat == kListShown && Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(2);
        kmhobiCloseBMListWin();
        EditGo(kEditOpenList);
        // The edit step is already set to reopen the list, so the next visit to the edit row
        // starts from the beginning.
        return 0;
      }
      if (stat != kListMailShown || !Pressed(QUJ_PAD_CIRCLE)) break;
      GxoPlaySE(0);
      const int32_t mail = kmhobiGetBMListWinSelect();
      // The index is checked against the current number of mails before it is used to read the
      // mail's type and text.
      if (mail < 0 || mail >= kmhobiGetBMNum()) break;
      gDesk.written = mail;
      kmhobiCloseBMWReadWin();
      gDesk.kind = kmhobiGetBMType(mail) == kToResidents ? kToResidents : kToFriend;
      const char* text = kmhobiGetBMText(mail);
      // Loads the stored text as the starting point, because saving a friend's mail always writes
      // gDesk.text, even when the text row was never opened. A residents' text is rewritten only
      // when a new phrase is chosen.
      if (gDesk.kind == kToFriend && text) std::strncpy(gDesk.text, text, sizeof gDesk.text - 1);
      kmhobiReleaseBMListWin();
      EditGo(kEditOpenMenu);
      break;
    }
    case kEditOpenMenu:
      // Waits for the reading window that kEditList asked to close. When coming back from a row it
      // is already closed, so just the five frames count.
      if (kmhobiGetBMWReadWinStat() != 0 || !After(5)) break;
      kmhobiOpenBMEditMenuWin();
      kmhobiSetBMEditMenuWinCursor(gDesk.editRow);
      if (gDesk.kind == kToResidents) kmhobiDisableBMEditMenuWinItem(kEditAddressee);
      EditGo(kEditMenu);
      break;
    case kEditMenu:
      if (gDesk.frames < 5) {
        gDesk.frames++;
        break;
      }
      // Cross has no effect in this menu; the edit is left through the end row and its question.
      if (!Pressed(QUJ_PAD_CIRCLE)) break;
      // Disabling the row does not replace this check: mail to the residents has no card, so the
      // addressee row is refused here as well.
      if (kmhobiGetBMEditMenuWinCursor() == kEditAddressee && gDesk.kind == kToResidents) {
        GxoPlaySE(2);
        break;
      }
      GxoPlaySE(0);
      gDesk.editRow = kmhobiGetBMEditMenuWinCursor();
      // Any cursor value outside the four rows is treated as the end row, which asks before it
      // saves.
      if (gDesk.editRow < kEditAddressee || gDesk.editRow > kEditEnd) gDesk.editRow = kEditEnd;
      kmhobiCloseBMEditMenuWin();
      EditGo(kEditOpenRow);
      break;
    case kEditOpenRow:
      if (!After(3)) break;
      if (gDesk.editRow == kEditText && gDesk.kind == kToFriend) {
        kmhobiSetBMEditText(gDesk.text);
        kmhobiOpenBMEditWin();
      } else if (gDesk.editRow == kEditText) {
        kmhobiOpenBMTeikeiWin();
      } else if (gDesk.editRow == kEditAddressee) {
        kmhobiOpenFriendListWin();
      } else if (gDesk.editRow == kEditItem) {
        kmhobiOpenBMAttachWin();
        kmhobiSetBMAttachWinCursor(gDesk.attachRow);
      } else {
        Ask("保存しますか？", false);
      }
      EditGo(kEditRow);
      break;
    case kEditRow: EditRowStep(); break;
    case kEditOpenItems:
      if (!After(5)) break;
      // One step for two rows: the addressee row comes here to throw a card away, the attachment
      // row to choose an item.
      if (gDesk.editRow == kEditAddressee) {
        AskThrowCard(gDesk.card);
      } else {
        hobiOpenItemWinAttach();
      }
      EditGo(kEditItems);
      break;
    case kEditItems:
      if (gDesk.editRow == kEditAddressee) {
        const int32_t yes = Answer();
        if (yes < 0) break;
        if (yes) ThrowCardAway(gDesk.card);
        kmhobiCloseDialog();
        gDesk.newCard = -1;  // the card list changes: an addressee chosen before is dropped
        // Going to kEditOpenRow instead of the menu opens the friend list again, since editRow is
        // still the addressee.
        EditGo(kEditOpenRow);
      } else if (AttachList(&gDesk.newItem) >= 0) {
        EditGo(kEditOpenMenu);
      }
      break;
    case kEditFull:
      if (DialogOpen() && Pressed(QUJ_PAD_CROSS)) {
        kmhobiCloseDialog();
        EditGo(kEditFullClosed);
      }
      break;
    case kEditFullClosed:
      // Waits until the message has gone completely before the edit menu is opened again.
      if (hobiGetDialogStat() != HOBI_DIALOG_NONE) break;
      gDesk.attachRow = 0;
      EditGo(kEditOpenMenu);
      break;
    default: EditGo(kEditOpenList); break;
  }
  return 1;
}

// ---- Reading

void Read() {
  switch (gDesk.step) {
    case kRead:
      if (!After(5)) return;
      kmhobiOpenBMRListWin();
      Go(kReadList);
      break;
    case kReadList: {
      const int32_t stat = kmhobiGetBMRListWinStat();
      if (stat == kListShown && Pressed(QUJ_PAD_CROSS)) {
        GxoPlaySE(2);
        kmhobiCloseBMRListWin();
        Go(kMenuAgain);
      } else if (stat == kListMailShown && Pressed(QUJ_PAD_SQUARE)) {
        GxoPlaySE(0);
        // The selection is noted while the list still exists; its windows are closed and released
        // before the question is asked.
        gDesk.received = kmhobiGetBMRListWinSelect();
        kmhobiCloseBMRReadWin();
        kmhobiReleaseBMRListWin();
        Go(kReadAsk);
      }
      break;
    }
    case kReadAsk:
      if (!After(5)) return;
      Ask("削除しますか？", true);
      Go(kReadAnswer);
      break;
    case kReadAnswer: {
      const int32_t yes = Answer();
      if (yes < 0) return;
      if (yes) kmhobiDelBMRData(gDesk.received);
      kmhobiCloseDialog();
      // Whatever the answer, the list is opened anew, so it is built after a deletion has taken
      // effect.
      Go(kRead);
      break;
    }
    default: break;
  }
}

}  // namespace

int32_t hobiMenuBottleMailCanAttach(int32_t item) {
  if (item < 0) return 0;
  // An equipped item may travel only if another one stays behind: one held and equipped gives 0,
  // two held gives 1. Items not equipped pass without a look at their count.
  return hobiIsItemEquipped(item) == 1 && kmwemCountPlayerItem(item) < 2 ? 0 : 1;
}

// Writes an edit into the stored mail: card and phrase change it only from 0 up, while item also
// knows -1 for removal and kNoChange. It does not test whether the returned item fits; the edit
// step does so before it lets newItem change.
void hobiMenuBottleMailApplyEdit(int32_t mail, int32_t kind, int32_t card, int32_t phrase, const char* text,
                                 int32_t item) {
  if (kind == kToFriend) {
    if (card >= 0) {
      kmhobiSetBMName(mail, kmhobiGetNCBName(card));
      kmhobiSetBMUid(mail, kmhobiGetNCBUid(card));
    }
    kmhobiSetBMText(mail, text);
  } else if (phrase >= 0) {
    char phraseText[256] = {};
    hobiLoadBMTeikeiText();
    kmhobiGetBMTeikeiText(phrase, phraseText);
    kmhobiSetBMText(mail, phraseText);
    GxoClearSectionMem(kPhraseSection);
  }
  if (item == kNoChange) return;
  // the attachment the mail carried comes back; a mail without one gives nothing back
  const int32_t carried = kmhobiGetBMItemID(mail);
  // For example, a mail carrying item 12 and saved with item 20 gives back one 12 and takes one
  // 20. With -1 the 12 comes back and nothing is taken. Choosing the item it already carries gives
  // one and takes one.
  if (carried >= 0) kmwemAddPlayerItemOne(carried);
  if (item >= 0) kmwemDelPlayerItem(item, 1);
  kmhobiSetBMItemID(mail, item);
}

void hobiMenuBottleMailReset() {
  // Zero is a valid index in the lists, so the selections are set to -1 after the fill. The edit
  // step stays at 0, which is kEditOpenList.
  std::memset(&gDesk, 0, sizeof gDesk);
  gDesk.step = kMenu;
  gDesk.card = gDesk.phrase = gDesk.received = gDesk.written = -1;
  gDesk.item = -1;
  ClearEdit();
}

void hobiMenuBottleMailOpen() { kmhobiOpenBMMenuWin(); }

// Runs one frame of the current step. HOBI_PAGE_BACK comes only from Menu on cross, so the page
// cannot be left in the middle of a sequence; each one has to return to the menu first.
int32_t hobiMenuBottleMailUpdate() {
  switch (gDesk.step) {
    case kMenuAgain:
      // Sequences often arrive here with a dialog still closing, so the five frames start once it
      // has gone. The cursor then returns to the row used last.
      if (hobiGetDialogStat() != HOBI_DIALOG_NONE || !After(5)) break;
      kmhobiOpenBMMenuWin();
      kmhobiSetBMMenuWinCursor(gDesk.row);
      Go(kMenu);
      break;
    case kMenu: return Menu();
    case kMenuClosing:
      if (kmhobiGetBMMenuWinStat() != 0) break;
      Go(gDesk.row == kRowNew ? kNewKind : gDesk.row == kRowEdit ? kEdit : kRead);
      break;
    case kEdit:
      if (Edit() == 0) Go(kMenuAgain);
      break;
    case kRead:
    case kReadList:
    case kReadAsk:
    case kReadAnswer: Read(); break;
    // Every step not named above belongs to a new mail; a step added for reading or editing needs
    // its own case here.
    default: NewMail(); break;
  }
  return HOBI_PAGE_STAY;
}

void hobiMenuBottleMailClose() { kmhobiCloseBMMenuWin(); }

// Passes out the raw step numbers, so renumbering the enums changes what callers see.
hobiMenuBottleMailView hobiMenuBottleMailGetView() { return {gDesk.step, gDesk.editStep}; }
