// The item windows (see hobiItemWin.h): the item list, the money window, the item description window
// and the purchase window, one window module.
#include "game/hobi/hobiItemWin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/field/qujPad.h"
#include "game/hobi/hobi2DInternal.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/state/tezRoom.h"
#include "game/state/voraShop.h"
#include "game/state/wemGame.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSfx.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxo3d/Gxo3DTexture.h"

using namespace hobi2d;

namespace {

// Four windows run from four records: a list, a money or price window, an item description and a
// quantity prompt. An open call fills a record and sets its first state; the update hook then
// steps the windows every frame through showing, drawing and releasing. The list opens the
// description and waits for it to close, and it stays hidden while the quantity prompt is up. The
// prompt opens the price window and keeps its running total there. A close call only leaves a
// request; the sprites go in a later update.
constexpr hobiColor kEdge = {0.741176f, 0.647059f, 0.709804f, 1.0f};
constexpr hobiColor kNearBlack = {0.0392157f, 0.0392157f, 0.0392157f, 1.0f};
constexpr hobiColor kGrey = {0.35f, 0.35f, 0.35f, 1.0f};
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr float kMarkCell[4] = {96, 48, 112, 64};

bool SaleDay() { return kmwemIsSalesDay(kmwemGetGameTime()) != 0; }

// Turns a fortune value into the stock row used by the shop and hair lists: 66 and up is 4, 26 to
// 65 is 3, -25 to 25 is 2, -65 to -26 is 1, lower is 0. A fortune of 30 gives 3.
int32_t Band(int32_t fortune) {
  if (fortune >= 66) return 4;
  if (fortune >= 26) return 3;
  if (fortune >= -25) return 2;
  if (fortune >= -65) return 1;
  return 0;
}

// The icon column of an item's category tab on the window texture.
float IconU(int32_t item) {
  static constexpr int32_t kTabColumn[11] = {0, 1, 4, 7, 8, 10, 12, 13, 14, 15, 2};
  // Each column is 16 wide: tab 2 is column 4, so U is 64. A tab outside the table uses column 0.
  const int32_t tab = kmwemGetItemCategoryTab(kmwemGetItemDataCategory(item));
  return 16.0f * static_cast<float>(tab >= 0 && tab < 11 ? kTabColumn[tab] : 0);
}

void CopyName(char* out, size_t size, const char* text) {
  // The zero fill and the size - 1 limit keep the copy ended by a zero even when the text is cut;
  // a null text leaves an empty string.
  std::memset(out, 0, size);
  if (text != nullptr) std::strncpy(out, text, size - 1);
}

// ---------------------------------------------------------------------------------------------------
// The list

struct Layout {
  float width, x;
  float nameX;       // from x
  float secondX;     // from x
  float stripeTrim;  // width taken off the stripes
  float guideX[3];
};
// One row for each list kind, picked by its value. The frames are centred on the 480 wide screen:
// 80 + 320 + 80, 64 + 352 + 64, 104 + 272 + 104.
constexpr Layout kLayouts[4] = {
    {320, 80, 48, 320 - 72, 56, {96, 216, 320}},
    {352, 64, 48, 248, 56, {80, 216, 336}},
    {352, 64, 48, 240, 64, {80, 216, 336}},
    {272, 104, 32, 168, 64, {120, 216, 296}},
};
constexpr float kFrameY = 32, kFrameH = 176, kFrameDepth = -9, kTextDepth = -5;

// The list's record. Opening a list clears it, so hiding or locking the list has to come after the
// open call.
hobiItemListWin win;
hobiItemListKind kind = ITEMLIST_NONE;
// Whether the purchase window is up (it asks for the quantity of the list's chosen entry).
bool PurchaseShown();
// The open list's steps (hobiGetItemListStat answers them). A description opened from the list runs three
// steps from HOBI_LIST_DESC (the shop list's from HOBI_LIST_SHOP_DESC): a frame's wait, the description
// shown, the list shown again.
enum hobiItemWinStat : int32_t {
  HOBI_LIST_CLOSED = 0,
  HOBI_LIST_OPENING = 1,
  HOBI_LIST_OPEN = 2,
  HOBI_LIST_DESC = 3,
  HOBI_LIST_SHOP_DESC = 5,
  HOBI_LIST_CLOSE_REQUEST = 99,
};
enum hobiItemDescStep : int32_t { HOBI_DESC_WAIT = 0, HOBI_DESC_SHOWN = 1, HOBI_DESC_RESTORE = 2 };
int32_t listStat = HOBI_LIST_CLOSED;
// Bit n stands for item category n; BuildBelongings filters by it and MarkedItems chooses the
// marks from it.
hobiItemCategoryMask mask = 0;
bool attachList = false;
// Holds inventory slots, for the belongings and sell lists; the hair and shop arrays hold item
// ids. EntryItem evens out the difference.
int32_t belongings[HOBI_ITEM_ENTRIES];
int32_t hairEntries[HOBI_ITEM_ENTRIES];
int32_t shopEntries[HOBI_ITEM_ENTRIES];
int32_t shopQuantity[HOBI_ITEM_ENTRIES];
int32_t shopPrice[HOBI_ITEM_ENTRIES];
int32_t sellCount[HOBI_ITEM_ENTRIES];
struct SortPair {
  int32_t key, position;
};
SortPair sortWork[HOBI_ITEM_ENTRIES];

const Layout& Lay() { return kLayouts[kind < 0 ? 0 : kind]; }

// The states of the list kind: the shop list uses 5, 6, 7 where the others use 3, 4, 5.
int32_t DescState(int32_t step) { return (kind == ITEMLIST_SHOP ? HOBI_LIST_SHOP_DESC : HOBI_LIST_DESC) + step; }

int32_t* Entries() {
  switch (kind) {
    case ITEMLIST_SHOP: return shopEntries;
    case ITEMLIST_HAIR: return hairEntries;
    default: return belongings;
  }
}

// The item id of entry i of the open list (-1 none).
int32_t EntryItem(int32_t i) {
  if (i < 0 || i >= win.count) return -1;
  const int32_t e = Entries()[i];
  if (kind == ITEMLIST_BELONGINGS || kind == ITEMLIST_SELL) return e < 0 ? -1 : kmwemGetPlayerItemID(e);
  return e;
}

// The equipped items: worn upper, lower and glasses, then the eight furniture pieces.
int32_t EquippedItems(int32_t* out) {
  // The getters give model ids, turned into item ids below so that they compare with list entries.
  // The order matters: MarkedItems takes 0 to 2 as clothes and 3 to 10 as furniture.
  const int32_t models[11] = {
      kmqujGetClothUpperItem(),     kmqujGetClothLowerItem(),      kmqujGetClothMeganeItem(),
      kmqujGetFurnitureBedItem(),   kmqujGetFurnitureFloorItem(),  kmqujGetFurnitureClosetItem(),
      kmqujGetFurnitureStandItem(), kmqujGetFurnitureDeskItem(),   kmqujGetFurnitureMirrorItem(),
      kmqujGetFurnitureWallItem(),  kmqujGetFurnitureCurtainItem()};
  for (int i = 0; i < 11; i++) out[i] = kmwemConvIDModel2ItemData(models[i]);
  return 11;
}

// The equipped items the marks of the open list consider.
int32_t MarkedItems(int32_t* out) {
  int32_t all[11];
  EquippedItems(all);
  if (kind == ITEMLIST_HAIR) {
    // Hair is not among the eleven equipped items, so this list asks for the worn head item by
    // itself.
    out[0] = kmwemConvIDModel2ItemData(kmqujGetClothHeadItem());
    return 1;
  }
  if (kind == ITEMLIST_SELL || (kind == ITEMLIST_BELONGINGS && mask == ITEMWIN_MASK_ALL && !attachList)) {
    std::memcpy(out, all, sizeof all);
    return 11;
  }
  if (kind != ITEMLIST_BELONGINGS) return 0;
  // 0x700 is bits 8 to 10, so a list of just these three categories looks only for the worn
  // clothes.
  if (mask == 0x700) {
    std::memcpy(out, all, 3 * sizeof(int32_t));
    return 3;
  }
  // Bits 12 to 19 follow the furniture order of EquippedItems: mask 0x4000 is bit 14, so f = 2 and
  // the closet piece all[5] is taken. A mask with several bits set matches none of them and gets
  // no marks.
  for (int32_t f = 0; f < 8; f++)
    if (mask == (0x1000u << f)) {
      out[0] = all[3 + f];
      return 1;
    }
  return 0;
}

// Entries visible from win.top on, at most eight: 10 entries with top 2 fill the page, 3 entries
// give 3.
int32_t RowsShown() { return std::min(win.count - win.top, static_cast<int32_t>(HOBI_ITEM_ROWS)); }

// Depends on win.top, so it must run again whenever the page moves. It hides the whole pool of
// mark sprites, then hands one to each visible row whose item is equipped and flags that row,
// which DrawRows uses for the grey text.
void RebuildMarks() {
  for (int32_t& m : win.equipMark) Show(m, false);
  std::memset(win.rowEquipped, 0, sizeof win.rowEquipped);
  win.markCount = 0;
  int32_t items[11];
  const int32_t n = MarkedItems(items);
  const int32_t rows = RowsShown();
  for (int32_t k = 0; k < n; k++)
    for (int32_t j = 0; j < rows; j++) {
      if (EntryItem(win.top + j) != items[k] || win.markCount >= HOBI_ITEM_ROWS) continue;
      const int32_t m = win.equipMark[win.markCount++];
      Move(m, Lay().x + 16, win.markTop + 16.0f * j);
      Show(m, !win.hidden);
      win.rowEquipped[j] = 1;
    }
}

// Stores the names, counts, prices and icons of the visible rows, so that DrawRows only has to
// print. Rows past the end are blanked and lose their icon. Call it after win.top or the entries
// change.
void RefreshRows() {
  const int32_t rows = RowsShown();
  for (int32_t i = 0; i < HOBI_ITEM_ROWS; i++) {
    const int32_t item = i < rows ? EntryItem(win.top + i) : -1;
    CopyName(win.rowName[i], sizeof win.rowName[i], item >= 0 ? kmwemGetItemDataName(item) : "");
    const int32_t e = i < rows ? Entries()[win.top + i] : -1;
    win.rowCount[i] = (kind == ITEMLIST_BELONGINGS && e >= 0) ? kmwemGetPlayerItemNum(e) : 0;
    // Shop prices were fixed when the list opened; a sell row shows the selling price, the other
    // lists the buying price.
    win.rowPrice[i] = item < 0                ? 0
                      : kind == ITEMLIST_SHOP ? shopPrice[win.top + i]
                      : kind == ITEMLIST_SELL ? hobiGetSellUnitPrice(item)
                                              : hobiGetBuyPrice(item);
    if (kind == ITEMLIST_HAIR || item < 0) {
      Show(win.icon[i], false);
      continue;
    }
    SetUV(win.icon[i], IconU(item), 240, IconU(item) + 16, 256);
    Show(win.icon[i], !win.hidden);
  }
}

void ShowList(bool on) {
  if (on)
    hobiShowGWinC(&win.frame);
  else
    hobiHideGWinC(&win.frame);
  for (int32_t g : win.guide) Show(g, on);
  if (!on) {
    for (int32_t m : win.equipMark) Show(m, false);
    for (int32_t ic : win.icon) Show(ic, false);
    return;
  }
  const int32_t rows = RowsShown();
  for (int32_t i = 0; i < HOBI_ITEM_ROWS; i++) Show(win.icon[i], kind != ITEMLIST_HAIR && i < rows);
  for (int32_t k = 0; k < win.markCount; k++) Show(win.equipMark[k], true);
}

void CreateListSprites() {
  const Layout& l = Lay();
  const int32_t tex = hobiWinTexture[HOBI_TEX_WINDOWS];
  const hobiBox box = {l.width, kFrameH, l.x, kFrameY, kFrameDepth};
  hobiCreateGWinC(&win.frame, 2, tex, &box);
  hobiAddGWinC_UnderLine(&win.frame, HOBI_ITEM_ROWS, l.x + 16, kFrameY + 16, l.width - l.stripeTrim);
  // A thumb travel of 80 is shared over the steps between entries: 21 entries give 4 each. With
  // one entry or none, count - 1 is no usable divisor, so the step is 0.
  const float perRow = win.count > 1 ? 80.0f / static_cast<float>(win.count - 1) : 0.0f;
  hobiAddGWinC_ScrollBar(&win.frame, l.x + l.width - 32, kFrameY + 16, 96, perRow);
  const float cursor[5] = {l.x + 16, kFrameY + 16, kFrameDepth + 2, l.width - l.stripeTrim, 1.0f};
  hobiAddGWinC_Cursor(&win.frame, HOBI_ITEM_ROWS, cursor, tex);
  static constexpr float kGuideW[3] = {64, 48, 64};
  static constexpr float kGuideCell[3][4] = {{0, 32, 64, 48}, {48, 64, 96, 80}, {0, 48, 64, 64}};
  for (int i = 0; i < 3; i++)
    win.guide[i] = Sprite(l.guideX[i], kFrameY + kFrameH - 20, kGuideW[i], 16, kGuideCell[i][0], kGuideCell[i][1],
                          kGuideCell[i][2], kGuideCell[i][3], kWhite, tex, kFrameDepth + 1);
  for (int i = 0; i < HOBI_ITEM_ROWS; i++) {
    win.equipMark[i] = Sprite(l.x + 16, win.markTop + 16.0f * i, 16, 16, kMarkCell[0], kMarkCell[1], kMarkCell[2],
                              kMarkCell[3], kWhite, tex, -7);
    win.icon[i] = Sprite(l.x + 32, kFrameY + 16 + 16.0f * i, 16, 16, 0, 240, 16, 256, kWhite, tex, -7);
  }
}

void ReleaseListSprites() {
  ShowList(false);
  hobiReleaseGWinC(&win.frame);
  for (int32_t& g : win.guide) Release(g);
  for (int32_t& m : win.equipMark) Release(m);
  for (int32_t& ic : win.icon) Release(ic);
}

// The id checks take 0 as a real sprite, so after the memset the ids are set to -1, the value for
// none.
void ClearList() {
  std::memset(&win, 0, sizeof win);
  for (int32_t& g : win.guide) g = -1;
  for (int32_t& m : win.equipMark) m = -1;
  for (int32_t& ic : win.icon) ic = -1;
  for (int32_t& id : win.frame.frame) id = -1;
  win.markTop = 48;
}

// Orders the slots by item id: slots 4 and 9 holding items 30 and 12 become 9, 4. Slots with the
// same item may come out in either order, as std::sort is not stable.
void SortEntries() {
  for (int32_t i = 0; i < win.count; i++) sortWork[i] = {kmwemGetPlayerItemID(belongings[i]), i};
  std::sort(sortWork, sortWork + win.count, [](const SortPair& a, const SortPair& b) { return a.key < b.key; });
  int32_t copy[HOBI_ITEM_ENTRIES];
  // The new order is read from a copy, because the positions refer to the array as it was before
  // this loop overwrites it.
  std::memcpy(copy, belongings, sizeof copy);
  for (int32_t i = 0; i < win.count; i++) belongings[i] = copy[sortWork[i].position];
}

void DrawRows() {
  if (win.hidden) return;
  const Layout& l = Lay();
  const int32_t rows = RowsShown();
  for (int32_t i = 0; i < rows; i++) {
    const float y = kFrameY + 32 + 16.0f * i;
    const hobiColor* colour = win.rowEquipped[i] && kind != ITEMLIST_HAIR ? &kGrey : &kNearBlack;
    hobiPrintfEdge(colour, &kEdge, "%s", l.x + l.nameX, y, kTextDepth, win.rowName[i]);
    switch (kind) {
      case ITEMLIST_BELONGINGS:
        hobiPrintfEdge(&kNearBlack, &kEdge, "×%02d", l.x + l.secondX, y, kTextDepth, static_cast<int>(win.rowCount[i]));
        break;
      case ITEMLIST_HAIR:
        hobiPrintfEdge(&kNearBlack, &kEdge, "%5dｚ", l.x + l.secondX, y, kTextDepth, static_cast<int>(win.rowPrice[i]));
        break;
      default:
        hobiPrintfEdge(&kNearBlack, &kEdge, "%6dｚ", l.x + l.secondX, y, kTextDepth, static_cast<int>(win.rowPrice[i]));
        break;
    }
  }
}

void ResetEntryCounts() {
  const int32_t i = win.top + win.cursor;
  if (i >= 0 && i < HOBI_ITEM_ENTRIES) {
    shopQuantity[i] = 0;
    sellCount[i] = 0;
  }
}

// Keeps three numbers in step: win.top is the first visible entry, win.cursor the row from 0 to 7,
// and win.selected their sum. Long lists move top and selected first, while the cursor still holds
// its old row; the shared code further down moves the cursor last. Short lists do not scroll.
void ListInput() {
  const uint32_t pressed = qujPadState.pressed[0], repeat = qujPadState.repeat[0];
  const int32_t topBefore = win.top, cursorBefore = win.cursor;
  if (win.count > HOBI_ITEM_ROWS) {
    if (pressed & QUJ_PAD_UP) {
      win.selected = std::max(win.selected - 1, 0);
      if (win.cursor == 0) win.top = std::max(win.top - 1, 0);
    } else if (pressed & QUJ_PAD_DOWN) {
      if (win.selected + 1 <= win.count - 1) win.selected++;
      // From the bottom row the page follows: with 20 entries, top 0 and cursor 7, selected
      // becomes 8 and top 1. At the last entry selected stays, and so does top.
      if (win.cursor == 7) win.top = win.selected - 7;
    }
    if (repeat & (QUJ_PAD_L | QUJ_PAD_R)) {
      GxoPlaySE(0);
      if (repeat & QUJ_PAD_L) {
        if (win.top == 0) {
          win.selected = 0;
          win.cursor = 0;
          hobiSetGWinC_Cursor(&win.frame, 0);
        } else {
          // A page is eight entries. With top 5 and cursor 2, selected 7 would become -1; that
          // plus the cursor is below 7, so selected is set to 2 and top comes out as 0.
          int32_t s = win.selected - 8;
          if (s + win.cursor < 7) s = win.cursor;
          win.selected = s;
        }
      } else {
        // With 20 entries, top 5 and cursor 2, selected goes from 7 to 15 and top to 13; the last
        // check of this block pulls them back to 12 and 14.
        if (win.top + 7 < win.count - 1) {
          win.selected = std::min(win.selected + 8, win.count - 1);
        } else {
          win.cursor = 7;
          win.selected = win.count - 1;
          hobiSetGWinC_Cursor(&win.frame, 7);
        }
      }
      // The cursor keeps its row over a page jump; the two checks below bring top back into 0 to
      // count - 8 and work out selected again.
      win.top = win.selected - win.cursor;
      // Reached from top 3 and cursor 6, for example: selected 9 becomes 1, so top is -5 before it
      // is set to 0 and selected to 6.
      if (win.top < 0) {
        win.top = 0;
        win.selected = win.cursor;
      }
      if (win.count - win.top < HOBI_ITEM_ROWS) {
        win.top = win.count - HOBI_ITEM_ROWS;
        win.selected = win.top + win.cursor;
      }
    }
    hobiSetGWinC_ScrollBar(&win.frame, win.top, win.cursor);
  }
  if (pressed & QUJ_PAD_UP) {
    win.cursor = std::max(win.cursor - 1, 0);
  } else if (pressed & QUJ_PAD_DOWN) {
    // The test against count stops the cursor on the last entry of a short list, and on row 0 of
    // an empty one.
    if (win.top + win.cursor + 1 < win.count) win.cursor = std::min(win.cursor + 1, 7);
  }
  if (win.count <= HOBI_ITEM_ROWS) win.selected = win.top + win.cursor;
  hobiSetGWinC_Cursor(&win.frame, win.cursor);
  // Rows and marks depend on top, not on the cursor, so a cursor move inside the page rebuilds
  // nothing.
  if (win.top != topBefore) {
    RefreshRows();
    RebuildMarks();
  }
  if (win.top != topBefore || win.cursor != cursorBefore) ResetEntryCounts();
}

bool CursorEntryExists() {
  switch (kind) {
    case ITEMLIST_BELONGINGS: return kmhobiGetItemWinSelect() >= 0;
    case ITEMLIST_HAIR: return kmhobiGetHairListSelect() >= 0;
    case ITEMLIST_SELL: return win.count > 0 && win.top + win.cursor < win.count;
    default: return win.top + win.cursor < win.count;
  }
}

// Starts the description of the chosen entry. The message window and the list are hidden first;
// the next steps of ListUpdate open the description, wait for its end and bring both back.
void Triangle() {
  if (!(qujPadState.pressed[0] & QUJ_PAD_TRIANGLE)) return;
  if (kind == ITEMLIST_SELL && win.count == 0) return;
  if (!CursorEntryExists()) {
    GxoPlaySE(2);
    return;
  }
  GxoPlaySE(0);
  kmhobiSetMsgWinVisible(0);
  ShowList(false);
  listStat = DescState(HOBI_DESC_WAIT);
}

void CloseList() {
  ReleaseListSprites();
  listStat = HOBI_LIST_CLOSED;
  kind = ITEMLIST_NONE;
}

void ListUpdate() {
  // An abort skips the close request and ends the list at once. While the list is still opening
  // its sprites do not exist yet, so there is nothing to release.
  if (kind == ITEMLIST_BELONGINGS && win.abort) {
    if (listStat != HOBI_LIST_OPENING) ReleaseListSprites();
    win.abort = 0;
    listStat = HOBI_LIST_CLOSED;
    kind = ITEMLIST_NONE;
    return;
  }
  // The sprites are made here and not in the open call; by now the entries are counted, which the
  // scroll bar's step needs.
  if (listStat == HOBI_LIST_OPENING) {
    CreateListSprites();
    if (win.count > 0) {
      if (kind == ITEMLIST_BELONGINGS || kind == ITEMLIST_SELL) SortEntries();
      RefreshRows();
      if (kind != ITEMLIST_SHOP) RebuildMarks();
    }
    hobiSetGWinC_Cursor(&win.frame, 0);
    ShowList(true);
    if (win.hidden) ShowList(false);
    listStat = HOBI_LIST_OPEN;
    DrawRows();
    return;
  }
  if (listStat == HOBI_LIST_OPEN) {
    if (!win.inputLock) {
      ListInput();
      Triangle();
    }
    // Checked again because Triangle may have moved the list on to the description step, where it
    // must stay hidden.
    if (listStat == HOBI_LIST_OPEN) {
      // the purchase window takes the list's place while it asks for a quantity: the two would
      // overlap, texts over texts
      const bool covered = PurchaseShown();
      // Decided anew each frame, so a change of win.hidden or the end of the purchase window takes
      // effect here.
      ShowList(!win.hidden && !covered);
      if (!covered) DrawRows();
    }
    return;
  }
  if (listStat == HOBI_LIST_CLOSE_REQUEST) {
    CloseList();
    return;
  }
  // The steps are compared through DescState because the numbers overlap: 5 is the first step for
  // the shop list and the last for the others.
  if (listStat == DescState(HOBI_DESC_WAIT)) {
    // The first pass sets the wait and returns, the next one opens the window, so one frame lies
    // between them.
    if (hobiWinInputWait <= 0) {
      hobiWinInputWait = 1;
      return;
    }
    const int32_t item = EntryItem(win.top + win.cursor);
    // Hair uses description kind 1, stored items show no price, and the rest pass on the list
    // kind, which decides the sales day price.
    if (kind == ITEMLIST_HAIR)
      kmhobiOpenItemDWinSale(1, item, kind);
    else if (win.storage)
      kmhobiOpenItemDWinNoPrice(0, item);
    else
      kmhobiOpenItemDWinSale(0, item, kind);
    hobiWinInputWait = 0;
    listStat = DescState(HOBI_DESC_SHOWN);
    return;
  }
  if (listStat == DescState(HOBI_DESC_SHOWN)) {
    if (kmhobiGetItemDWinStat() == HOBI_DWIN_CLOSED) {
      kmhobiSetMsgWinVisible(1);
      listStat = DescState(HOBI_DESC_RESTORE);
    }
    return;
  }
  if (listStat == DescState(HOBI_DESC_RESTORE)) {
    ShowList(true);
    RefreshRows();
    if (kind != ITEMLIST_SHOP) RebuildMarks();
    listStat = HOBI_LIST_OPEN;
    if (kind == ITEMLIST_BELONGINGS && win.hidden) ShowList(false);
  }
}

// A list opens only when no list is open: the record is cleared and the entries built.
bool BeginOpen(hobiItemListKind k) {
  if (listStat != HOBI_LIST_CLOSED) return false;
  ClearList();
  kind = k;
  attachList = false;
  for (int32_t& e : belongings) e = -1;
  return true;
}

// Filter for the full lists: category -1 and seven others are left out. Lists opened with a
// category mask do not pass through here.
bool ListedCategory(int32_t c) {
  switch (c) {
    case -1:
    case 4:
    case 5:
    case 11:
    case 20:
    case 21:
    case 25:
    case 26: return false;
    default: return true;
  }
}

// Collects slots in one of three ways: the full list takes carried slots with a count above 0 and
// a listed category, the storage list looks through the second half of the slots, and other masks
// take the carried slots of their categories. The array must have room for WEM_ITEM_SLOT_MAX
// entries, as many as one pass can add.
void BuildBelongings(hobiItemCategoryMask m, bool attach) {
  int32_t n = 0;
  if (m == ITEMWIN_MASK_ALL) {
    for (int32_t slot = 0; slot < WEM_ITEM_SLOT_MAX; slot++) {
      const int32_t c = kmwemGetPlayerItemCategory(slot);
      if (kmwemGetPlayerItemNum(slot) > 0 && ListedCategory(c) && !(attach && c == 3)) belongings[n++] = slot;
    }
  } else if (m == ITEMWIN_MASK_STORAGE) {
    win.storage = 1;
    for (int32_t slot = WEM_ITEM_SLOT_MAX; slot < 2 * WEM_ITEM_SLOT_MAX; slot++) {
      const int32_t c = kmwemGetPlayerItemCategory(slot);
      // The & 31 keeps the shift within 32 bits; a category of -1 tests bit 31.
      if ((m >> (static_cast<uint32_t>(c) & 31)) & 1) belongings[n++] = slot;
    }
  } else {
    for (int32_t slot = 0; slot < WEM_ITEM_SLOT_MAX; slot++) {
      const int32_t c = kmwemGetPlayerItemCategory(slot);
      if ((m >> (static_cast<uint32_t>(c) & 31)) & 1) belongings[n++] = slot;
    }
  }
  win.count = n;
}

// ---------------------------------------------------------------------------------------------------
// Money window

struct hobiMoneyWin {
  hobiGWinC frame;
  float x, y, depth;
  char label[12];
  // Used by the money bar; the price window uses frame instead, and isBar tells which of the two
  // the record is.
  int32_t bar[3];
  int32_t value;
  int32_t isBar;
  hobiMoneyWinStat state;
  int32_t closeRequest;
};
hobiMoneyWin money;
// Read by kmhobiGetMoneyWinStat. Each flag is set once after an open and cleared by the next one,
// so a closed window goes on reporting 2.
uint8_t moneyOpened = 0, moneyClosed = 0;

void ClearMoney() {
  std::memset(&money, 0, sizeof money);
  for (int32_t& id : money.frame.frame) id = -1;
  for (int32_t& id : money.frame.scroll) id = -1;
  for (int32_t& id : money.frame.line) id = -1;
  for (int32_t& id : money.frame.cursor) id = -1;
  for (int32_t& id : money.frame.extra) id = -1;
  for (int32_t& b : money.bar) b = -1;
}

// Steps the money bar or the price window, whichever holds the record, and prints its text while
// it is opening or open. The player's money is read again each frame, so the display follows a
// purchase by itself.
void MoneyUpdate() {
  if (money.state <= HOBI_WIN_CLOSED) return;
  if (money.state == HOBI_WIN_OPENING) {
    if (money.isBar) {
      for (int32_t b : money.bar) Show(b, true);
    } else {
      hobiShowGWinC(&money.frame);
    }
    money.state = HOBI_WIN_OPEN;
  } else if (money.state == HOBI_WIN_OPEN) {
    // Frame and bar are both taken down whatever the type; the one not in use holds only -1 ids.
    if (money.closeRequest == 1) {
      hobiHideGWinC(&money.frame);
      hobiReleaseGWinC(&money.frame);
      for (int32_t& b : money.bar) {
        Show(b, false);
        Release(b);
      }
      money.isBar = 0;
      money.state = HOBI_WIN_CLOSING;
    }
    if (!moneyOpened) moneyOpened = 1;
  } else if (money.state == HOBI_WIN_CLOSING) {
    if (!moneyClosed) {
      moneyClosed = 1;
      money.closeRequest = 0;
      money.state = HOBI_WIN_CLOSED;
      return;
    }
  }
  if (money.state != HOBI_WIN_OPENING && money.state != HOBI_WIN_OPEN) return;
  char text[16];
  if (money.isBar) {
    hobiPrintf("所持金：", money.x + 8, money.y + 20, money.depth + 1);
    hobiPrintf("%8dz", money.x + 88, money.y + 20, money.depth + 1, static_cast<int>(kmwemGetPlayerMoney()));
    return;
  }
  // Amounts are right aligned at 8 per character. With x = 232 the edge is 232 + 176 - 8 = 400;
  // 1500 prints as 9 characters with its padding and the z, so it starts at 328.
  const float right = money.x + money.frame.box.w - 8;
  hobiPrintf("所持金", money.x + 8, money.y + 24, -3.0);
  int n = std::snprintf(text, sizeof text, "%8dz", static_cast<int>(kmwemGetPlayerMoney()));
  hobiPrintf("%s", right - 8.0f * n, money.y + 24, -3.0, text);
  hobiPrintf("%s", money.x + 8, money.y + 40, -3.0, money.label);
  n = std::snprintf(text, sizeof text, "%8dz", static_cast<int>(money.value));
  hobiPrintf("%s", right - 8.0f * n, money.y + 40, -3.0, text);
}

// ---------------------------------------------------------------------------------------------------
// Item description window

constexpr int32_t kSheets = 33;
// Indexed by sheet number. Some names repeat, so different sheet numbers can load the same file.
const char* const kSheetNames[kSheets] = {
    "i001",  "i010",  "i001", "i080",  "i001",  "i001", "i050a", "i050b", "i080", "i100a", "i100b",
    "i130a", "i130b", "i160", "i999a", "i999b", "i240", "i250",  "i260",  "i270", "i280",  "i290",
    "i300",  "i310",  "i001", "i400a", "i400b", "i080", "i600",  "i610",  "i620", "i630",  "i640"};

// The icon records: every item on the first sheet, sixteen icons in turn.
constexpr hobiItemIcon IconRecord(int32_t item) { return {0, item % 4, (item / 4) % 4}; }

struct ColourRow {
  float r, g, b;
  const char* name;
};
const ColourRow kColours[10] = {
    {1, 1, 1, "ホワイト"},
    {0.9765f, 0.8510f, 0.1137f, "イエロー"},
    {0.9647f, 0.4863f, 0.2471f, "オレンジ"},
    {0.8706f, 0.0863f, 0.0314f, "レッド"},
    {0.9608f, 0.6157f, 0.8f, "ピンク"},
    {0.1176f, 0.6392f, 0.7882f, "ブルー"},
    {0.1020f, 0.6f, 0.3490f, "グリーン"},
    {0.4118f, 0.2314f, 0.6f, "パープル"},
    {0.6235f, 0.2667f, 0.0549f, "ブラウン"},
    {0, 0, 0, "ブラック"},
};

struct hobiItemDWin {
  hobiGWinC frame;
  float color[4];
  int32_t iconSprite, categoryIcon, priceLabel, colorLabel, guide;
  int32_t scrollSprite[3];
  char name[25];
  char categoryName[15];
  // Thirty lines of at most 49 bytes and a closing zero, filled by SplitDescription.
  char text[30][50];
  int32_t lineCount, lineTop, lineTopMax, thumbStep, price, colorIndex, item;
  hobiItemDWinKind kind;
  uint8_t noPrice;
  uint8_t abort;
  // 1 when the window waits for kmhobiCloseItemDetail, 0 when the cross button closes it; an abort
  // ends it in both cases.
  int32_t callerCloses;
  int32_t closeRequest;
};
hobiItemDWin dwin;
int32_t dwinStat = HOBI_DWIN_CLOSED;

struct DWinGeometry {
  float w, h, x, y;
};
constexpr DWinGeometry kDWin[3] = {{416, 208, 32, 32}, {400, 208, 40, 32}, {416, 208, 32, 32}};

void ClearDWin() {
  std::memset(&dwin, 0, sizeof dwin);
  for (int32_t& id : dwin.frame.frame) id = -1;
  for (int32_t& id : dwin.frame.scroll) id = -1;
  for (int32_t& id : dwin.frame.line) id = -1;
  for (int32_t& id : dwin.frame.cursor) id = -1;
  for (int32_t& id : dwin.frame.extra) id = -1;
  dwin.iconSprite = dwin.categoryIcon = dwin.priceLabel = dwin.colorLabel = dwin.guide = -1;
  for (int32_t& s : dwin.scrollSprite) s = -1;
}

// Passes the ids by reference, so that the called function can change the stored id. The frame's
// own sprites are not included and go through the GWinC calls.
template <class F>
void EachDWinSprite(F f) {
  f(dwin.iconSprite);
  f(dwin.categoryIcon);
  f(dwin.priceLabel);
  f(dwin.colorLabel);
  f(dwin.guide);
  for (int32_t& s : dwin.scrollSprite) f(s);
}

void HideDWin() {
  hobiHideGWinC(&dwin.frame);
  EachDWinSprite([](int32_t& id) { Show(id, false); });
}

// Ends the window: sprites, icon sheet and requests. Call it only when IconFree holds, because the
// icon sprite draws from the sheet released here.
void ReleaseDWin() {
  hobiReleaseGWinC(&dwin.frame);
  EachDWinSprite([](int32_t& id) { Release(id); });
  int32_t& tex = hobiWinModuleTexture[HOBI_MODULE_TEX_ITEM_DESCRIPTION];
  if (tex >= 0) Gxo3DReleaseTexture(tex);
  tex = -1;
  hobiWinInputWait = 0;
  dwin.closeRequest = 0;
  dwin.callerCloses = 0;
  dwin.abort = 0;
  dwinStat = HOBI_DWIN_CLOSED;
}

// An icon that is not live counts as free, so a missing sprite cannot hold up the close.
bool IconFree() { return !Live(dwin.iconSprite) || Gxo2DIsSpriteFree(dwin.iconSprite); }

// Cuts the text at each "<n>": "ab<n>cd" gives two lines. The loop writes no closing zeros and
// relies on ClearDWin having zeroed the record first. A null or empty text gives one line with a
// fixed word.
void SplitDescription(const char* text) {
  dwin.lineCount = 0;
  if (text == nullptr || text[0] == '\0') {
    std::strcpy(dwin.text[0], "なし");
    dwin.lineCount = 1;
    return;
  }
  int32_t line = 0, len = 0;
  for (const char* p = text; *p;) {
    if (std::strncmp(p, "<n>", 3) == 0) {
      p += 3;
      // The 30th line is the last: a further break ends the split and the rest of the text is
      // dropped.
      if (line + 1 >= 30) {
        GxoPrintf("/*---------- Warning! - ItemDWin too much word! ----------*/\n");
        break;
      }
      line++;
      len = 0;
      continue;
    }
    if (len < 49) dwin.text[line][len++] = *p;  // longer lines are cut to the record
    p++;
  }
  dwin.lineCount = line + 1;
}

// Shared by all the description's open calls; ignored while one is up. A kind or item out of range
// becomes 0. The window is only prepared here: DWinUpdate shows it on its next pass and prints the
// text from the pass after that.
void OpenDWin(int32_t k, int32_t item, bool noPrice, bool callerCloses, int32_t price) {
  if (dwinStat != HOBI_DWIN_CLOSED) return;
  if (k < 0 || k > 2) k = 0;
  if (item < 0 || item >= WEM_ITEM_MAX) item = 0;
  hobiItemIcon icon = hobiGetItemIcon(item);
  if (icon.sheet < 0) {
    GxoPrintf("\n *---------- hobiItemWin ---------- */\n kmhobiOpenItemDWin() - No such Texfile.\n");
    icon.sheet = 0;
  }
  const int32_t tex = GxoEntry2DTexture("hobi_item2d", hobiGetItemIconSheetPath(icon.sheet), GXO_MEM_SECTION, 2);
  hobiWinModuleTexture[HOBI_MODULE_TEX_ITEM_DESCRIPTION] = tex;
  // This also drops an abort left over from before, so it cannot end the new window.
  ClearDWin();
  dwin.kind = static_cast<hobiItemDWinKind>(k);
  dwin.item = item;
  dwin.noPrice = noPrice ? 1 : 0;
  dwin.callerCloses = callerCloses ? 1 : 0;
  const DWinGeometry& g = kDWin[k];
  const int32_t wtex = hobiWinTexture[HOBI_TEX_WINDOWS];
  const hobiBox box = {g.w, g.h, g.x, g.y, -6};
  hobiCreateGWinCAlpha(&dwin.frame, 1, wtex, &box, 1.0f);
  // Icons are 64 square, four to a row: item 6 is column 2 of row 1, so its cell starts at 128,
  // 64.
  dwin.iconSprite = Sprite(g.x + 16, g.y + 16, 64, 64, icon.column * 64.0f, icon.row * 64.0f, icon.column * 64.0f + 64,
                           icon.row * 64.0f + 64, kWhite, tex, -5);
  dwin.categoryIcon = Sprite(g.x + 88, g.y + 32, 16, 16, IconU(item), 240, IconU(item) + 16, 256, kWhite, wtex, -5);
  dwin.priceLabel = Sprite(g.x + 88, g.y + 48, 32, 16, 160, 176, 192, 192, kWhite, wtex, -5);
  dwin.colorLabel = Sprite(g.x + 184, g.y + 48, 80, 16, 160, 160, 240, 176, kWhite, wtex, -5);
  dwin.guide = Sprite(208, 216, 64, 16, 160, 128, 224, 144, kWhite, wtex, -5);
  const float sx = g.x + g.w - 32;
  dwin.scrollSprite[0] = Sprite(sx, g.y + 80, 16, 16, 0, 0, 16, 16, kWhite, wtex, -5);
  dwin.scrollSprite[1] = Sprite(sx, g.y + 96, 16, 72, 16, 0, 32, 16, kWhite, wtex, -5);
  dwin.scrollSprite[2] = Sprite(sx, g.y + 80, 16, 16, 32, 0, 48, 16, kWhite, wtex, -4);
  CopyName(dwin.name, sizeof dwin.name, kmwemGetItemDataName(item));
  CopyName(dwin.categoryName, sizeof dwin.categoryName, kmwemGetItemCategoryName(kmwemGetItemDataCategory(item)));
  SplitDescription(kmwemGetItemDataDescription(item));
  // Four lines fit, so 10 lines give 6; a text of fewer than four lines gives a negative number.
  dwin.lineTopMax = dwin.lineCount - 4;
  dwin.price = price;
  const int32_t c = kmwemGetItemDataColor(item);
  dwin.colorIndex = c >= 0 && c < 10 ? c : 0;
  const ColourRow& row = kColours[dwin.colorIndex];
  dwin.color[0] = row.r, dwin.color[1] = row.g, dwin.color[2] = row.b, dwin.color[3] = 1.0f;
  dwinStat = HOBI_DWIN_OPENING;
}

// Which labels appear depends on the kind and on noPrice. DrawDWin repeats the same conditions for
// the texts, so a change here belongs there too.
void ShowDWin() {
  hobiShowGWinC(&dwin.frame);
  Show(dwin.iconSprite, true);
  Show(dwin.guide, true);
  Show(dwin.categoryIcon, dwin.kind == HOBI_DWIN_FULL || dwin.kind == HOBI_DWIN_CATEGORY_ONLY);
  Show(dwin.priceLabel, (dwin.kind == HOBI_DWIN_FULL && !dwin.noPrice) || dwin.kind == HOBI_DWIN_PRICE_ONLY);
  Show(dwin.colorLabel, dwin.kind == HOBI_DWIN_FULL && !dwin.noPrice);
  for (int32_t s : dwin.scrollSprite) Show(s, true);
}

void DrawDWin() {
  const DWinGeometry& g = kDWin[dwin.kind];
  const double d = -5.0;
  hobiPrintf("%s", g.x + 88, g.y + 32, d, dwin.name);
  if (dwin.kind == HOBI_DWIN_FULL || dwin.kind == HOBI_DWIN_CATEGORY_ONLY)
    hobiPrintf("%s", g.x + 104, g.y + 48, d, dwin.categoryName);
  if ((dwin.kind == HOBI_DWIN_FULL && !dwin.noPrice) || dwin.kind == HOBI_DWIN_PRICE_ONLY)
    hobiPrintf("%dｚ", g.x + 120, g.y + 64, d, static_cast<int>(dwin.price));
  if (dwin.kind == HOBI_DWIN_FULL && !dwin.noPrice) {
    const hobiColor colour = {dwin.color[0], dwin.color[1], dwin.color[2], 1.0f};
    kmhobiPrintfColor(&colour, "%s", g.x + 264, g.y + 64, d, kColours[dwin.colorIndex].name);
  }
  for (int32_t i = 0; i < 4 && dwin.lineTop + i < dwin.lineCount; i++) {
    const hobiPos pos = {g.x + 88, g.y + 96 + 24.0f * i, -5.0f};
    hobiDrawTextWrap(&pos, 18, dwin.text[dwin.lineTop + i], 8);
  }
}

void DWinScroll() {
  const uint32_t pressed = qujPadState.pressed[0];
  if ((pressed & QUJ_PAD_UP) && dwin.lineTop > 0 && dwin.thumbStep > 0) {
    dwin.lineTop--;
    dwin.thumbStep--;
  } else if ((pressed & QUJ_PAD_DOWN) && dwin.lineTop < dwin.lineCount - 4) {
    dwin.lineTop++;
    dwin.thumbStep++;
  }
  const DWinGeometry& g = kDWin[dwin.kind];
  float y = g.y + 80;
  // At rest the thumb is at the top. With 10 lines the first step puts it (1 + 4) * 72 / 10 = 36
  // lower, and the last, step 6, exactly 72 lower, which is the limit.
  if (dwin.thumbStep != 0) y = std::min(g.y + 80 + (dwin.thumbStep + 4) * 72.0f / dwin.lineCount, g.y + 152);
  if (Live(dwin.scrollSprite[2])) Gxo2DSetSpriteY(dwin.scrollSprite[2], y);
}

// Goes from opening to open, then to closing by the cross button or the caller's request, and to
// closed once the icon is free. The opening, open and closing states look at the abort flag first;
// it ends the window without a sound or the extra frame of a normal close.
void DWinUpdate() {
  switch (dwinStat) {
    case HOBI_DWIN_OPENING:
      if (dwin.abort) {
        HideDWin();
        if (IconFree())
          ReleaseDWin();
        else
          dwinStat = HOBI_DWIN_RELEASING;  // the release step, tried again next frame
        return;
      }
      ShowDWin();
      dwinStat = HOBI_DWIN_OPEN;
      return;
    case HOBI_DWIN_OPEN:
      if (dwin.abort) {
        HideDWin();
        if (IconFree())
          ReleaseDWin();
        else
          dwinStat = HOBI_DWIN_RELEASING;
        return;
      }
      if (!dwin.callerCloses && (qujPadState.pressed[0] & QUJ_PAD_CROSS)) {
        GxoPlaySE(2);
        HideDWin();
        dwinStat = HOBI_DWIN_CLOSING;
        return;
      }
      if (dwin.callerCloses && dwin.closeRequest) {
        HideDWin();
        dwinStat = HOBI_DWIN_CLOSING;
        return;
      }
      if (dwin.lineCount > 4) DWinScroll();
      DrawDWin();
      return;
    case HOBI_DWIN_CLOSING:
      if (dwin.abort) {
        if (IconFree()) ReleaseDWin();
        return;
      }
      // The sheet must stay while the icon may still be drawn, so this step repeats until the
      // sprite is free and then lets one more frame pass.
      if (!IconFree()) return;
      if (hobiWinInputWait <= 0) {
        hobiWinInputWait = 1;
        return;
      }
      ReleaseDWin();
      return;
    case HOBI_DWIN_RELEASING:  // the release step of an abort
      if (IconFree()) ReleaseDWin();
      return;
    default: return;
  }
}

// ---------------------------------------------------------------------------------------------------
// Purchase window

struct hobiPurchaseWin {
  char name[25];
  char priceText[10];
  char countText[15];
  hobiFrame frameCell;
  int32_t partSprite[5];
  float x, y, depth;
  float nameX, nameY, priceX, priceY, countX, countY;
  hobiPurchaseMode mode;
  int32_t item;
  int32_t quantity;
  uint8_t equipped;
  int32_t state;
  int32_t closeRequest;
};
hobiPurchaseWin pwin;

// Stays true through the closing state, so the list returns only when the purchase window is fully
// closed.
bool PurchaseShown() { return pwin.state > HOBI_WIN_CLOSED; }

int32_t UnitPrice() {
  return pwin.mode == HOBI_PURCHASE_BUY ? hobiGetBuyPrice(pwin.item) : hobiGetSellUnitPrice(pwin.item);
}

// Buying is limited by the room left in the stack. Selling an equipped item holds one piece back:
// 4 held allow 3. A single equipped piece still gives 1 here, and kmhobiGetSellWinCount refuses
// it.
int32_t PurchaseMax() {
  const int32_t held = kmwemCountPlayerItem(pwin.item);
  if (pwin.mode == HOBI_PURCHASE_BUY) return WEM_ITEM_STACK_MAX - held;
  return held > 1 && pwin.equipped ? held - 1 : held;
}

// A count as the line's two digits: 00..99, a count below zero as 00.
int TwoDigits(int32_t n) { return n < 0 ? 0 : static_cast<int>(n % 100); }

// Must run after each change of the quantity, since the update prints the stored text. When
// selling, the limit is shown as well.
void WriteCountText() {
  if (pwin.mode == HOBI_PURCHASE_BUY)
    std::snprintf(pwin.countText, sizeof pwin.countText, "購入数×%02d", TwoDigits(pwin.quantity));
  else
    std::snprintf(pwin.countText, sizeof pwin.countText, "売却数　%02d／%02d", TwoDigits(pwin.quantity),
                  TwoDigits(PurchaseMax()));
}

void ClearPurchase() {
  std::memset(&pwin, 0, sizeof pwin);
  for (int32_t& id : pwin.frameCell.sprite) id = -1;
  for (int32_t& id : pwin.partSprite) id = -1;
}

void PurchaseShow(bool on) {
  hobiShowFrame(&pwin.frameCell, on ? 1 : 0);
  for (int i = 0; i < 4; i++) Show(pwin.partSprite[i], on);
  Show(pwin.partSprite[4], on && pwin.mode == HOBI_PURCHASE_SELL && pwin.equipped);
}

void PurchaseUpdate() {
  if (pwin.state <= HOBI_WIN_CLOSED) return;
  if (pwin.state == HOBI_WIN_OPENING) {
    PurchaseShow(true);
    pwin.state = HOBI_WIN_OPEN;
    return;
  }
  if (pwin.state == HOBI_WIN_CLOSING) {
    pwin.closeRequest = 0;
    pwin.state = HOBI_WIN_CLOSED;
    return;
  }
  // Checked ahead of the buttons, so a window asked to close takes no further input.
  if (pwin.closeRequest == 1) {
    PurchaseShow(false);
    hobiReleaseFrame(&pwin.frameCell);
    for (int32_t& id : pwin.partSprite) Release(id);
    pwin.state = HOBI_WIN_CLOSING;
    return;
  }
  hobiPrintfEdge(&kNearBlack, &kEdge, "%s", pwin.nameX, pwin.nameY, -9.0, pwin.name);
  hobiPrintfEdge(&kNearBlack, &kEdge, "%s", pwin.priceX, pwin.priceY, -9.0, pwin.priceText);
  hobiPrintfEdge(&kNearBlack, &kEdge, "%s", pwin.countX, pwin.countY, -9.0, pwin.countText);
  const uint32_t pressed = qujPadState.pressed[0];
  if (!(pressed & (QUJ_PAD_UP | QUJ_PAD_DOWN))) return;
  const int32_t max = PurchaseMax();
  if (pressed & QUJ_PAD_UP) {
    // At the limit the total is left alone, as it may move only with a real step. At 50 each, two
    // presses of up from 1 give 3 pieces and 150.
    if (pwin.quantity + 1 > max) {
      pwin.quantity = max;
    } else {
      pwin.quantity++;
      kmhobiAddPriceWinValue(UnitPrice());
    }
  } else if (pressed & QUJ_PAD_DOWN) {
    if (pwin.quantity - 1 > 0) {
      pwin.quantity--;
      kmhobiSubPriceWinValue(UnitPrice());
    } else {
      pwin.quantity = 1;
    }
  }
  WriteCountText();
}

}  // namespace

