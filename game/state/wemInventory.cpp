// The player's inventory: the visible and the hidden list of 200 slots each.
#include <cstring>

#include "game/state/voraEventFlag.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"

namespace {

constexpr int32_t kSlots = WEM_ITEM_SLOT_MAX;
constexpr int32_t kSoulCategory = 7;

// Outside this code the two lists share one numbering: slots 0-199 are visible, 200-399 hidden. An
// empty slot is id -1 with count 0. Zeroed memory would not do, because 0 is a valid item id.
wemItemSlot wemPlayerItem[kSlots];
wemItemSlot wemPlayerItemHidden[kSlots];
static_assert(sizeof(wemPlayerItem) == 1600 && sizeof(wemPlayerItemHidden) == 1600, "an inventory list is 1600 bytes");

// Every slot starts empty (id -1), before any new game.
[[maybe_unused]] const bool wemItemsCleared = (kmwemClearPlayerItems(), true);

// The category row that keeps an item. The old newspaper and the puzzle piece carry no category in the
// item table; the inventory keeps them by the category rows of their kind (newspaper 4, puzzle piece 5).
int32_t keepingCategory(int32_t id) {
  if (id == 15) return 4;
  if (id == 16) return 5;
  return kmwemGetItemDataCategory(id);
}

bool categoryHas(int32_t id, uint32_t flag) { return kmwemCheckItemCategoryFlag(keepingCategory(id), flag) != 0; }

// The item's category alone picks the list, so adding and deleting an id work on the same list and
// need not search the other one.
wemItemSlot* listOf(int32_t id) {
  return categoryHas(id, WEM_ITEM_CATEGORY_VISIBLE) ? wemPlayerItem : wemPlayerItemHidden;
}

// Slot 0-399 of both lists; nothing outside.
wemItemSlot* slotAt(int32_t slot) {
  // The cast turns a negative slot into a huge number, so one comparison rejects both ends.
  if ((uint32_t)slot >= 2 * kSlots) return nullptr;
  // Slot 205, for example, is entry 5 of the hidden list.
  return slot < kSlots ? &wemPlayerItem[slot] : &wemPlayerItemHidden[slot - kSlots];
}

// The item of a non-empty slot, else -1.
int32_t itemAt(int32_t slot) {
  const wemItemSlot* s = slotAt(slot);
  return s && s->id >= 0 ? s->id : -1;
}

// Returns the slot 0-399 that takes the item, or a negative error code. With change false the same
// checks run but nothing is written, so the Test functions give the answer the real add would give
// in the same state.
int32_t addItem(int32_t id, int32_t n, bool change) {
  if ((uint32_t)id >= WEM_ITEM_MAX) return WEM_ITEM_ERR_ID;
  if (n < 1 || n > WEM_ITEM_STACK_MAX) return WEM_ITEM_ERR_COUNT;
  wemItemSlot* list = listOf(id);
  const bool stack = categoryHas(id, WEM_ITEM_CATEGORY_STACK);
  const bool unique = categoryHas(id, WEM_ITEM_CATEGORY_UNIQUE);
  if (change && kmwemGetItemDataCategory(id) == kSoulCategory) kmwemIncPlayerSoul(n);
  if (!stack && n != 1) return WEM_ITEM_ERR_NOTSTACK;
  if (unique && n != 1) return WEM_ITEM_ERR_NOTONE;

  int32_t held = -1, empty = -1;
  for (int32_t i = 0; i < kSlots; i++) {
    // One pass finds the lowest slot already holding the item and the lowest empty one; the cases
    // below choose between them.
    if (held < 0 && list[i].id == id) held = i;
    if (empty < 0 && list[i].id == -1) empty = i;
  }
  int32_t result;
  if (unique) {
    result = held >= 0 ? WEM_ITEM_ERR_UNIQUE : empty < 0 ? WEM_ITEM_ERR_NOROOM : empty;
    if (result >= 0 && change) list[empty] = {id, n};
  } else if (stack && held >= 0) {
    // A stack grows only in the slot that holds it and never spills into a second one. With the
    // limit of 99, 95 held plus 4 fits, while 95 plus 5 is refused as a whole.
    result = list[held].count + n <= WEM_ITEM_STACK_MAX ? held : WEM_ITEM_ERR_STACK;
    if (result >= 0 && change) list[held].count += n;
  } else {
    // Reached by a stacking item not yet held and by a plain item, held or not. Plain items
    // therefore take a new slot each time, and one id can fill several slots with count 1.
    result = empty < 0 ? WEM_ITEM_ERR_NOROOM : empty;
    if (result >= 0 && change) list[empty] = {id, stack ? n : 1};
  }
  if (change && kmwemCheckItemDataFlag(id, WEM_ITEM_FLAG_PAWNSHOP)) kmvoraSetPawnshopFlag(id);
  if (result < 0) return result;
  // Moves an index of the hidden list up by 200, the numbering slotAt expects. Error codes have
  // already returned above, so they are not shifted.
  return list == wemPlayerItemHidden ? result + kSlots : result;
}

// A result above zero is the number of slots that held the item before the call, not the amount
// removed. With change false nothing is written.
int32_t delItem(int32_t id, int32_t n, bool change) {
  if ((uint32_t)id >= WEM_ITEM_MAX) return WEM_ITEM_ERR_ID;
  if (n < 1 || n > WEM_ITEM_STACK_MAX) return WEM_ITEM_ERR_COUNT;
  if (!categoryHas(id, WEM_ITEM_CATEGORY_REMOVABLE)) return WEM_ITEM_ERR_UNIQUE;
  wemItemSlot* list = listOf(id);
  int32_t holding[kSlots];
  int32_t count = 0;
  for (int32_t i = 0; i < kSlots; i++)
    if (list[i].id == id) holding[count++] = i;
  if (count == 0) return WEM_ITEM_ERR_ID;
  if (categoryHas(id, WEM_ITEM_CATEGORY_STACK)) {
    wemItemSlot& s = list[holding[0]];
    if (s.count < n) return WEM_ITEM_ERR_STACK;
    if (change) {
      // Taking the full count must also reset the id to -1, or the slot would still look occupied
      // to the searches.
      if (s.count == n)
        s = {-1, 0};
      else
        s.count -= n;
    }
  } else {
    // Each slot of a non-stacking item counts as one unit. With three slots held and n = 2, the
    // two lowest are emptied and 3 is returned. The list is not closed up; addItem refills the
    // gaps.
    if (count < n) return WEM_ITEM_ERR_NOROOM;
    if (change)
      for (int32_t k = 0; k < n; k++) list[holding[k]] = {-1, 0};
  }
  return count;
}

// Takes from one given slot, whereas delItem searches by id, and returns the amount n on success.
int32_t delSlot(int32_t slot, int32_t n, bool change) {
  wemItemSlot* s = slotAt(slot);
  if (!s) return WEM_ITEM_ERR_ID;
  if (n < 1 || n > WEM_ITEM_STACK_MAX) return WEM_ITEM_ERR_COUNT;
  // The slot's own item decides, in either list; an empty slot holds too few.
  if (s->id >= 0 && !categoryHas(s->id, WEM_ITEM_CATEGORY_REMOVABLE)) return WEM_ITEM_ERR_UNIQUE;
  if (s->id < 0 || s->count < n) return WEM_ITEM_ERR_NOROOM;
  if (change) {
    // The check above guarantees at least n in the slot, so the count ends at exactly 0 when the
    // slot is emptied, as an empty slot requires.
    s->count -= n;
    if (s->count <= 0) s->id = -1;
  }
  return n;
}

// Counts occupied slots, not units: a stack of 99 counts as 1.
int32_t countSlots(const wemItemSlot* list) {
  int32_t n = 0;
  for (int32_t i = 0; i < kSlots; i++)
    if (list[i].id != -1) n++;
  return n;
}

// A list read back from a save file: an item id outside the table empties its slot, counts are kept
// within 0-99.
void checkList(wemItemSlot* list, const char* name) {
  for (int32_t i = 0; i < kSlots; i++) {
    wemItemSlot& s = list[i];
    // The value -1 is a valid empty slot and passes; the cast makes any other negative id fail the
    // upper limit too.
    if (s.id != -1 && (uint32_t)s.id >= WEM_ITEM_MAX) {
      GxoPrintf("kmwem %s: slot %d item %d refused\n", name, i, s.id);
      s = {-1, 0};
    }
    if (s.id == -1) s.count = 0;
    if (s.count < 0) s.count = 0;
    if (s.count > WEM_ITEM_STACK_MAX) s.count = WEM_ITEM_STACK_MAX;
  }
}

void setList(wemItemSlot* list, const void* data, int32_t size, const char* name) {
  // Both lists are measured against the visible one, which works because the assert above fixes
  // them at the same size. A wrong size leaves the current list untouched.
  if (size != (int32_t)sizeof wemPlayerItem) {
    GxoPrintf("kmwem %s Error\n", name);
    return;
  }
  std::memcpy(list, data, sizeof wemPlayerItem);  // the block may lie at any alignment
  checkList(list, name);
  GxoPrintf("kmwem %s\n", name);
}

}  // namespace

