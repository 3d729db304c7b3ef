// Item and shop commands: a resident asks for an item from the belongings list, the shops' buy, sell
// and hair salon lists, the purchase window for a quantity, outfits tried on, a written bottle mail
// thrown into the sea. The commands leave the choice in the work variables; they never move money or
// items themselves.
#include <cstring>

#include "game/comm/hobiBottleMailWin.h"
#include "game/field/qujPlayerItem.h"
#include "game/hobi/hobiItemWin.h"
#include "game/script/scpCommands.h"
#include "game/script/voraScript.h"
#include "game/script/voraWorld.h"
#include "game/state/hobiBottleMail.h"
#include "game/state/tezRoom.h"
#include "game/state/voraBrowserData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"

namespace {

// Each command takes the script position pc and returns pc + 1 to go on, or pc itself to stay on
// the same command and poll again. A window is driven by an open, a wait and a close command that
// share one kind number in argument 0. The wait commands report through work_select, 0 for a
// choice and -1 for cross, and leave the item, count and money in the record E. Later commands
// read those fields back, so the quantity windows, the outfit trial and the hair change need a
// list choice made before them.
constexpr uint32_t kCircle = 0x200, kCross = 0x400;

VoraScriptRecord& E = voraScript;
VoraScriptState& S = voraScriptState;

int32_t FrameEnd(int32_t pc) {
  // The open and close commands raise this flag with their step forward, while a wait command that
  // finishes returns pc + 1 without it.
  S.frame_end = 1;
  return pc + 1;
}

uint32_t Pressed() { return voraWorld().padPressed(0); }

// The model the following commands show for an item: its sub id's model when it has one.
int32_t ItemModel(int32_t item) {
  const int32_t sub = kmwemGetItemDataSubID(item);
  // A sub id of -1 means the item has none, and its plain model id is used instead.
  return sub == -1 ? kmwemGetItemDataModelID(item) : sub;
}

void Choose(int32_t item) {
  // work_item is what the buy and sell windows are opened with later. The count starts at 1 and
  // the quantity window overwrites it.
  E.iItemID = E.work_item = item;
  E.work_num = 1;
  E.iRank = kmwemGetItemDataRank(item);
  E.iItemModelID = ItemModel(item);
}

}  // namespace

int32_t scpItemWin(int32_t pc) {
  switch (voraArg(pc, 0)) {
    case 0: kmhobiOpenItemWin(0xFFFF); break;
    case 1: kmhobiOpenItemWin(0x0001); break;
    case 2: kmhobiOpenItemWin(0x0080); break;
    case 3: kmhobiOpenBMListWinScript(); break;
    default: break;
  }
  return FrameEnd(pc);
}

namespace {

// The written-mail list's wait: the cursor is free every frame; circle on a mail freezes it and lets
// the script go on with that mail (scpBottleProc takes it), cross answers -1.
int32_t WaitWrittenMail(int32_t pc) {
  // Undoes the freeze of an earlier choice, so the script can return to this command while the
  // list is still open.
  kmhobiUnfreezeBMListWin();
  if (kmhobiGetBMListWinStat() != 1) return pc;
  const uint32_t pressed = Pressed();
  // A selection of -1 means no mail is under the cursor, and circle then has no effect. The freeze
  // matters because scpBottleProc reads the cursor again instead of taking the mail from a work
  // variable.
  if ((pressed & kCircle) && kmhobiGetBMListWinSelect() != -1) {
    kmhobiFreezeBMListWin();
    E.work_select = 0;
    return pc + 1;
  }
  if (pressed & kCross) {
    E.work_select = -1;
    return pc + 1;
  }
  return pc;
}

}  // namespace

int32_t scpItemWinWait(int32_t pc) {
  const int32_t k = voraArg(pc, 0);
  if (k == 3) return WaitWrittenMail(pc);
  if (k < 0 || k > 2) return pc;
  // Releases the lock that an earlier choice put on the list, so the same open window can be
  // waited on again.
  kmhobiUnlockItemWin();
  const uint32_t pressed = Pressed();
  // Until the list is fully open, presses are read but dropped.
  if (kmhobiGetItemWinStat() != HOBI_ITEMLIST_OPEN) return pc;
  if (pressed & kCircle) {
    const int32_t slot = kmhobiGetItemWinSelect();
    // An item that may not be given away answers with sound 2 and the wait goes on. The test needs
    // a real slot, so a negative one is left to the check below.
    if (slot >= 0 && !kmhobiIsItemReleasable(slot)) {
      voraWorld().playSe(2);
      return pc;
    }
    const int32_t item = slot < 0 ? -1 : kmwemGetPlayerItemID(slot);
    // Covers both a cursor on no slot and a slot without an item; the wait simply continues.
    if (item < 0) return pc;
    Choose(item);
    kmhobiLockItemWin();
    E.work_select = 0;
    return pc + 1;
  }
  if (pressed & kCross) {
    E.work_select = -1;
    return pc + 1;
  }
  return pc;
}