// ===================================================================================================
// Module hooks

void hobiItemWinLoad() {}

// Only resets records and states; no sprite or texture is released here, so nothing may be open
// when it runs.
void hobiItemWinInit() {
  ClearList();
  ClearMoney();
  ClearDWin();
  ClearPurchase();
  kind = ITEMLIST_NONE;
  listStat = HOBI_LIST_CLOSED;
  dwinStat = HOBI_DWIN_CLOSED;
  moneyOpened = moneyClosed = 0;
  mask = 0;
}

void hobiItemWinTerm() {}

void hobiItemWinUpdate() {
  // The order shows in the timing: a description opened by the list is shown in the same update,
  // while a total changed by the purchase window is printed in the next one, as the money step has
  // already run.
  if (listStat > HOBI_LIST_CLOSED) ListUpdate();
  MoneyUpdate();
  DWinUpdate();
  PurchaseUpdate();
}

const hobiItemListWin* hobiGetItemListWin() { return &win; }
hobiItemListKind hobiGetItemListKind() { return kind; }
int32_t hobiGetItemListStat() { return listStat; }

// ---- Belongings list

void kmhobiOpenItemWin(hobiItemCategoryMask m) {
  if (!BeginOpen(ITEMLIST_BELONGINGS)) return;
  mask = m;
  BuildBelongings(m, false);
  listStat = HOBI_LIST_OPENING;
}

