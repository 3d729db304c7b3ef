// The main menu's belongings and furniture pages (see hobiMenuItem.h).
#include "game/menu/hobiMenuItem.h"

#include <cstdio>
#include <cstring>

#include "game/coop/hobiLanCntDwn.h"
#include "game/events/bixGuardAngel.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujPlayerItem.h"
#include "game/field/qujPlayerTravel.h"
#include "game/field/qujWarpDoor.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiFieldInfo.h"
#include "game/hobi/hobiItemWin.h"
#include "game/menu/hobiMainMenu.h"
#include "game/state/voraShop.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoSfx.h"

namespace {

// Runs the belongings page and the furniture pages. The belongings page is a step machine over
// gPage: the player picks an action, then an item from a window filtered for that action, and the
// effect plays out through messages or player motions before the item window returns. The chosen
// slot and item id are stored at the choice, since later steps need them after the window has
// closed or the item is gone. The furniture pages keep no state of their own and work directly on
// the item window. Results such as HOBI_PAGE_CLOSE tell the menu when a page is done.
enum Step : int32_t {
  kActions = 0,      // the action list
  kOpenItems = 1,    // five frames, then the belongings of the action
  kItems = 2,        // the belongings window
  kBackToList = 3,   // five frames, then the action list again
  kEffect = 4,       // five frames, then the action's effect
  kMessage = 5,      // the effect's message or question
  kThrown = 6,       // the question has closed: the item is thrown away
  kThrownShown = 7,  // the message of the thrown item until it has closed
  kUsed = 8,         // the soul orb's message has closed: a level-up goes on
  kLevelUp = 9,      // until the level-up has ended
};

constexpr int32_t kLastLevel = 50;
// Item window filters indexed by action, in the order of the list rows. The last one belongs to
// quitting, which leaves the page before a window is opened.
constexpr uint32_t kMasks[HOBI_ITEM_ACTIONS] = {0xffff, 0x800000, 0x80, 0x2, 0x40, 0xffff, 0xffff, 0};
constexpr int32_t kLuckyAll = 37;  // the lucky item that raises every fortune alike

// `item` stays valid for messages after the item has left `slot`. `levels` is what the last soul
// orb gained and decides whether a level-up follows its message. `list` is -1 while closed.
struct Page {
  int32_t step, action, slot, item, levels, frames, list;
};
Page gPage = {kActions, 0, -1, -1, 0, 0, -1};

bool Pressed(uint32_t bit) { return (qujPadState.pressed[0] & bit) != 0; }

void Go(int32_t step) {
  gPage.step = step;
  gPage.frames = 0;
}

// Five frames counted with the belongings window closed.
bool Waited() { return kmhobiGetItemWinStat() == HOBI_ITEMLIST_CLOSED && ++gPage.frames >= 5; }

// Only whether a cell was found matters here; its coordinates are dropped.
bool NoFreeCell() {
  int32_t x, z;
  return qujPlayerFindPutCell(&x, &z) == 0;
}

// Eating and putting down are refused on the co-op island, and putting down also when no cell is
// free. The answer is used to grey out the rows and again when one is chosen, as conditions may
// have changed since the list opened.
bool Refused(int32_t action) {
  const bool island = hobiMainMenuIsCoopIsland() != 0;
  if (action == HOBI_ITEM_EAT) return island;
  if (action == HOBI_ITEM_PUT) return island || NoFreeCell();
  return false;
}

void OpenList(int32_t cursor) {
  const float box[4] = {32, 40, -20, 96};
  // The row under the cursor becomes the action, so these labels must stay in the order of the
  // HOBI_ITEM_ values.
  gPage.list = hobiCreateMenuWin(0, box, 0, "見る<n>像を見る<n>使う<n>食べる<n>力の解放<n>置く<n>捨てる<n>やめる");
  hobiOpenMenuWin(gPage.list);
  hobiSetMenuWinCursor(gPage.list, cursor);
  for (int32_t row : {int32_t(HOBI_ITEM_EAT), int32_t(HOBI_ITEM_PUT)})
    if (Refused(row)) hobiDisableMenuWinItem(gPage.list, row);
}

void CloseList() {
  hobiCloseMenuWin(gPage.list);
  gPage.list = -1;
}

bool Lan() { return hobiMainMenuIsLanAtOpening() != 0; }

int32_t ChooseAction() {
  if (Pressed(QUJ_PAD_CIRCLE)) {
    const int32_t row = hobiGetMenuWinCursor(gPage.list);
    if (row < 0 || row >= HOBI_ITEM_ACTIONS || Refused(row)) {
      GxoPlaySE(2);
      return HOBI_PAGE_STAY;
    }
    GxoPlaySE(0);
    // Quitting clears the action and leaves the list open; hobiMenuItemClose is what closes it.
    if (row == HOBI_ITEM_QUIT) {
      gPage.action = 0;
      return HOBI_PAGE_BACK;
    }
    gPage.action = row;
    // With a LAN session the countdown is hidden while items are browsed, and kBackToList shows it
    // again.
    if (Lan()) kmhobiShowLANCntDwn(0);
    CloseList();
    Go(kOpenItems);
  } else if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    return HOBI_PAGE_BACK;
  }
  return HOBI_PAGE_STAY;
}