int32_t scpItemWinClose(int32_t pc) {
  const int32_t k = voraArg(pc, 0);
  // Kinds 0 to 2 are filters of one item window and 3 is the mail list. Any other kind moves on
  // without ending the frame.
  if (k < 0 || k > 3) return pc + 1;
  if (k <= 2)
    kmhobiCloseItemWin();
  else
    kmhobiCloseBMListWin();
  return FrameEnd(pc);
}

int32_t scpShopItemWin(int32_t pc) {
  switch (voraArg(pc, 0)) {
    case 0: kmhobiOpenShopList(0); break;
    case 1: kmhobiOpenSellList(); break;
    case 2: kmhobiOpenShopList(1); break;
    case 3: kmhobiOpenShopList(2); break;
    case 4: kmhobiOpenHairList(); break;
    // Kinds 5 and 6 open a quantity window for work_item, so the list wait that fills it must come
    // first.
    case 5: kmhobiOpenBuyWin(E.work_item); break;
    case 6: kmhobiOpenSellWin(E.work_item); break;
    default: break;
  }
  return FrameEnd(pc);
}

int32_t scpShopItemWinWait(int32_t pc) {
  const int32_t k = voraArg(pc, 0);
  const uint32_t pressed = Pressed();
  switch (k) {
    case 0:
    case 2:
    case 3: {
      kmhobiUnlockShopList();
      if (kmhobiGetShopListStat() != HOBI_ITEMLIST_OPEN) return pc;
      if (pressed & kCircle) {
        const int32_t sel = kmhobiGetShopListSelect();
        if (sel == -1) return pc;
        Choose(sel);
        // Kind 3 also hands over the price, and replaces the sub id model set by Choose with the
        // plain model id.
        if (k == 3) {
          E.work_money = kmhobiGetShopListPrice();
          E.iItemModelID = kmwemGetItemDataModelID(sel);
        }
        kmhobiLockShopList();
        E.work_select = 0;
        return pc + 1;
      }
      break;
    }
    case 1: {
      kmhobiUnlockSellList();
      if (kmhobiGetSellListStat() != HOBI_ITEMLIST_OPEN) return pc;
      if (pressed & kCircle) {
        const int32_t sel = kmhobiGetSellListSelect();
        if (sel == -1) return pc;
        // The list's selection is an item id, but whether it may be sold depends on the belongings
        // slot, which is asked for separately.
        if (!kmhobiIsItemReleasable(hobiGetSellListSlot())) {
          voraWorld().playSe(2);
          return pc;
        }
        Choose(sel);
        kmhobiLockSellList();
        E.work_select = 0;
        return pc + 1;
      }
      break;
    }
    case 4: {
      kmhobiUnlockHairList();
      if (kmhobiGetHairListStat() != HOBI_ITEMLIST_OPEN) return pc;
      if (pressed & kCircle) {
        const int32_t sel = kmhobiGetHairListSelect();
        if (sel == -1) return pc;
        // Choose is not used here: work_num and iRank keep their values, and the model must be the
        // plain id because scpHairChange computes the head number from it.
        E.iItemID = E.work_item = sel;
        E.work_money = kmhobiGetHairListPrice();
        E.iItemModelID = kmwemGetItemDataModelID(sel);
        kmhobiLockHairList();
        E.work_select = 0;
        return pc + 1;
      }
      if (pressed & kCross)
        voraDebugPrintf("kmhobiGetHairListStat() = %d\n", static_cast<int>(kmhobiGetHairListStat()));
      break;
    }
    case 5:
    case 6: {
      if (!kmhobiIsPurchaseWinOpen()) return pc;
      if (pressed & kCircle) {
        const int32_t count = k == 5 ? kmhobiGetBuyWinCount() : kmhobiGetSellWinCount();
        // A sell count of -1 is no valid quantity, so circle is ignored and the window stays.
        if (k == 6 && count == -1) return pc;
        E.work_num = count;
        E.work_money = k == 5 ? kmhobiGetBuyWinTotal() : kmhobiGetSellWinTotal();
        E.work_select = 0;
        return pc + 1;
      }
      break;
    }
    default: return pc;
  }
  // Shared by the kinds that broke out of the switch. A window that is not open yet has already
  // returned above, so cross cannot cancel it early.
  if (pressed & kCross) {
    E.work_select = -1;
    return pc + 1;
  }
  return pc;
}

