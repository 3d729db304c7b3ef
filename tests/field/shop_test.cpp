// The shop of map 22 end to end: the pad walks the player up to Daisy, who keeps it, and circle starts
// her shop script; it sells the first item of the general shop for its price, the item is then among
// the belongings and its description shows, and the script buys it back for the sell price.
#include <gtest/gtest.h>

#include <string>

#include "field/FieldFixture.h"
#include "field/PlayerWalk.h"
#include "game/field/qujChara.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiItemWin.h"
#include "game/script/voraNPC.h"
#include "game/script/voraScript.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"
#include "gxo/kmMain.h"

namespace {

constexpr int32_t kShopScript = 88;  // "daisy"
constexpr int32_t kDaisy = 288;

class Shop : public FieldFixture {
 protected:
  template <class F>
  bool RunUntil(F done, int n = 120) {
    for (int i = 0; i < n; i++) {
      if (done()) return true;
      kmFrameLoopOnce();
    }
    return done();
  }
};

TEST_F(Shop, DaisySellsAnItemAndBuysItBack) {
  EnterField(22, KM_MODE_FIELD);
  ASSERT_TRUE(RunUntil([] { return !(kmStatusFlags & KM_STATUS_FADE); }));
  kmwemClearPlayerItems();
  kmwemSetPlayerMoney(10000);
  // she stands at her shop, four cells up the meadow from the player's start; the wanderers are held
  for (int32_t n = 0; n < voraNPCGetCount(); n++) voraNPCSetState(n, 4);
  const int32_t daisy = voraNPCFindKind(kDaisy);
  ASSERT_GE(daisy, 0);
  EXPECT_EQ(voraNPCGetScript(daisy), kShopScript);
  K5WVector there{};
  qujCharaGetPos(voraNPCGetChr(daisy), &there);
  // the player steps over to her column on the start row, four cells down the meadow from her
  K5WVector start{};
  qujPlayerGetPos(&start);
  start.x = there.x;
  qujPlayerSetPosNow(&start);
  kmFrameLoopOnce();
  ASSERT_TRUE(WalkPlayerUpTo(there));
  Tap("circle");
  kmFrameLoopOnce();
  ASSERT_EQ(voraScript.iNPCID, daisy);
  ASSERT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
  ASSERT_TRUE(RunUntil([] { return kmhobiGetShopListStat() == 1; })) << "the shop list opens";
  const int32_t item = kmhobiGetShopListSelect();
  ASSERT_GE(item, 0);
  const int32_t price = hobiGetBuyPrice(item);
  Tap("circle");
  ASSERT_TRUE(RunUntil([] { return kmhobiIsPurchaseWinOpen() == 1 && kmhobiGetMoneyWinStat() == 1; }));
  EXPECT_EQ(kmhobiGetBuyWinTotal(), price);
  Tap("circle");
  ASSERT_TRUE(RunUntil([] { return kmhobiGetSellListStat() == 1; })) << "the sell list opens";
  EXPECT_EQ(kmwemGetPlayerMoney(), 10000 - price);
  EXPECT_EQ(kmwemCountPlayerItem(item), 1);
  EXPECT_EQ(kmhobiGetSellListSelect(), item);

  // Triangle shows the item's description over the list; cross goes back to it.
  Tap("triangle");
  ASSERT_TRUE(RunUntil([] { return kmhobiGetItemDWinStat() == 2; }));
  EXPECT_EQ(hobiGetItemDWin().item, item);
  EXPECT_STREQ(hobiGetItemDWin().name, kmwemGetItemDataName(item));
  Tap("cross");
  ASSERT_TRUE(RunUntil([] { return kmhobiGetSellListStat() == 1; }));

  const int32_t sellPrice = hobiGetSellUnitPrice(item);
  Tap("circle");
  ASSERT_TRUE(RunUntil([] { return kmhobiIsPurchaseWinOpen() == 1 && kmhobiGetMoneyWinStat() == 1; }));
  EXPECT_EQ(kmhobiGetSellWinTotal(), sellPrice);
  Tap("circle");
  ASSERT_TRUE(RunUntil([] { return voraScriptState.running == 0; }));
  EXPECT_EQ(kmwemGetPlayerMoney(), 10000 - price + sellPrice);
  EXPECT_EQ(kmwemCountPlayerItem(item), 0);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
}

}  // namespace