void hobiOpenItemWinAttach() {
  if (!BeginOpen(ITEMLIST_BELONGINGS)) return;
  mask = ITEMWIN_MASK_ALL;
  // The mask is that of the full list; this flag keeps MarkedItems from treating the two alike,
  // and the build leaves out category 3.
  attachList = true;
  BuildBelongings(ITEMWIN_MASK_ALL, true);
  listStat = HOBI_LIST_OPENING;
}

void kmhobiCloseItemWin() {
  // Ignored while the description is up or its steps are running, so a caller has to ask again
  // later.
  if ((listStat == HOBI_LIST_OPENING || listStat == HOBI_LIST_OPEN) && dwinStat == HOBI_DWIN_CLOSED)
    listStat = HOBI_LIST_CLOSE_REQUEST;
}

int32_t kmhobiGetItemWinSelect() {
  // The answer is an inventory slot, not an item id; -1 when the cursor is on no entry.
  const int32_t i = win.top + win.cursor;
  return i < win.count ? belongings[i] : -1;
}

// Turns the inner steps into closed, open or busy for one list kind. The description steps, or any
// description that is up, read as busy; opening and a pending close read as open. A list of
// another kind reads as closed.
static int32_t ListStatFor(hobiItemListKind k) {
  if (kind != k) return HOBI_ITEMLIST_CLOSED;
  if (listStat <= HOBI_LIST_CLOSED) return listStat;
  if ((listStat >= DescState(HOBI_DESC_WAIT) && listStat <= DescState(HOBI_DESC_RESTORE)) ||
      dwinStat != HOBI_DWIN_CLOSED)
    return HOBI_ITEMLIST_BUSY;
  return HOBI_ITEMLIST_OPEN;
}