int32_t PutDown() {
  if (kmhobiIsItemReleasable(gPage.slot) != 1) {
    GxoPlaySE(2);
    return HOBI_PAGE_STAY;
  }
  GxoPlaySE(0);
  kmhobiCloseItemWin();
  // The sub id names what is put down where there is one; a negative value means the model id is
  // used instead.
  const int32_t sub = kmwemGetItemDataSubID(gPage.item);
  qujPlayerStartPut(sub >= 0 ? sub : kmwemGetItemDataModelID(gPage.item));
  kmhobiRemoveOneItem(gPage.slot);
  gPage.action = 0;
  // The step goes back to the start now, because the page ends here and gets no further update to
  // do it.
  Go(kActions);
  return HOBI_PAGE_CLOSE;  // the menu closes and the player puts the item down
}

int32_t ChooseItem() {
  if (kmhobiGetItemWinStat() != HOBI_ITEMLIST_OPEN) return HOBI_PAGE_STAY;
  if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    kmhobiCloseItemWin();
    Go(kBackToList);
    return HOBI_PAGE_STAY;
  }
  // The actions before HOBI_ITEM_USE only look at items, so circle does nothing for them and cross
  // is the way out.
  if (!Pressed(QUJ_PAD_CIRCLE) || gPage.action < HOBI_ITEM_USE) return HOBI_PAGE_STAY;
  const int32_t slot = kmhobiGetItemWinSelect();
  if (slot < 0) return HOBI_PAGE_STAY;
  gPage.slot = slot;
  gPage.item = kmwemGetPlayerItemID(slot);
  switch (gPage.action) {
    case HOBI_ITEM_USE:
      GxoPlaySE(0);
      kmhobiCloseItemWin();
      // The orb leaves the belongings at once; Effect works from the stored item id.
      kmhobiRemoveOneItem(slot);
      Go(kEffect);
      break;
    case HOBI_ITEM_EAT:
      GxoPlaySE(0);
      kmhobiCloseItemWin();
      // The model id has to be read while the food is still in its slot, so this comes before the
      // removal.
      qujPlayerStartEat(kmwemGetPlayerItemModelID(slot));
      kmhobiRemoveOneItem(slot);
      Go(kEffect);
      break;
    case HOBI_ITEM_RELEASE:
      GxoPlaySE(0);
      // The lucky item takes effect before its message, and unlike the orb and the food it is not
      // removed here.
      kmhobiApplyLuckyItem(slot);
      kmhobiCloseItemWin();
      Go(kEffect);
      break;
    case HOBI_ITEM_PUT: return PutDown();
    case HOBI_ITEM_THROW:
      // Nothing is removed yet: the item goes only after the question in Message is answered with
      // yes.
      if (kmhobiIsItemReleasable(slot) != 1) {
        GxoPlaySE(2);
        break;
      }
      GxoPlaySE(0);
      kmhobiCloseItemWin();
      Go(kEffect);
      break;
    default: break;
  }
  return HOBI_PAGE_STAY;
}

int32_t Effect() {
  if (gPage.frames < 5) {
    gPage.frames++;
    return HOBI_PAGE_STAY;
  }
  char text[512];
  switch (gPage.action) {
    case HOBI_ITEM_USE: {
      const int32_t level = kmwemGetPlayerLevel();
      // At the last level an orb gives no energy, so nothing is added and the message says so.
      const int32_t energy = level >= kLastLevel ? 0 : kmvoraGetSoulExp(gPage.item);
      gPage.levels =
          hobiMenuSoulOrbText(level, kmwemGetPlayerExp(), energy, kmwemGetPlayerNickName(), text, sizeof text);
      // Added only after the text is built, because hobiMenuSoulOrbText adds the energy to the
      // experience itself and would otherwise count it twice.
      if (level < kLastLevel) kmwemIncPlayerExp(energy);
      kmhobiOpenDialog1Hold(text);
      Go(kMessage);
      break;
    }
    case HOBI_ITEM_EAT:
      // The step is kept until the motion ends, so this is asked again on each update.
      if (qujPlayerIsEating()) break;
      // What was eaten can leave the player without HP; then the menu closes instead of returning
      // to the items.
      if (kmwemGetPlayerHP() < 1) {
        gPage.action = 0;
        Go(kActions);
        return HOBI_PAGE_CLOSE;
      }
      qujPlayerPlayMotion(1, 1);
      kmhobiShowFieldInfo();
      // Eating has no message of its own, so the item window comes straight back.
      Go(kOpenItems);
      break;
    case HOBI_ITEM_RELEASE:
      hobiMenuLuckyItemText(gPage.item, text, sizeof text);
      hobiOpenDialog(text, HOBI_DIALOG_BUTTON, 1);
      Go(kMessage);
      break;
    case HOBI_ITEM_THROW:
      kmhobiOpenDialog2Hold("本当に捨てますか？");
      Go(kMessage);
      break;
    default: Go(kOpenItems); break;
  }
  return HOBI_PAGE_STAY;
}

