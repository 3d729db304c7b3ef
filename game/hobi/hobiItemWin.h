// The item windows, one window module of the window task: the scrolling item list (the belongings,
// the shop buy lists, the sell list and the hair salon list; one list open at a time), the money
// window (the money bar and the purchase total window), the item description window and the purchase
// window that asks for a quantity. Callers open a window, poll its state every frame, react to circle
// and cross themselves and close it; the windows handle their cursors, scrolling, paging and drawing.
#pragma once

#include <cstdint>

#include "game/hobi/hobi2D.h"

enum hobiItemListKind : int32_t {
  ITEMLIST_NONE = -1,
  ITEMLIST_BELONGINGS = 0,
  ITEMLIST_SHOP = 1,
  ITEMLIST_SELL = 2,
  ITEMLIST_HAIR = 3,
};

// Category masks of the belongings list: bit c selects category c.
using hobiItemCategoryMask = uint32_t;
constexpr hobiItemCategoryMask ITEMWIN_MASK_ALL = 0xffff;
constexpr hobiItemCategoryMask ITEMWIN_MASK_STORAGE = 0x800000;

enum { HOBI_ITEM_ROWS = 8, HOBI_ITEM_ENTRIES = 289 };

struct hobiItemListWin {
  hobiGWinC frame;  // with the row stripes, the scroll bar and the cursor bar
  int32_t guide[3];
  int32_t equipMark[HOBI_ITEM_ROWS];
  int32_t icon[HOBI_ITEM_ROWS];
  char rowName[HOBI_ITEM_ROWS][25];
  uint8_t rowEquipped[HOBI_ITEM_ROWS];
  uint8_t storage;
  uint8_t hidden;
  uint8_t abort;
  float markTop;
  int32_t markCount;
  int32_t rowCount[HOBI_ITEM_ROWS];
  int32_t rowPrice[HOBI_ITEM_ROWS];
  int32_t count;
  int32_t selected;
  int32_t top;
  int32_t inputLock;
  int32_t cursor;
};
const hobiItemListWin* hobiGetItemListWin();
hobiItemListKind hobiGetItemListKind();
// The open list's state (0 closed; see the getters for what callers read).
int32_t hobiGetItemListStat();

// Window module hooks.
void hobiItemWinLoad();
void hobiItemWinInit();
void hobiItemWinTerm();
void hobiItemWinUpdate();

// What the lists' state getters (belongings, shop, sell, hair salon) answer: the list is closed (or
// another kind is open), open, or waiting under its description window.
enum hobiItemListStat : int32_t { HOBI_ITEMLIST_BUSY = -1, HOBI_ITEMLIST_CLOSED = 0, HOBI_ITEMLIST_OPEN = 1 };

// ---- Belongings list
void kmhobiOpenItemWin(hobiItemCategoryMask mask);
void hobiOpenItemWinAttach();
void kmhobiCloseItemWin();
int32_t kmhobiGetItemWinSelect();
int32_t kmhobiGetItemWinStat();
void kmhobiSetItemWinVisible(uint8_t show);
void kmhobiAbortItemWin();
void kmhobiLockItemWin();
void kmhobiUnlockItemWin();
int32_t kmhobiIsItemReleasable(int32_t slot);
int32_t hobiIsItemEquipped(int32_t item);
int32_t kmhobiRemoveOneItem(int32_t slot);
int32_t kmhobiAddOneItem(int32_t slot);
int32_t kmhobiApplyLuckyItem(int32_t slot);

// ---- Shop (0-2), sell and hair salon lists
void kmhobiOpenShopList(int32_t shop);
void kmhobiCloseShopList();
void kmhobiLockShopList();
void kmhobiUnlockShopList();
int32_t kmhobiGetShopListSelect();
int32_t kmhobiGetShopListPrice();
int32_t kmhobiGetShopListStat();
void kmhobiOpenSellList();
void kmhobiCloseSellList();
void kmhobiLockSellList();
void kmhobiUnlockSellList();
int32_t kmhobiGetSellListSelect();
int32_t kmhobiGetSellListPrice();
int32_t kmhobiGetSellListStat();
// The belongings slot under the sell list's cursor (-1 none).
int32_t hobiGetSellListSlot();
void kmhobiOpenHairList();
void kmhobiCloseHairList();
void kmhobiLockHairList();
void kmhobiUnlockHairList();
int32_t kmhobiGetHairListSelect();
int32_t kmhobiGetHairListPrice();
int32_t kmhobiGetHairListStat();