int32_t scpShopItemWinClose(int32_t pc) {
  switch (voraArg(pc, 0)) {
    case 0:
    case 2:
    case 3: kmhobiCloseShopList(); break;
    case 1:
      kmhobiCloseSellList();
      kmhobiCloseHairList();  // finds the shared list closing and does nothing
      break;
    case 4: kmhobiCloseHairList(); break;
    case 5: kmhobiCloseBuyWin(); break;
    case 6: kmhobiCloseSellWin(); break;
    default: return pc + 1;
  }
  return FrameEnd(pc);
}

int32_t scpHairChange(int32_t pc) {
  // Head numbers start at model 558, so model 561 gives head 3.
  qujPlayerChangeHead(E.iItemModelID - 558);
  kmwemIncHairStyleCount();  // the play record's visit count and its diary milestones
  kmvoraSetEventFlag16(9, static_cast<int16_t>(kmvoraGetEventFlag16(9) + 1));
  return pc + 1;
}

int32_t scpClothTry(int32_t pc) {
  // The category picks the body part and the first model of its range: upper model 493 becomes
  // number 3. The part worn until now is saved before the change. There is one save field, so a
  // trial should be ended before the next one starts.
  switch (kmwemGetItemDataCategory(E.iItemID)) {
    case 8:
      E.iSaveCloth = kmqujGetClothUpper();
      qujPlayerChangeUpper(E.iItemModelID - 490);
      break;
    case 9:
      E.iSaveCloth = kmqujGetClothLower();
      qujPlayerChangeLower(E.iItemModelID - 520);
      break;
    case 10:
      E.iSaveCloth = kmqujGetClothMegane();
      qujPlayerChangeMegane(E.iItemModelID - 550);
      break;
    default: break;
  }
  return pc + 1;
}

int32_t scpClothTryEnd(int32_t pc) {
  // The part to restore is found from iItemID again, so that field must still hold the item that
  // was tried on.
  switch (kmwemGetItemDataCategory(E.iItemID)) {
    case 8: qujPlayerChangeUpper(E.iSaveCloth); break;
    case 9: qujPlayerChangeLower(E.iSaveCloth); break;
    case 10: qujPlayerChangeMegane(E.iSaveCloth); break;
    default: break;
  }
  return pc + 1;
}

int32_t scpBottleProc(int32_t pc) {
  const int32_t chosen = kmhobiGetBMListWinSelect();
  bmdata mail;
  // A mail that is not in the list is neither queued for sending nor deleted.
  if (kmhobiGetBMData(chosen, &mail) < 0) return pc + 1;
  E.work_item = chosen;
  // The mail is written into the stock's place first and then counted by kmvoraAddSendStock; the
  // local copy keeps it usable after the list entry is deleted below.
  std::memcpy(kmvoraGetSendStockTop(), &mail, sizeof mail);
  kmvoraAddSendStock();
  voraDebugPrintf("送信ストック:%d\n", static_cast<int>(kmvoraGetSendStockNum()));
  E.iItemModelID = 454;
  // work_flag tells the script which kind of mail it was. Type 0 also passes on the handle name;
  // for other types work_str is left as it was.
  if (mail.bm_type != 0) {
    E.work_flag = 1;
  } else {
    // strncpy adds no terminator when the name fills its field. The cleared buffer and a length
    // below the size of work_str leave at least one zero at the end.
    std::memset(E.work_str, 0, sizeof E.work_str);
    std::strncpy(E.work_str, mail.handlename,
                 sizeof mail.handlename < sizeof E.work_str ? sizeof mail.handlename : sizeof E.work_str - 1);
    E.work_flag = 0;
  }
  kmhobiDelBMData(chosen);
  E.work_select = 0;
  return pc + 1;
}
