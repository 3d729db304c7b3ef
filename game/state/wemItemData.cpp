// The item table and the category table, and their lookups.
#include <cstring>

#include "game/state/wemItem.h"
#include "gxo/GxoDebug.h"

namespace {

// Holds the constant item and category rows and answers read-only lookups on them. The field
// getters go through itemRow or categoryRow, which turn a number outside the table into a null
// row, and the getter then returns nullptr, -1 or 0 depending on its result type. The reverse
// lookups by model, sub number or code scan the item table from row 0 and return the first
// matching id, or -1. An item's category field is the index the category functions take, so the
// two tables can be chained.
struct wemItemData {
  char code[4];  // model code, no terminator
  char name[40];
  int32_t price;  // -1 cannot be sold or bought
  int16_t rank;   // 0-9, -1 none
  int16_t color;  // 0-9, -1 none
  int32_t category;
  int32_t unused[2];
  int32_t fortune[6];
  int32_t colorBonus;
  uint32_t flags;
  char description[624];
  int32_t model;
  int32_t sub;
};
static_assert(sizeof(wemItemData) == 728, "an item row");

// Generated at build time from game/state/data/items.tsv (texts as Shift-JIS bytes).
const wemItemData wemItemTable[WEM_ITEM_MAX] = {
#include "game/state/wemItemTable.inc"
};

struct wemItemCategory {
  char name[20];
  int32_t number;
  uint32_t flags;
  int32_t tab;  // item window tab, -1 none
};

// Rows are found by position and not by their number field, so a row's place in this list must
// stay equal to its number and to the category values stored in the item table.
const wemItemCategory wemItemCategoryTable[WEM_ITEM_CATEGORY_MAX] = {
    {"どんぐり", 0, 0x1eb9, 0},       {"食べ物", 1, 0x1eb9, 1},      {"占い草", 2, 0x1800, -1},
    {"空き瓶", 3, 0x1eb9, 2},         {"新聞", 4, 0x800, -1},        {"パズルピース", 5, 0x840, -1},
    {"幸運のアイテム", 6, 0x1eba, 3}, {"ソウル玉", 7, 0x1eb9, 4},    {"上着", 8, 0x173a, 5},
    {"パンツ", 9, 0x173a, 5},         {"パーツ", 10, 0x173a, 5},     {"星のかけら", 11, 0x18a0, -1},
    {"ベッド", 12, 0x173c, 6},        {"カーペット", 13, 0x173c, 6}, {"クローゼット", 14, 0x173c, 6},
    {"電気スタンド", 15, 0x173c, 6},  {"机", 16, 0x173c, 6},         {"鏡", 17, 0x173c, 6},
    {"壁紙", 18, 0x173c, 6},          {"カーテン", 19, 0x173c, 6},   {"お金", 20, 0x20, -1},
    {"探し道アイテム", 21, 0x840, 7}, {"メモ蝶", 22, 0x1eb9, 8},     {"賢者の像", 23, 0x1850, 9},
    {"ウオツリ草", 24, 0x1eb9, 10},   {"髪型", 25, 0x102, -1},       {"名刺", 26, 0x1000, -1},
};

// The unsigned cast folds both bounds into one test: -1 becomes 4294967295 and fails it just as
// 289 does.
const wemItemData* itemRow(int32_t id) { return (uint32_t)id < WEM_ITEM_MAX ? &wemItemTable[id] : nullptr; }

const wemItemCategory* categoryRow(int32_t category) {
  return (uint32_t)category < WEM_ITEM_CATEGORY_MAX ? &wemItemCategoryTable[category] : nullptr;
}

// Packs the four bytes with the first one highest, so the result does not depend on the machine's
// byte order: 'A','B','C','D' gives 0x41424344. The uint8_t casts keep bytes above 0x7f from
// sign-extending into the others.
int32_t codeOf(const char* code) {
  return (int32_t)((uint32_t)(uint8_t)code[0] << 24 | (uint32_t)(uint8_t)code[1] << 16 |
                   (uint32_t)(uint8_t)code[2] << 8 | (uint32_t)(uint8_t)code[3]);
}

}  // namespace

const char* kmwemGetItemDataName(int32_t id) { return itemRow(id) ? itemRow(id)->name : nullptr; }
const char* kmwemGetItemDataDescription(int32_t id) { return itemRow(id) ? itemRow(id)->description : nullptr; }
int32_t kmwemGetItemDataPrice(int32_t id) { return itemRow(id) ? itemRow(id)->price : -1; }
int32_t kmwemGetItemDataRank(int32_t id) { return itemRow(id) ? itemRow(id)->rank : -1; }
int32_t kmwemGetItemDataColor(int32_t id) { return itemRow(id) ? itemRow(id)->color : -1; }
int32_t kmwemGetItemDataCategory(int32_t id) { return itemRow(id) ? itemRow(id)->category : -1; }
int32_t kmwemGetItemDataFortunePoint(int32_t id, int32_t kind) {
  if (!itemRow(id) || (uint32_t)kind > 5) return -1;
  return itemRow(id)->fortune[kind];
}
int32_t kmwemGetItemDataColorPoint(int32_t id) { return itemRow(id) ? itemRow(id)->colorBonus : -1; }
int32_t kmwemGetItemDataModelID(int32_t id) { return itemRow(id) ? itemRow(id)->model : -1; }
int32_t kmwemGetItemDataSubID(int32_t id) { return itemRow(id) ? itemRow(id)->sub : -1; }
int32_t kmwemGetItemDataCode(int32_t id) { return itemRow(id) ? codeOf(itemRow(id)->code) : -1; }

int32_t kmwemCheckItemDataFlag(int32_t id, uint32_t mask) { return itemRow(id) && (itemRow(id)->flags & mask) ? 1 : 0; }

// Model numbers 25 to 196 are looked up in the sub column, the others in the model column: 30 is
// compared with sub, 200 with model.
int32_t kmwemConvIDModel2ItemData(int32_t model) {
  if (model < 0) return -1;
  const bool bySub = model >= 25 && model <= 196;
  for (int32_t id = 0; id < WEM_ITEM_MAX; id++)
    if ((bySub ? wemItemTable[id].sub : wemItemTable[id].model) == model) return id;
  return -1;
}

int32_t kmwemConvIDSub2ItemData(int32_t sub) {
  if (sub > 256) return -1;
  for (int32_t id = 0; id < WEM_ITEM_MAX; id++)
    if (wemItemTable[id].sub == sub) return id;
  return -1;
}

// Compares exactly four bytes, since the stored codes have no terminator; the argument must have
// four readable bytes.
int32_t kmwemFindItemDataCode(const char* code) {
  for (int32_t id = 0; id < WEM_ITEM_MAX; id++)
    if (std::memcmp(wemItemTable[id].code, code, 4) == 0) {
      GxoPrintf("%d, //%s\n", id, wemItemTable[id].name);
      return id;
    }
  return -1;
}

// Answers 1 when at least one bit of the mask is set, not necessarily all of them. Category 5 with
// flags 0x840 passes for WEM_ITEM_CATEGORY_UNIQUE (0x40) but not for WEM_ITEM_CATEGORY_STACK
// (0x20).
int32_t kmwemCheckItemCategoryFlag(int32_t category, uint32_t mask) {
  return categoryRow(category) && (categoryRow(category)->flags & mask) ? 1 : 0;
}

const char* kmwemGetItemCategoryName(int32_t category) {
  return categoryRow(category) ? categoryRow(category)->name : nullptr;
}

int32_t kmwemGetItemCategoryTab(int32_t category) { return categoryRow(category) ? categoryRow(category)->tab : -1; }