int32_t kmhobiGetItemWinStat() { return ListStatFor(ITEMLIST_BELONGINGS); }

// Only sets a flag that ListUpdate acts on; 1 shows, any other value hides. The marks are rebuilt
// at once if the list's sprites already exist.
void kmhobiSetItemWinVisible(uint8_t show) {
  if (show == 1) {
    win.hidden = 0;
    if (listStat >= HOBI_LIST_OPEN) RebuildMarks();
  } else {
    win.hidden = 1;
  }
}

// Leaves a flag for the list and one for the description, acted on in the next update. Only the
// belongings list answers the first.
void kmhobiAbortItemWin() {
  win.abort = 1;
  dwin.abort = 1;
}

// The list kinds share this one flag, so the lock calls of the other lists do the same.
void kmhobiLockItemWin() { win.inputLock = 1; }
void kmhobiUnlockItemWin() { win.inputLock = 0; }

// Compares with the eleven clothes and furniture items; the worn hair is not among them.
int32_t hobiIsItemEquipped(int32_t item) {
  int32_t items[11];
  EquippedItems(items);
  for (int32_t e : items)
    if (e == item) return 1;
  return 0;
}

// Tells whether one piece may be given away. An equipped item needs a second piece: 1 held gives
// 0, 2 held give 1.
int32_t kmhobiIsItemReleasable(int32_t slot) {
  if (slot < 0) return 0;
  const int32_t item = kmwemGetPlayerItemID(slot);
  if (item < 0 || kmwemGetPlayerItemNum(slot) <= 0) return 0;
  if (hobiIsItemEquipped(item) && kmwemCountPlayerItem(item) == 1) return 0;
  return 1;
}