int32_t kmwemGetPlayerItemID(int32_t slot) { return itemAt(slot); }
int32_t kmwemGetPlayerItemNum(int32_t slot) { return itemAt(slot) >= 0 ? slotAt(slot)->count : 0; }
const char* kmwemGetPlayerItemName(int32_t slot) { return kmwemGetItemDataName(itemAt(slot)); }
const char* kmwemGetPlayerItemDescription(int32_t slot) { return kmwemGetItemDataDescription(itemAt(slot)); }
int32_t kmwemGetPlayerItemPrice(int32_t slot) { return kmwemGetItemDataPrice(itemAt(slot)); }
int32_t kmwemGetPlayerItemRank(int32_t slot) { return kmwemGetItemDataRank(itemAt(slot)); }
int32_t kmwemGetPlayerItemColor(int32_t slot) { return kmwemGetItemDataColor(itemAt(slot)); }
int32_t kmwemGetPlayerItemCategory(int32_t slot) { return kmwemGetItemDataCategory(itemAt(slot)); }
int32_t kmwemGetPlayerItemFortunePoint(int32_t slot, int32_t kind) {
  return kmwemGetItemDataFortunePoint(itemAt(slot), kind);
}
int32_t kmwemGetPlayerItemColorPoint(int32_t slot) { return kmwemGetItemDataColorPoint(itemAt(slot)); }
int32_t kmwemGetPlayerItemModelID(int32_t slot) { return kmwemGetItemDataModelID(itemAt(slot)); }