// ---- Prices
// The money fortune factor: 0.8 / r, r by today's money fortune.
float kmhobiGetShopPriceRate();
int32_t kmhobiGetSalePrice(int32_t price);
int32_t kmhobiGetSaleSellPrice(int32_t price);
// The buy price and the sell unit price of an item today (sale-day prices on the sale day).
int32_t hobiGetBuyPrice(int32_t item);
int32_t hobiGetSellUnitPrice(int32_t item);

// ---- Money window: the money bar and the purchase total window
void kmhobiOpenMoneyWin();
void kmhobiCloseMoneyWin();
int32_t kmhobiGetMoneyWinStat();
void kmhobiOpenPriceWin(int32_t label, float x, float y);
void kmhobiClosePriceWin();
void kmhobiSetPriceWinValue(int32_t n);
void kmhobiAddPriceWinValue(int32_t n);
void kmhobiSubPriceWinValue(int32_t n);
void kmhobiClearPriceWinValue();
int32_t kmhobiGetPriceWinValue();
void kmhobiShowMoneyWin(uint8_t show);
// The money window's own state (0 closed, 1 opening, 2 open, 3 closing).
using hobiMoneyWinStat = hobiWinStat;
int32_t hobiGetMoneyWinState();

// ---- Item description window
// Where the description window stands and what it shows besides the text.
enum hobiItemDWinKind : int32_t {
  HOBI_DWIN_FULL = 0,           // category icon and name, price and colour name
  HOBI_DWIN_PRICE_ONLY = 1,     // price
  HOBI_DWIN_CATEGORY_ONLY = 2,  // category icon and name
};
struct hobiItemDWinView {
  int32_t state;
  int32_t item;
  int32_t kind;
  int32_t lineCount, lineTop, lineTopMax, thumbStep, price, colorIndex;
  uint8_t noPrice;
  int32_t callerCloses;
  const char* name;
  const char* categoryName;
  const char* line(int32_t i) const;
  const char (*text)[50];
};
hobiItemDWinView hobiGetItemDWin();
void kmhobiOpenItemDWin(int32_t kind, int32_t item);
void kmhobiOpenItemDWinNoPrice(int32_t kind, int32_t item);
void kmhobiOpenItemDetail(int32_t kind, int32_t item);
void kmhobiCloseItemDetail();
// The description window's steps, as kmhobiGetItemDWinStat and kmhobiGetItemDetailStat answer them.
enum hobiItemDWinStat : int32_t {
  HOBI_DWIN_CLOSED = 0,
  HOBI_DWIN_OPENING = 1,
  HOBI_DWIN_OPEN = 2,
  HOBI_DWIN_CLOSING = 3,
  HOBI_DWIN_RELEASING = 4,  // an aborted window waits for its icon to be free
};
int32_t kmhobiGetItemDWinStat();
int32_t kmhobiGetItemDetailStat();
void kmhobiOpenItemDWinSale(int32_t kind, int32_t item, int32_t listKind);
// The icon record of an item: sheet 0-32, column and row 0-3 (sheet -1 for an id outside the table).
struct hobiItemIcon {
  int32_t sheet, column, row;
};
hobiItemIcon hobiGetItemIcon(int32_t item);
const char* hobiGetItemIconSheetPath(int32_t sheet);

// ---- Purchase window
enum hobiPurchaseMode : int32_t { HOBI_PURCHASE_BUY = 0, HOBI_PURCHASE_SELL = 1 };
void kmhobiOpenBuyWin(int32_t item);
void kmhobiOpenSellWin(int32_t item);
void kmhobiOpenPurchaseWin(int32_t mode, int32_t item);
void kmhobiCloseBuyWin();
void kmhobiCloseSellWin();
int32_t kmhobiGetBuyWinCount();
int32_t kmhobiGetSellWinCount();
int32_t kmhobiGetBuyWinTotal();
int32_t kmhobiGetSellWinTotal();
int32_t kmhobiIsPurchaseWinOpen();
// The quantity line as drawn and the most the player may buy or sell (tests).
const char* hobiGetPurchaseCountText();
int32_t hobiGetPurchaseMax();