int32_t kmhobiRemoveOneItem(int32_t slot) {
  if (kmwemTestDelPlayerItemSlotOne(slot) < 0) return -1;
  kmwemDelPlayerItemSlotOne(slot);
  return 0;
}

int32_t kmhobiAddOneItem(int32_t slot) {
  // The slot only names the item: one more piece of what it holds is added, so it must still hold
  // something.
  const int32_t item = kmwemGetPlayerItemID(slot);
  if (item < 0 || kmwemTestAddPlayerItemOne(item) < 0) return -1;
  kmwemAddPlayerItemOne(item);
  return 0;
}

int32_t kmhobiApplyLuckyItem(int32_t slot) {
  // The lucky-item slot of the equipment: the item's fortune points count today and one piece is used.
  const int32_t item = kmwemGetPlayerItemID(slot);
  // A slot without an item leaves the equipment as it was; the call returns 0 in both cases.
  if (item >= 0) kmwemSetPlayerEquip(4, item);
  return 0;
}

// ---- Shop, sell and hair lists

void kmhobiOpenShopList(int32_t shop) {
  if (listStat != HOBI_LIST_CLOSED) return;
  BeginOpen(ITEMLIST_SHOP);
  // The band picks the stock row of the item and clothes shops, so their goods can differ with the
  // player's fortune; the pawnshop does not use it.
  const int32_t band = Band(kmwemGetPlayerFortune(QX_FORTUNE_4_JOB));
  for (int32_t& e : shopEntries) e = -1;
  std::memset(shopQuantity, 0, sizeof shopQuantity);
  std::memset(shopPrice, 0, sizeof shopPrice);
  int32_t n = 0;
  // Drops ids outside the item table and whatever would not fit the array.
  auto add = [&](int32_t item) {
    if (item >= 0 && item < WEM_ITEM_MAX && n < HOBI_ITEM_ENTRIES) shopEntries[n++] = item;
  };
  if (shop == 0) {
    for (int32_t i = 0; i < kmvoraGetShopItemNum(band); i++) add(kmvoraGetShopItem(band, i));
  } else if (shop == 1) {
    for (int32_t i = 0; i < kmvoraGetPawnshopItemNum(); i++) {
      const int32_t item = kmvoraGetPawnshopItem(i);
      if (kmwemCheckItemDataFlag(item, WEM_ITEM_FLAG_PAWNSHOP)) add(item);
    }
  } else {
    for (int32_t i = 0; i < kmvoraGetClothShopItemNum(band); i++) add(kmvoraGetClothShopItem(band, i));
  }
  win.count = n;
  // Priced once, so the rows keep the prices from the moment of opening.
  for (int32_t i = 0; i < n; i++) shopPrice[i] = hobiGetBuyPrice(shopEntries[i]);
  listStat = HOBI_LIST_OPENING;
  GxoPlaySE(3);
}

