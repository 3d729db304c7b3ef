// The item table (289 constant rows), the category table (27 rows) and the player's inventory: a
// visible and a hidden list of 200 slots each. Inventory slot numbers 0-199 address the visible list,
// 200-399 the hidden list.
#pragma once

#include <cstdint>

enum {
  WEM_ITEM_MAX = 289,
  WEM_ITEM_CATEGORY_MAX = 27,
  WEM_ITEM_SLOT_MAX = 200,
  WEM_ITEM_STACK_MAX = 99,
};

// Category flags used by the inventory.
enum : uint32_t {
  WEM_ITEM_CATEGORY_STACK = 0x20,
  WEM_ITEM_CATEGORY_UNIQUE = 0x40,
  WEM_ITEM_CATEGORY_VISIBLE = 0x400,
  WEM_ITEM_CATEGORY_REMOVABLE = 0x1000,
};

// Item flags: adding the item sets its pawnshop flag; the items of the throw and return events.
enum : uint32_t {
  WEM_ITEM_FLAG_THROW = 0x8,
  WEM_ITEM_FLAG_RETURN = 0x10,
  WEM_ITEM_FLAG_PAWNSHOP = 0x200,
};

// Inventory results.
enum {
  WEM_ITEM_ERR_NOROOM = -1,
  WEM_ITEM_ERR_STACK = -2,
  WEM_ITEM_ERR_UNIQUE = -3,
  WEM_ITEM_ERR_ID = -4,
  WEM_ITEM_ERR_COUNT = -5,
  WEM_ITEM_ERR_NOTSTACK = -6,
  WEM_ITEM_ERR_NOTONE = -7,
};

struct wemItemSlot {
  int32_t id;  // -1 empty
  int32_t count;
};
static_assert(sizeof(wemItemSlot) == 8, "an inventory slot is two 32-bit values");

// Item table.
const char* kmwemGetItemDataName(int32_t id);
const char* kmwemGetItemDataDescription(int32_t id);
int32_t kmwemGetItemDataPrice(int32_t id);
int32_t kmwemGetItemDataRank(int32_t id);
int32_t kmwemGetItemDataColor(int32_t id);
int32_t kmwemGetItemDataCategory(int32_t id);
int32_t kmwemGetItemDataFortunePoint(int32_t id, int32_t kind);
int32_t kmwemGetItemDataColorPoint(int32_t id);
int32_t kmwemGetItemDataModelID(int32_t id);
int32_t kmwemGetItemDataSubID(int32_t id);
int32_t kmwemGetItemDataCode(int32_t id);
int32_t kmwemCheckItemDataFlag(int32_t id, uint32_t mask);
int32_t kmwemConvIDModel2ItemData(int32_t model);
int32_t kmwemConvIDSub2ItemData(int32_t sub);
int32_t kmwemFindItemDataCode(const char* code);
int32_t kmwemCheckItemCategoryFlag(int32_t category, uint32_t mask);
const char* kmwemGetItemCategoryName(int32_t category);
int32_t kmwemGetItemCategoryTab(int32_t category);

// Inventory slot lookups (slot 0-399).
int32_t kmwemGetPlayerItemID(int32_t slot);
int32_t kmwemGetPlayerItemNum(int32_t slot);
const char* kmwemGetPlayerItemName(int32_t slot);
const char* kmwemGetPlayerItemDescription(int32_t slot);
int32_t kmwemGetPlayerItemPrice(int32_t slot);
int32_t kmwemGetPlayerItemRank(int32_t slot);
int32_t kmwemGetPlayerItemColor(int32_t slot);
int32_t kmwemGetPlayerItemCategory(int32_t slot);
int32_t kmwemGetPlayerItemFortunePoint(int32_t slot, int32_t kind);
int32_t kmwemGetPlayerItemColorPoint(int32_t slot);
int32_t kmwemGetPlayerItemModelID(int32_t slot);

// Inventory queries.
int32_t kmwemCountPlayerItem(int32_t id);
int32_t kmwemGetPlayerItemSlot(int32_t id);
int32_t kmwemGetPlayerItemSlotByModel(int32_t model);
int32_t kmwemCountPlayerItemSlots();
int32_t kmwemCountPlayerHiddenItemSlots();

// Changing the inventory (n = count 1-99).
int32_t kmwemAddPlayerItem(int32_t id, int32_t n);
int32_t kmwemAddPlayerItemOne(int32_t id);
int32_t kmwemAddPlayerItemCode(const char* code);
int32_t kmwemTestAddPlayerItem(int32_t id, int32_t n);
int32_t kmwemTestAddPlayerItemOne(int32_t id);
int32_t kmwemDelPlayerItem(int32_t id, int32_t n);
int32_t kmwemDelPlayerItemOne(int32_t id);
int32_t kmwemTestDelPlayerItem(int32_t id, int32_t n);
int32_t kmwemTestDelPlayerItemOne(int32_t id);
int32_t kmwemDelPlayerItemSlot(int32_t slot, int32_t n);
int32_t kmwemDelPlayerItemSlotOne(int32_t slot);
int32_t kmwemTestDelPlayerItemSlot(int32_t slot, int32_t n);
int32_t kmwemTestDelPlayerItemSlotOne(int32_t slot);
int32_t kmwemUsePlayerItem();
// Empties every slot of both lists (new game).
void kmwemClearPlayerItems();

// Save blocks "wemplayerItem" and "wemplayerItemHidden".
void* kmwemGetSavePlayerItem(int32_t* size);
void kmwemSetSavePlayerItem(const void* data, int32_t size);
void* kmwemGetSavePlayerItemHidden(int32_t* size);
void kmwemSetSavePlayerItemHidden(const void* data, int32_t size);