void Message() {
  const bool open = hobiGetDialogStat() == HOBI_DIALOG_OPEN;
  if (gPage.action == HOBI_ITEM_THROW) {
    if (!open || !Pressed(QUJ_PAD_CIRCLE)) return;
    // Selection 0 is yes. The question answers to circle alone, and a no returns to the items with
    // nothing removed.
    const bool yes = kmhobiGetDialog2Select() == 0;
    if (yes) kmhobiRemoveOneItem(gPage.slot);
    kmhobiCloseDialog();
    Go(yes ? kThrown : kOpenItems);
    return;
  }
  if (open && Pressed(QUJ_PAD_CROSS)) {
    kmhobiCloseDialog();
    // Only a soul orb needs the extra step, where a level-up may follow once the message is gone.
    Go(gPage.action == HOBI_ITEM_USE ? kUsed : kOpenItems);
  }
}

bool DialogClosed() { return hobiGetDialogStat() == HOBI_DIALOG_NONE; }

}  // namespace

// Writes the message for an orb and returns how many levels it brings, without changing the
// player. Level energies are totals from the start, not the cost of a single step.
int32_t hobiMenuSoulOrbText(int32_t level, int32_t exp, int32_t energy, const char* nickname, char* out, int32_t size) {
  if (!nickname) nickname = "";
  if (level >= kLastLevel) {
    std::snprintf(out, size_t(size), "%sはこれ以上、<n>レベルがあがらないようだ", nickname);
    return 0;
  }
  // Several levels can be gained at once. If level 4 took 120 and level 5 took 200, a level 3
  // player with 100 gaining 50 would have 150: one level gained and 50 still needed for the next.
  const int32_t total = exp + energy;
  int32_t gained = 0;
  while (level + gained + 1 <= kLastLevel && total >= hobiGetLevelEnergy(level + gained + 1)) gained++;
  if (gained == 0) {
    std::snprintf(out, size_t(size), "%dのエネルギーを得た<n>次の段階に成長するには、<n>%dのエネルギーが必要だ", energy,
                  hobiGetLevelEnergy(level + 1) - total);
  } else if (level + gained < kLastLevel) {
    std::snprintf(out, size_t(size),
                  "%dのエネルギーを得た<n>%d段階に成長した<n>次の段階に成長するには、<n>%dのエネルギーが必要だ", energy,
                  level + gained, hobiGetLevelEnergy(level + gained + 1) - total);
  } else {
    // reaching the last level, from level 49 or in one jump from below: no next level to name
    std::snprintf(out, size_t(size),
                  "%dのエネルギーを得た<n>%d段階に成長した<n>%sはこれ以上、<n>レベルがあがらないようだ", energy,
                  level + gained, nickname);
  }
  return gained;
}

void hobiMenuLuckyItemText(int32_t item, char* out, int32_t size) {
  const char* name = kmwemGetItemDataName(item);
  if (!name) name = "";
  int32_t kinds[6], values[6], n = 0;
  for (int32_t k = 0; k < 6; k++) {
    const int32_t v = kmwemGetItemDataFortunePoint(item, k);
    // Only fortunes the item raises are kept, packed at the front of the arrays with their kind
    // beside them.
    if (v > 0) {
      kinds[n] = k;
      values[n++] = v;
    }
  }
  if (item == kLuckyAll) {
    // One line stands for all six kinds, so the first value found speaks for the rest.
    std::snprintf(out, size_t(size), "%sを身につけた<n>すべての運の値が%d上がった", name, n > 0 ? values[0] : 0);
    return;
  }
  int32_t at = std::snprintf(out, size_t(size), "%sを身につけた<n>", name);
  // snprintf returns the length it wanted to write, so `at` can pass `size` when the text is cut.
  // The test then ends the loop before the remaining size turns negative.
  for (int32_t i = 0; i < n && at >= 0 && at < size; i++) {
    const char* kind = kmbixGetFortuneName(kinds[i]);
    at += std::snprintf(out + at, size_t(size - at), "%s%sの値が%d上がった", i > 0 ? "<n>" : "", kind ? kind : "",
                        values[i]);
  }
}