// Adds up the counts over both lists. The test for id >= 0 keeps an id of -1 from matching the
// empty slots.
int32_t kmwemCountPlayerItem(int32_t id) {
  int32_t n = 0;
  for (int32_t slot = 0; slot < 2 * kSlots; slot++)
    if (slotAt(slot)->id == id && id >= 0) n += slotAt(slot)->count;
  return n;
}

// Searches the visible list first and returns the lowest matching slot. Without the check for
// negative ids, -1 would find the first empty slot.
int32_t kmwemGetPlayerItemSlot(int32_t id) {
  if (id < 0) return -1;
  for (int32_t slot = 0; slot < 2 * kSlots; slot++)
    if (slotAt(slot)->id == id) return slot;
  return -1;
}

// The first item id in the table with this model decides; the result is that item's slot, or -1 if
// it is not held.
int32_t kmwemGetPlayerItemSlotByModel(int32_t model) {
  for (int32_t id = 0; id < WEM_ITEM_MAX; id++)
    if (kmwemGetItemDataModelID(id) == model) return kmwemGetPlayerItemSlot(id);
  return -1;
}

int32_t kmwemCountPlayerItemSlots() { return countSlots(wemPlayerItem); }
int32_t kmwemCountPlayerHiddenItemSlots() { return countSlots(wemPlayerItemHidden); }

int32_t kmwemAddPlayerItem(int32_t id, int32_t n) { return addItem(id, n, true); }
int32_t kmwemAddPlayerItemOne(int32_t id) { return addItem(id, 1, true); }
int32_t kmwemAddPlayerItemCode(const char* code) {
  // Packs four characters with the first in the top byte, so "ABCD" becomes 0x41424344. The casts
  // to uint8_t stop characters above 0x7F from spreading their sign into the other bytes. Four
  // bytes are read whatever they contain, so code must point to at least four.
  const int32_t want = (int32_t)((uint32_t)(uint8_t)code[0] << 24 | (uint32_t)(uint8_t)code[1] << 16 |
                                 (uint32_t)(uint8_t)code[2] << 8 | (uint32_t)(uint8_t)code[3]);
  for (int32_t id = 0; id < WEM_ITEM_MAX; id++)
    if (kmwemGetItemDataCode(id) == want) return addItem(id, 1, true);
  return WEM_ITEM_ERR_ID;
}
int32_t kmwemTestAddPlayerItem(int32_t id, int32_t n) { return addItem(id, n, false); }
int32_t kmwemTestAddPlayerItemOne(int32_t id) { return addItem(id, 1, false); }
int32_t kmwemDelPlayerItem(int32_t id, int32_t n) { return delItem(id, n, true); }
int32_t kmwemDelPlayerItemOne(int32_t id) { return delItem(id, 1, true); }
int32_t kmwemTestDelPlayerItem(int32_t id, int32_t n) { return delItem(id, n, false); }
int32_t kmwemTestDelPlayerItemOne(int32_t id) { return delItem(id, 1, false); }
int32_t kmwemDelPlayerItemSlot(int32_t slot, int32_t n) { return delSlot(slot, n, true); }
int32_t kmwemDelPlayerItemSlotOne(int32_t slot) { return delSlot(slot, 1, true); }
int32_t kmwemTestDelPlayerItemSlot(int32_t slot, int32_t n) { return delSlot(slot, n, false); }
int32_t kmwemTestDelPlayerItemSlotOne(int32_t slot) { return delSlot(slot, 1, false); }

int32_t kmwemUsePlayerItem() {
  GxoPrintf("Use Item:Now NoSupported!! sorry!!\n");
  return 0;
}

// Also runs during static initialization through wemItemsCleared, so it must not depend on
// anything set up later.
void kmwemClearPlayerItems() {
  for (int32_t i = 0; i < kSlots; i++) {
    wemPlayerItem[i] = {-1, 0};
    wemPlayerItemHidden[i] = {-1, 0};
  }
}

void* kmwemGetSavePlayerItem(int32_t* size) {
  *size = (int32_t)sizeof wemPlayerItem;
  return wemPlayerItem;
}

void kmwemSetSavePlayerItem(const void* data, int32_t size) { setList(wemPlayerItem, data, size, "SetSavePlayerItem"); }

void* kmwemGetSavePlayerItemHidden(int32_t* size) {
  *size = (int32_t)sizeof wemPlayerItemHidden;
  return wemPlayerItemHidden;
}

void kmwemSetSavePlayerItemHidden(const void* data, int32_t size) {
  setList(wemPlayerItemHidden, data, size, "SetSavePlayerItemHidden");
}