// Only a list of the named kind closes, and not while a description is up; otherwise the call does
// nothing and plays no sound.
static void CloseKind(hobiItemListKind k) {
  if (kind != k || (listStat != HOBI_LIST_OPENING && listStat != HOBI_LIST_OPEN) || dwinStat != HOBI_DWIN_CLOSED)
    return;
  listStat = HOBI_LIST_CLOSE_REQUEST;
  GxoPlaySE(4);
}

void kmhobiCloseShopList() { CloseKind(ITEMLIST_SHOP); }
void kmhobiLockShopList() { win.inputLock = 1; }
void kmhobiUnlockShopList() { win.inputLock = 0; }

int32_t kmhobiGetShopListSelect() {
  if (kind != ITEMLIST_SHOP) return -1;
  const int32_t item = EntryItem(win.top + win.cursor);
  // An item already held at the stack limit reads as nothing chosen.
  if (item < 0 || kmwemCountPlayerItem(item) >= WEM_ITEM_STACK_MAX) return -1;
  return item;
}

// Quantity times price for the entry under the cursor; a product of 0 gives the price of one
// piece.
int32_t kmhobiGetShopListPrice() {
  const int32_t i = win.top + win.cursor;
  if (i < 0 || i >= win.count) return -1;
  const int32_t product = shopQuantity[i] * shopPrice[i];
  return product > 0 ? product : hobiGetBuyPrice(shopEntries[i]);
}