// The list handle is forgotten without closing its window, so an open list needs hobiMenuItemClose
// first.
void hobiMenuItemReset() { gPage = {kActions, 0, -1, -1, 0, 0, -1}; }

void hobiMenuItemOpen() {
  OpenList(0);
  gPage.step = kActions;
}

int32_t hobiMenuItemUpdate() {
  switch (gPage.step) {
    case kActions: return ChooseAction();
    case kOpenItems:
      if (!Waited()) break;
      kmhobiOpenItemWin(kMasks[gPage.action]);
      Go(kItems);
      break;
    case kItems: return ChooseItem();
    case kBackToList:
      if (!Waited()) break;
      if (Lan() && kmhobiIsLANCntDwnShown() == 0) kmhobiShowLANCntDwn(1);
      // The action gives the cursor its row and is cleared only afterwards.
      OpenList(gPage.action);
      gPage.action = 0;
      Go(kActions);
      break;
    case kEffect: return Effect();
    case kMessage: Message(); break;
    case kThrown:
      // The question has to be gone before the next dialog opens. The name comes from the stored
      // id, as the item has already been removed.
      if (!DialogClosed()) break;
      {
        char text[128];
        const char* name = kmwemGetItemDataName(gPage.item);
        std::snprintf(text, sizeof text, "%sを捨てた", name ? name : "");
        hobiOpenDialog(text, HOBI_DIALOG_BUTTON, 0);
      }
      Go(kThrownShown);
      break;
    case kThrownShown:
      if (DialogClosed()) Go(kOpenItems);
      break;
    case kUsed:
      if (!DialogClosed()) break;
      // Without a gained level there is nothing to play and the items return at once; otherwise
      // the level-up resumes and kLevelUp waits for its end.
      if (gPage.levels == 0) {
        Go(kOpenItems);
      } else {
        qujPlayerResumeLevelUp();
        Go(kLevelUp);
      }
      break;
    case kLevelUp:
      if (qujPlayerIsLevelUp() != 0) break;
      kmhobiShowFieldInfo();
      Go(kOpenItems);
      break;
    default: Go(kActions); break;
  }
  return HOBI_PAGE_STAY;
}

void hobiMenuItemClose() { CloseList(); }

hobiMenuItemView hobiMenuItemGetView() { return {gPage.step, gPage.action, gPage.list, gPage.levels}; }

// ---- Furniture pages

namespace {

// One row per furniture kind: the item window filter, the id of its first item and the function
// that changes the piece. The ids of a kind are taken as consecutive.
struct Furniture {
  uint32_t mask;
  int32_t firstItem;
  void (*set)(int32_t n);
};
constexpr Furniture kFurniture[8] = {
    {0x4000, 158, qujChangeFurnitureCloset}, {0x10000, 178, qujChangeFurnitureDesk},
    {0x1000, 138, qujChangeFurnitureBed},    {0x80000, 208, qujChangeFurnitureCurtain},
    {0x8000, 168, qujChangeFurnitureStand},  {0x20000, 188, qujChangeFurnitureMirror},
    {0x40000, 198, qujChangeFurnitureWall},  {0x2000, 148, qujChangeFurnitureFloor},
};
// A kind outside 0 to 7 falls back to the first row, the closet.
const Furniture& Kind(int32_t kind) { return kFurniture[kind >= 0 && kind < 8 ? kind : 0]; }

}  // namespace

void hobiMenuFurnitureOpen(int32_t kind) { kmhobiOpenItemWin(Kind(kind).mask); }

int32_t hobiMenuFurnitureUpdate(int32_t kind) {
  if (kmhobiGetItemWinStat() != HOBI_ITEMLIST_OPEN) return HOBI_PAGE_STAY;
  if (Pressed(QUJ_PAD_CIRCLE)) {
    const int32_t slot = kmhobiGetItemWinSelect();
    const int32_t item = kmwemGetPlayerItemID(slot);
    // A piece already in use is refused, and the window stays open for another choice.
    if (slot >= 0 && hobiIsItemEquipped(item) == 1) {
      GxoPlaySE(2);
      return HOBI_PAGE_STAY;
    }
    GxoPlaySE(0);
    if (slot < 0) return HOBI_PAGE_STAY;
    qujPlayerStartEquipMsg(kmwemGetPlayerItemModelID(slot));
    // The setter takes the position within the kind, not the item id: closet item 163 becomes 163
    // - 158 = 5.
    Kind(kind).set(item - Kind(kind).firstItem);
    return HOBI_PAGE_FURNITURE_CLOSE;
  }
  if (Pressed(QUJ_PAD_CROSS)) {
    GxoPlaySE(2);
    return HOBI_PAGE_BACK;
  }
  return HOBI_PAGE_STAY;
}

void hobiMenuFurnitureClose(int32_t /*kind*/) { kmhobiCloseItemWin(); }
