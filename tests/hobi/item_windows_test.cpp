// The item windows frame by frame: the list's paging and equip rules, the shop prices by the money
// fortune, the purchase window's limits and totals, the description window's lines and closing, the
// money window's states and its right-aligned amounts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HobiTestUtil.h"
#include "common/Sjis.h"
#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiItemWin.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/kmGame.h"
#include "game/state/tezRoom.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/gxofont/GxoFont.h"

namespace {

using hobi_test::Capture;
using hobi_test::Glyphs;

class ItemWindows : public hobi_test::WindowTaskTest {
 protected:
  void SetUp() override {
    WindowTaskTest::SetUp();
    kmwemClearPlayerItems();
    kmqujSetClothUpper(0);
    kmqujSetClothLower(0);
    kmqujSetClothMegane(-1);
    SetMoneyFortune(0);
  }
  void TearDown() override {
    WindowTaskTest::TearDown();
    kmwemClearPlayerItems();
  }
  // One frame of the 2D layer, the string and window tasks with these buttons pressed (and, for L
  // and R, repeated) on port 0.
  static void Frame(uint32_t pressed = 0) {
    GxoFontClearBuffer(0);
    Gxo2DFrame();
    qujPadState.pressed[0] = pressed;
    qujPadState.repeat[0] = pressed;
    hobiStringUpdate();
    hobi2DUpdate();
    qujPadState.pressed[0] = qujPadState.repeat[0] = 0;
  }
  static void SetMoneyFortune(int32_t value) {
    kmwemSetPlayerBaseFortune(4, value);
    kmwemSetPlayerAddFortune(4, 0);
    kmwemMakePlayerFortune();
  }
  // The first n items the belongings list shows (one held of each), in id order.
  static std::vector<int32_t> HoldListedItems(int n) {
    std::vector<int32_t> ids;
    for (int32_t id = 0; id < WEM_ITEM_MAX && static_cast<int>(ids.size()) < n; id++) {
      const int32_t c = kmwemGetItemDataCategory(id);
      if (c < 0 || c == 3 || c == 4 || c == 5 || c == 11 || c >= 20) continue;
      if (kmwemAddPlayerItemOne(id) >= 0) ids.push_back(id);
    }
    return ids;
  }
  // The text of the glyphs drawn at this baseline, as the font layer holds them.
  static int32_t GlyphsAt(float y) {
    int32_t n = 0;
    for (const auto& g : Glyphs(0)) n += g.y == y;
    return n;
  }
};

TEST_F(ItemWindows, PagingWithNineEntries) {
  const std::vector<int32_t> ids = HoldListedItems(9);
  ASSERT_EQ(ids.size(), 9u);
  kmhobiOpenItemWin(ITEMWIN_MASK_ALL);
  Frame();
  ASSERT_EQ(kmhobiGetItemWinStat(), 1);
  const hobiItemListWin* w = hobiGetItemListWin();
  ASSERT_EQ(w->count, 9);
  auto at = [&] { return kmwemGetPlayerItemID(kmhobiGetItemWinSelect()); };
  EXPECT_EQ(at(), ids[0]);
  Frame(QUJ_PAD_R);  // entries 1..8, the cursor still on row 0
  EXPECT_EQ(w->top, 1);
  EXPECT_EQ(w->cursor, 0);
  EXPECT_EQ(at(), ids[1]);
  Frame(QUJ_PAD_R);  // the last page: the cursor on row 7, entry 8
  EXPECT_EQ(w->top, 1);
  EXPECT_EQ(w->cursor, 7);
  EXPECT_EQ(at(), ids[8]);
  Frame(QUJ_PAD_L);  // entries 0..7 with the cursor on row 7
  EXPECT_EQ(w->top, 0);
  EXPECT_EQ(w->cursor, 7);
  EXPECT_EQ(at(), ids[7]);
  Frame(QUJ_PAD_DOWN);  // scrolls by one
  EXPECT_EQ(w->top, 1);
  EXPECT_EQ(w->cursor, 7);
  Frame(QUJ_PAD_DOWN);  // the end
  EXPECT_EQ(at(), ids[8]);
  EXPECT_EQ(w->top, 1);
  kmhobiCloseItemWin();
  Frame();
  EXPECT_EQ(kmhobiGetItemWinStat(), 0);
}

TEST_F(ItemWindows, AnEmptyListRefusesTriangleAndHasNoSelection) {
  kmhobiOpenItemWin(ITEMWIN_MASK_ALL);
  Frame();
  EXPECT_EQ(kmhobiGetItemWinSelect(), -1);
  const auto run = Capture([] { Frame(QUJ_PAD_TRIANGLE); });
  EXPECT_EQ(run.sounds, std::vector<int>{2});
  EXPECT_EQ(kmhobiGetItemWinStat(), 1);
}

TEST_F(ItemWindows, TwoSlotsOfOneItemSitSideBySideAfterTheSort) {
  const std::vector<int32_t> ids = HoldListedItems(3);
  ASSERT_EQ(ids.size(), 3u);
  // a second stack of the first item in a later slot (as a save file may hold it)
  int32_t size = 0;
  auto* slots = static_cast<wemItemSlot*>(kmwemGetSavePlayerItem(&size));
  ASSERT_EQ(size, static_cast<int32_t>(WEM_ITEM_SLOT_MAX * sizeof(wemItemSlot)));
  slots[10] = {ids[0], 2};
  kmhobiOpenItemWin(ITEMWIN_MASK_ALL);
  Frame();
  const hobiItemListWin* w = hobiGetItemListWin();
  ASSERT_EQ(w->count, 4);
  std::vector<int32_t> order;
  for (int i = 0; i < 4; i++) {
    Frame(i == 0 ? 0u : static_cast<uint32_t>(QUJ_PAD_DOWN));
    order.push_back(kmwemGetPlayerItemID(kmhobiGetItemWinSelect()));
  }
  EXPECT_EQ(order, (std::vector<int32_t>{ids[0], ids[0], ids[1], ids[2]}));
}

TEST_F(ItemWindows, AnEquippedItemHeldOnceCannotBeReleased) {
  ASSERT_EQ(kmqujSetClothUpper(3), 1);
  const int32_t worn = kmwemConvIDModel2ItemData(kmqujGetClothUpperItem());
  ASSERT_GE(worn, 0);
  EXPECT_EQ(hobiIsItemEquipped(worn), 1);
  ASSERT_EQ(kmwemAddPlayerItemOne(worn), 0);
  const int32_t slot = kmwemGetPlayerItemSlot(worn);
  EXPECT_EQ(kmhobiIsItemReleasable(slot), 0);
  EXPECT_EQ(kmhobiIsItemReleasable(-1), 0);
  ASSERT_EQ(kmwemAddPlayerItemOne(worn), 0);
  ASSERT_EQ(kmwemCountPlayerItem(worn), 2);
  EXPECT_EQ(kmhobiIsItemReleasable(kmwemGetPlayerItemSlot(worn)), 1);
}

TEST_F(ItemWindows, PricesFollowTheMoneyFortune) {
  struct Case {
    int32_t fortune, sale, sell;
  } cases[] = {
      {0, 800, 625},     // neutral: 20 % off, and 1000 x 0.5 / 0.8
      {-70, 1000, 500},  // r 0.8
      {-30, 888, 562},   // r 0.9
      {30, 666, 750},    // r 1.2
      {70, 533, 937},    // r 1.5
  };
  for (const Case& c : cases) {
    SetMoneyFortune(c.fortune);
    EXPECT_EQ(kmhobiGetSalePrice(1000), c.sale) << c.fortune;
    EXPECT_EQ(kmhobiGetSaleSellPrice(1000), c.sell) << c.fortune;
  }
  EXPECT_EQ(kmhobiGetSalePrice(0), 0);
  EXPECT_EQ(kmhobiGetSaleSellPrice(-5), 0);
}

// An item of the shops that can be held 99 times.
int32_t StackableShopItem() {
  for (int32_t id = 0; id < WEM_ITEM_MAX; id++)
    if (kmwemGetItemDataPrice(id) > 0 &&
        kmwemCheckItemCategoryFlag(kmwemGetItemDataCategory(id), WEM_ITEM_CATEGORY_STACK) &&
        kmwemTestAddPlayerItem(id, 99) >= 0 && !hobiIsItemEquipped(id))
      return id;
  return -1;
}

TEST_F(ItemWindows, BuyingStopsAt99Held) {
  const int32_t id = StackableShopItem();
  ASSERT_GE(id, 0);
  ASSERT_GE(kmwemAddPlayerItem(id, 97), 0);
  const int32_t unit = hobiGetBuyPrice(id);
  kmhobiOpenBuyWin(id);
  Frame();
  EXPECT_EQ(kmhobiIsPurchaseWinOpen(), 1);
  EXPECT_EQ(hobiGetPurchaseMax(), 2);
  EXPECT_EQ(kmhobiGetBuyWinTotal(), unit);
  Frame(QUJ_PAD_DOWN);  // down at 1 keeps 1 and the total
  EXPECT_EQ(kmhobiGetBuyWinCount(), 1);
  EXPECT_EQ(kmhobiGetBuyWinTotal(), unit);
  Frame(QUJ_PAD_UP);
  Frame(QUJ_PAD_UP);  // up from 2 keeps 2
  EXPECT_EQ(kmhobiGetBuyWinCount(), 2);
  EXPECT_EQ(kmhobiGetBuyWinTotal(), 2 * unit);
  EXPECT_EQ(std::string(hobiGetPurchaseCountText()), quj_test::Sjis("購入数×02"));
  kmhobiCloseBuyWin();
  Frame();
  Frame();
  EXPECT_EQ(kmhobiIsPurchaseWinOpen(), 0);
}

// The purchase window asks for a quantity in the shop list's place: while it is up the list (its
// frame, stripes and cursor) is hidden and its rows are not drawn, so only the purchase window's texts
// are on the screen, as many as it draws alone; when it closes the list is back as it was.
TEST_F(ItemWindows, TheShopListMakesWayForThePurchaseWindow) {
  kmhobiOpenShopList(0);
  Frame();
  Frame();
  const hobiItemListWin* list = hobiGetItemListWin();
  ASSERT_EQ(kmhobiGetShopListStat(), HOBI_ITEMLIST_OPEN);
  const size_t listGlyphs = Glyphs(0).size();
  ASSERT_GT(listGlyphs, 0u);
  EXPECT_EQ(Gxo2DGetSpriteDisp(list->frame.frame[4]), 1);
  EXPECT_EQ(Gxo2DGetSpriteDisp(list->frame.line[0]), 1);
  const int32_t item = kmhobiGetShopListSelect();
  ASSERT_GE(item, 0);
  kmhobiLockShopList();
  kmhobiOpenBuyWin(item);
  Frame();
  Frame();
  ASSERT_EQ(kmhobiIsPurchaseWinOpen(), 1);
  const size_t bothGlyphs = Glyphs(0).size();
  EXPECT_EQ(Gxo2DGetSpriteDisp(list->frame.frame[4]), 0);
  EXPECT_EQ(Gxo2DGetSpriteDisp(list->frame.line[0]), 0);
  EXPECT_EQ(Gxo2DGetSpriteDisp(list->frame.cursor[1]), 0);
  kmhobiCloseBuyWin();
  Frame();
  Frame();
  Frame();
  EXPECT_EQ(kmhobiIsPurchaseWinOpen(), 0);
  EXPECT_EQ(Gxo2DGetSpriteDisp(list->frame.frame[4]), 1);
  EXPECT_EQ(Glyphs(0).size(), listGlyphs);
  kmhobiCloseShopList();
  for (int i = 0; i < 4; i++) Frame();
  ASSERT_EQ(kmhobiGetShopListStat(), HOBI_ITEMLIST_CLOSED);
  kmhobiOpenBuyWin(item);
  Frame();
  Frame();
  EXPECT_EQ(Glyphs(0).size(), bothGlyphs) << "the purchase window's texts and nothing else";
  kmhobiCloseBuyWin();
  Frame();
  Frame();
}

TEST_F(ItemWindows, SellingAnEquippedItemKeepsOnePiece) {
  ASSERT_EQ(kmqujSetClothUpper(3), 1);
  const int32_t worn = kmwemConvIDModel2ItemData(kmqujGetClothUpperItem());
  ASSERT_EQ(kmwemAddPlayerItemOne(worn), 0);
  kmhobiOpenSellWin(worn);
  Frame();
  EXPECT_EQ(std::string(hobiGetPurchaseCountText()), quj_test::Sjis("売却数　01／01"));
  EXPECT_EQ(kmhobiGetSellWinCount(), -1);  // the only piece is worn
  kmhobiCloseSellWin();
  Frame();
  Frame();
  kmwemAddPlayerItemOne(worn);
  kmwemAddPlayerItemOne(worn);
  if (kmwemCountPlayerItem(worn) != 3) GTEST_SKIP() << "the outfit is held once at most";
  kmhobiOpenSellWin(worn);
  Frame();
  EXPECT_EQ(hobiGetPurchaseMax(), 2);
}

TEST_F(ItemWindows, APurchaseOfAnIdPastTheTableTakesItemZero) {
  kmhobiOpenBuyWin(289);
  Frame();
  EXPECT_EQ(kmhobiGetBuyWinTotal(), hobiGetBuyPrice(0));
}

TEST_F(ItemWindows, TheShopListRefusesAFullStack) {
  const int32_t id = StackableShopItem();
  ASSERT_GE(id, 0);
  kmhobiOpenShopList(0);
  Frame();
  ASSERT_EQ(kmhobiGetShopListStat(), 1);
  const int32_t first = kmhobiGetShopListSelect();
  ASSERT_GE(first, 0);
  if (kmwemTestAddPlayerItem(first, 99) < 0) GTEST_SKIP() << "the first item does not stack";
  kmwemAddPlayerItem(first, 99);
  EXPECT_EQ(kmhobiGetShopListSelect(), -1);
  EXPECT_EQ(kmhobiGetShopListPrice(), hobiGetBuyPrice(first));
}

// An item whose description has this many lines (-1 none).
int32_t ItemWithLines(int32_t lines) {
  for (int32_t id = 0; id < WEM_ITEM_MAX; id++) {
    const char* d = kmwemGetItemDataDescription(id);
    if (d == nullptr) continue;
    if (lines == 0 && d[0] == '\0') return id;
    if (d[0] == '\0') continue;
    int32_t n = 1;
    for (const char* p = std::strstr(d, "<n>"); p != nullptr; p = std::strstr(p + 3, "<n>")) n++;
    if (n == lines) return id;
  }
  return -1;
}

TEST_F(ItemWindows, TheDescriptionScrollsOnlyPastFourLines) {
  for (int32_t lines : {4, 5}) {
    const int32_t id = ItemWithLines(lines);
    if (id < 0) continue;
    kmhobiOpenItemDWin(0, id);
    Frame();
    Frame(QUJ_PAD_DOWN);
    Frame(QUJ_PAD_DOWN);
    EXPECT_EQ(hobiGetItemDWin().lineTop, lines - 4) << lines;
    Frame(QUJ_PAD_CROSS);
    for (int i = 0; i < 5 && kmhobiGetItemDWinStat() != 0; i++) Frame();
    EXPECT_EQ(kmhobiGetItemDWinStat(), 0);
  }
}

TEST_F(ItemWindows, TheDescriptionOfAnItemWithoutTextSaysNone) {
  const int32_t id = ItemWithLines(0);
  if (id < 0) GTEST_SKIP() << "every item has a text";
  kmhobiOpenItemDWin(0, id);
  Frame();
  EXPECT_EQ(hobiGetItemDWin().lineCount, 1);
  EXPECT_EQ(std::string(hobiGetItemDWin().line(0)), quj_test::Sjis("なし"));
}

TEST_F(ItemWindows, TheDescriptionClosesByCrossUnlessItsCallerClosesIt) {
  kmhobiOpenItemDetail(0, 1);
  Frame();
  ASSERT_EQ(kmhobiGetItemDetailStat(), 2);
  Frame(QUJ_PAD_CROSS);
  EXPECT_EQ(kmhobiGetItemDetailStat(), 2);
  kmhobiCloseItemDetail();
  Frame();
  EXPECT_EQ(kmhobiGetItemDetailStat(), 3);
  // the icon sprite is free in the second frame without it, then one more frame passes
  std::vector<int32_t> states;
  for (int i = 0; i < 5; i++) {
    Frame();
    states.push_back(kmhobiGetItemDetailStat());
  }
  EXPECT_EQ(states, (std::vector<int32_t>{3, 3, 0, 0, 0}));
  // a second open while one is up is ignored
  kmhobiOpenItemDWin(0, 1);
  kmhobiOpenItemDWin(0, 2);
  EXPECT_EQ(hobiGetItemDWin().item, 1);
}

TEST_F(ItemWindows, TheMoneyWindowStatesAndItsRightAlignedAmount) {
  EXPECT_EQ(kmhobiGetMoneyWinStat(), 0);
  kmwemSetPlayerMoney(123);
  kmhobiOpenPriceWin(0, 232, 144);
  EXPECT_EQ(kmhobiGetMoneyWinStat(), 0);
  Frame();
  Frame();
  EXPECT_EQ(kmhobiGetMoneyWinStat(), 1);
  kmhobiOpenMoneyWin();  // ignored while open
  EXPECT_EQ(hobiGetMoneyWinState(), 2);
  // "     123z": eight bytes and z, its last byte 8 pixels inside the frame's right edge
  float rightmost = 0;
  for (const auto& g : Glyphs(0))
    if (g.y == 144 + 24) rightmost = std::max(rightmost, g.x + g.w);
  EXPECT_EQ(rightmost, 232 + 176 - 8);
  kmhobiCloseMoneyWin();
  Frame();
  Frame();
  EXPECT_EQ(kmhobiGetMoneyWinStat(), 2);
  kmhobiOpenMoneyWin();
  EXPECT_EQ(kmhobiGetMoneyWinStat(), 0);
}

}  // namespace