int32_t kmhobiGetShopListStat() { return ListStatFor(ITEMLIST_SHOP); }

void kmhobiOpenSellList() {
  if (listStat != HOBI_LIST_CLOSED) return;
  BeginOpen(ITEMLIST_SELL);
  mask = ITEMWIN_MASK_ALL;
  BuildBelongings(ITEMWIN_MASK_ALL, false);
  std::memset(sellCount, 0, sizeof sellCount);
  listStat = HOBI_LIST_OPENING;
  GxoPlaySE(3);
}

void kmhobiCloseSellList() { CloseKind(ITEMLIST_SELL); }
void kmhobiLockSellList() { win.inputLock = 1; }
void kmhobiUnlockSellList() { win.inputLock = 0; }
int32_t hobiGetSellListSlot() {
  if (kind != ITEMLIST_SELL) return -1;
  const int32_t i = win.top + win.cursor;
  return i < win.count ? belongings[i] : -1;
}
int32_t kmhobiGetSellListSelect() {
  const int32_t slot = hobiGetSellListSlot();
  return slot < 0 ? -1 : kmwemGetPlayerItemID(slot);
}

int32_t kmhobiGetSellListPrice() {
  const int32_t item = kmhobiGetSellListSelect();
  if (item < 0) return -1;
  const int32_t i = win.top + win.cursor;
  const int32_t product = sellCount[i] * hobiGetSellUnitPrice(item);
  return product > 0 ? product : hobiGetSellUnitPrice(item);
}

int32_t kmhobiGetSellListStat() { return ListStatFor(ITEMLIST_SELL); }

void kmhobiOpenHairList() {
  if (listStat != HOBI_LIST_CLOSED) return;
  BeginOpen(ITEMLIST_HAIR);
  const int32_t band = Band(kmwemGetPlayerFortune(QX_FORTUNE_4_JOB));
  for (int32_t& e : hairEntries) e = -1;
  int32_t n = 0;
  for (int32_t i = 0; i < kmvoraGetHairShopItemNum(band); i++) {
    const int32_t item = kmvoraGetHairShopItem(band, i);
    if (item >= 0 && item < WEM_ITEM_MAX) hairEntries[n++] = item;
  }
  win.count = n;
  listStat = HOBI_LIST_OPENING;
  GxoPlaySE(3);
}

void kmhobiCloseHairList() { CloseKind(ITEMLIST_HAIR); }
void kmhobiLockHairList() { win.inputLock = 1; }
void kmhobiUnlockHairList() { win.inputLock = 0; }
int32_t kmhobiGetHairListSelect() { return kind == ITEMLIST_HAIR ? EntryItem(win.top + win.cursor) : -1; }
int32_t kmhobiGetHairListPrice() {
  const int32_t item = kmhobiGetHairListSelect();
  return item < 0 ? -1 : hobiGetBuyPrice(item);
}
int32_t kmhobiGetHairListStat() { return ListStatFor(ITEMLIST_HAIR); }

// ---- Prices

float kmhobiGetShopPriceRate() {
  // The money fortune sets a divisor from 0.8 to 1.5, and the rate is 0.8 over it: 1.0 below -65,
  // 0.8 from -25 to 25, about 0.53 above 65. A better fortune makes goods cheaper.
  const int32_t m = kmwemGetPlayerFortune(QX_FORTUNE_5_MONEY);
  float r = 1.0f;
  if (m < -65)
    r = 0.8f;
  else if (m <= -26)
    r = 0.9f;
  else if (m <= 25)
    r = 1.0f;
  else if (m <= 65)
    r = 1.2f;
  else
    r = 1.5f;
  return 0.8f / r;
}

// The fraction is cut off: 1000 gives 800 at rate 0.8, and 666 at 0.8 / 1.2. Prices of 0 or less
// give 0.
int32_t kmhobiGetSalePrice(int32_t price) {
  if (price <= 0) return 0;
  return static_cast<int32_t>(static_cast<float>(price) * kmhobiGetShopPriceRate());
}

// Half the price divided by the rate, so a low rate raises what is paid: 1000 at rate 0.8 gives
// 500 * 1.25 = 625.
int32_t kmhobiGetSaleSellPrice(int32_t price) {
  if (price <= 0) return 0;
  return static_cast<int32_t>(static_cast<float>(price) * 0.5f * (1.0f / kmhobiGetShopPriceRate()));
}

int32_t hobiGetBuyPrice(int32_t item) {
  const int32_t p = kmwemGetItemDataPrice(item);
  return SaleDay() ? kmhobiGetSalePrice(p) : p;
}

// On ordinary days half the table price, cut to a whole number: 25 gives 12.
int32_t hobiGetSellUnitPrice(int32_t item) {
  const int32_t p = kmwemGetItemDataPrice(item);
  return SaleDay() ? kmhobiGetSaleSellPrice(p) : static_cast<int32_t>(p * 0.5);
}

// ---- Money window

void kmhobiOpenMoneyWin() {
  // The money bar and the price window share one record, so neither opens while the other is up.
  if (money.state != HOBI_WIN_CLOSED) return;
  ClearMoney();
  money.x = 312;
  money.y = 0;
  money.depth = -5;
  money.isBar = 1;
  const int32_t tex = hobiWinTexture[HOBI_TEX_WINDOWS];
  const float white[4] = {1, 1, 1, 0.8f};
  // Laid out to end at the right edge of the screen: 312 + 8 + 152 + 8 = 480.
  money.bar[0] = Sprite(money.x, money.y, 8, 24, 232, 80, 240, 104, white, tex, money.depth);
  money.bar[1] = Sprite(money.x + 8, money.y, 152, 24, 240, 80, 248, 104, white, tex, money.depth);
  money.bar[2] = Sprite(money.x + 160, money.y, 8, 24, 248, 80, 256, 104, white, tex, money.depth);
  money.state = HOBI_WIN_OPENING;
  moneyOpened = moneyClosed = 0;
}

void kmhobiCloseMoneyWin() {
  if (money.state == HOBI_WIN_OPENING || money.state == HOBI_WIN_OPEN) money.closeRequest = 1;
}

// 0 until the update after the window is first shown, then 1, and 2 once closed; the 2 lasts until
// the next open.
int32_t kmhobiGetMoneyWinStat() { return moneyClosed == 1 ? 2 : moneyOpened == 1 ? 1 : 0; }

void kmhobiOpenPriceWin(int32_t label, float x, float y) {
  if (money.state != HOBI_WIN_CLOSED) return;
  ClearMoney();
  money.x = x;
  money.y = y;
  money.depth = -4;
  money.isBar = 0;
  const hobiBox box = {176, 48, x, y, money.depth};
  hobiCreateGWinC(&money.frame, 3, hobiWinTexture[HOBI_TEX_WINDOWS], &box);
  // The purchase window passes its mode as the label: 0 picks the buying text, anything else the
  // selling text.
  CopyName(money.label, sizeof money.label, label == 0 ? "買い物総額" : "売り物総額");
  money.state = HOBI_WIN_OPENING;
  moneyOpened = moneyClosed = 0;
}

void kmhobiClosePriceWin() { kmhobiCloseMoneyWin(); }
// Only the stored number changes; the next update prints it. Opening a window resets it to 0, so
// set the value after the open.
void kmhobiSetPriceWinValue(int32_t n) { money.value = n; }
void kmhobiAddPriceWinValue(int32_t n) { money.value += n; }
void kmhobiSubPriceWinValue(int32_t n) { money.value -= n; }
void kmhobiClearPriceWinValue() { money.value = 0; }
int32_t kmhobiGetPriceWinValue() { return money.value; }
int32_t hobiGetMoneyWinState() { return money.state; }

void kmhobiShowMoneyWin(uint8_t show) {
  if (show == 1) {
    hobiShowGWinC(&money.frame);
    money.state = HOBI_WIN_OPENING;
  } else {
    hobiHideGWinC(&money.frame);
    money.state = HOBI_WIN_CLOSED;
  }
}

// ---- Item description window

hobiItemIcon hobiGetItemIcon(int32_t item) {
  if (item < 0 || item >= WEM_ITEM_MAX) return {-1, 0, 0};
  return IconRecord(item);
}

// Returns a shared buffer that the next call overwrites. A sheet number out of range falls back to
// sheet 0.
const char* hobiGetItemIconSheetPath(int32_t sheet) {
  static char path[96];
  std::snprintf(path, sizeof path, "disc0:/PSP_GAME/USRDIR/data/window/2d/itemicon/%s.gim",
                kSheetNames[sheet >= 0 && sheet < kSheets ? sheet : 0]);
  return path;
}

const char* hobiItemDWinView::line(int32_t i) const { return i >= 0 && i < 30 ? text[i] : ""; }

// The text member points into the live record, so its lines change with the next description that
// opens.
hobiItemDWinView hobiGetItemDWin() {
  hobiItemDWinView v;
  v.state = dwinStat;
  v.item = dwin.item;
  v.kind = dwin.kind;
  v.lineCount = dwin.lineCount;
  v.lineTop = dwin.lineTop;
  v.lineTopMax = dwin.lineTopMax;
  v.thumbStep = dwin.thumbStep;
  v.price = dwin.price;
  v.colorIndex = dwin.colorIndex;
  v.noPrice = dwin.noPrice;
  v.callerCloses = dwin.callerCloses;
  v.name = dwin.name;
  v.categoryName = dwin.categoryName;
  v.text = dwin.text;
  return v;
}

// Uses the table price even on a sales day; kmhobiOpenItemDWinSale is the call that applies the
// rate.
void kmhobiOpenItemDWin(int32_t k, int32_t item) { OpenDWin(k, item, false, false, kmwemGetItemDataPrice(item)); }
void kmhobiOpenItemDWinNoPrice(int32_t k, int32_t item) { OpenDWin(k, item, true, false, kmwemGetItemDataPrice(item)); }
// Stays up until kmhobiCloseItemDetail or an abort, as the cross button is not read; category 23
// is shown without a price.
void kmhobiOpenItemDetail(int32_t k, int32_t item) {
  OpenDWin(k, item, kmwemGetItemDataCategory(item) == 23, true, kmwemGetItemDataPrice(item));
}
void kmhobiCloseItemDetail() {
  if (dwinStat == HOBI_DWIN_OPENING || dwinStat == HOBI_DWIN_OPEN) dwin.closeRequest = 1;
}
int32_t kmhobiGetItemDWinStat() { return dwinStat; }
int32_t kmhobiGetItemDetailStat() { return dwinStat; }

// On a sales day the shop and hair lists pass the buying price and the sell list the selling
// price; for any other list kind the table price stands.
void kmhobiOpenItemDWinSale(int32_t k, int32_t item, int32_t listKind) {
  int32_t price = kmwemGetItemDataPrice(item);
  if (SaleDay()) {
    if (listKind == ITEMLIST_SHOP || listKind == ITEMLIST_HAIR)
      price = kmhobiGetSalePrice(price);
    else if (listKind == ITEMLIST_SELL)
      price = kmhobiGetSaleSellPrice(price);
  }
  OpenDWin(k, item, false, false, price);
}

// ---- Purchase window

void kmhobiOpenBuyWin(int32_t item) { kmhobiOpenPurchaseWin(0, item); }
void kmhobiOpenSellWin(int32_t item) { kmhobiOpenPurchaseWin(1, item); }

void kmhobiOpenPurchaseWin(int32_t mode, int32_t item) {
  if (pwin.state != HOBI_WIN_CLOSED) return;
  ClearPurchase();
  pwin.mode = mode == HOBI_PURCHASE_SELL ? HOBI_PURCHASE_SELL : HOBI_PURCHASE_BUY;
  // Ids past the table's last row (288) become 0: the name and price lookups have no row for them.
  pwin.item = item < 0 || item >= WEM_ITEM_MAX ? 0 : item;
  // Set before the texts are written, since the selling limit in WriteCountText depends on it.
  pwin.equipped = hobiIsItemEquipped(pwin.item) ? 1 : 0;
  pwin.quantity = 1;
  pwin.x = 72, pwin.y = 48, pwin.depth = -10;
  pwin.nameX = pwin.x + 48, pwin.nameY = pwin.y + 32;
  pwin.priceX = pwin.x + 248, pwin.priceY = pwin.y + 32;
  pwin.countX = pwin.x + (pwin.mode == HOBI_PURCHASE_BUY ? 128 : 112), pwin.countY = pwin.y + 56;
  const int32_t tex = hobiWinTexture[HOBI_TEX_WINDOWS];
  const hobiBox box = {336, 96, pwin.x, pwin.y, pwin.depth};
  const hobiColor white = {1, 1, 1, 0.8f};
  hobiCreateFrame(&pwin.frameCell, 0, tex, &box, &white);
  const float firstV = pwin.mode == HOBI_PURCHASE_BUY ? 48 : 64;
  pwin.partSprite[0] = Sprite(96, 120, 48, 16, 144, firstV, 192, firstV + 16, kWhite, tex, -9);
  pwin.partSprite[1] = Sprite(216, 120, 48, 16, 144, 80, 192, 96, kWhite, tex, -9);
  pwin.partSprite[2] = Sprite(336, 120, 48, 16, 144, 96, 192, 112, kWhite, tex, -9);
  pwin.partSprite[3] = Sprite(104, 64, 16, 16, IconU(pwin.item), 240, IconU(pwin.item) + 16, 256, kWhite, tex, -9);
  pwin.partSprite[4] = Sprite(88, 64, 16, 16, kMarkCell[0], kMarkCell[1], kMarkCell[2], kMarkCell[3], kWhite, tex, -9);
  CopyName(pwin.name, sizeof pwin.name, kmwemGetItemDataName(pwin.item));
  std::snprintf(pwin.priceText, sizeof pwin.priceText, "%6dｚ", static_cast<int>(UnitPrice()));
  WriteCountText();
  // Opening clears the price record, so the value has to be set after it; it starts at the price
  // of one piece to match quantity 1.
  kmhobiOpenPriceWin(pwin.mode, 232, 144);
  kmhobiSetPriceWinValue(UnitPrice());
  pwin.state = HOBI_WIN_OPENING;
  GxoPlaySE(3);
}

static void ClosePurchase() {
  // Buying and selling end the same way: the price window is asked to close along with this one.
  if (pwin.state != HOBI_WIN_OPENING && pwin.state != HOBI_WIN_OPEN) return;
  pwin.closeRequest = 1;
  kmhobiClosePriceWin();
  GxoPlaySE(4);
}
void kmhobiCloseBuyWin() { ClosePurchase(); }
void kmhobiCloseSellWin() { ClosePurchase(); }

// -1 refuses a sale that would take the last equipped piece, such as 1 held and quantity 1. With 4
// held the limit is 3, so the count passes.
int32_t kmhobiGetSellWinCount() {
  if (pwin.mode == HOBI_PURCHASE_SELL && pwin.quantity >= kmwemCountPlayerItem(pwin.item) && pwin.equipped) return -1;
  return pwin.quantity;
}
int32_t kmhobiGetBuyWinCount() { return kmhobiGetSellWinCount(); }
// The total lives in the price window, not in the purchase record.
int32_t kmhobiGetBuyWinTotal() { return kmhobiGetPriceWinValue(); }
int32_t kmhobiGetSellWinTotal() { return kmhobiGetPriceWinValue(); }
int32_t kmhobiIsPurchaseWinOpen() { return pwin.state > HOBI_WIN_CLOSED ? 1 : 0; }
const char* hobiGetPurchaseCountText() { return pwin.countText; }
int32_t hobiGetPurchaseMax() { return PurchaseMax(); }
