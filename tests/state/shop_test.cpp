// Shop assortments by fortune level, the pawnshop list, soul orb values and map placement classes.
#include <gtest/gtest.h>

#include "game/state/voraEventFlag.h"
#include "game/state/voraShop.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"

namespace {

// Flags live in the game state, outside the fixture, so a value set by one test would still be
// there in the next. The statue flags are cleared one by one here. The badge test sets flags 24 to
// 31, which raise the shop counts that Assortments expects.
class Shop : public ::testing::Test {
 protected:
  void SetUp() override {
    kmvoraClearEventFlagData();
    for (int32_t n = 0; n < 40; n++) kmwemClearStatueFlag(n);
  }
};

TEST_F(Shop, Assortments) {
  struct Case {
    int32_t (*num)(int32_t);
    int32_t (*item)(int32_t, int32_t);
    int32_t counts[5];
    // First and last item ids at level 4. They pin both ends of the list without spelling it out.
    int32_t firstOfLevel4, lastOfLevel4;
  } cases[] = {
      {kmvoraGetShopItemNum, kmvoraGetShopItem, {11, 15, 17, 21, 24}, 0, 247},
      {kmvoraGetClothShopItemNum, kmvoraGetClothShopItem, {3, 7, 8, 10, 12}, 47, 106},
      {kmvoraGetHairShopItemNum, kmvoraGetHairShopItem, {2, 3, 4, 4, 5}, 117, 128},
  };
  for (const Case& c : cases) {
    for (int32_t level = 0; level < 5; level++) {
      EXPECT_EQ(c.num(level), c.counts[level]);
      for (int32_t i = 0; i < c.counts[level]; i++) EXPECT_GE(c.item(level, i), 0) << level << " " << i;
      // The count itself is the first index past the list: 11 at level 0 of the first shop, where
      // 0 to 10 are items.
      EXPECT_EQ(c.item(level, c.counts[level]), -1);  // past the assortment
    }
    EXPECT_EQ(c.item(4, 0), c.firstOfLevel4);
    EXPECT_EQ(c.item(4, c.counts[4] - 1), c.lastOfLevel4);
    // A level outside 0-4 reads as level 0.
    EXPECT_EQ(c.num(5), c.counts[0]);
    EXPECT_EQ(c.num(-1), c.counts[0]);
    EXPECT_EQ(c.item(-1, 0), c.item(0, 0));
  }
  EXPECT_EQ(kmvoraGetClothShopItem(0, 2), 102);  // i156
  EXPECT_EQ(kmvoraGetShopItem(0, 7), 153);       // i255
}

// Seven statues, 24 to 30, change nothing. Number 31 completes the set, and level 0 then grows
// from 11 items to 12, with item 37 at index 11.
TEST_F(Shop, BadgeOnceTheEightStatuesStand) {
  for (int32_t n = 24; n <= 30; n++) kmwemSetStatueFlag(n);
  EXPECT_EQ(kmvoraGetStatueCompFlag(), 0);
  EXPECT_EQ(kmvoraGetShopItemNum(0), 11);
  kmwemSetStatueFlag(31);
  EXPECT_EQ(kmvoraGetStatueCompFlag(), 1);
  for (int32_t level = 0; level < 5; level++) {
    const int32_t n = kmvoraGetShopItemNum(level);
    EXPECT_EQ(kmvoraGetShopItem(level, n - 1), 37);  // the badge last
  }
  EXPECT_EQ(kmvoraGetShopItemNum(0), 12);
  EXPECT_EQ(kmvoraGetClothShopItemNum(0), 3);  // only the general shop sells it
}

TEST_F(Shop, TheIslandsOwnFruit) {
  // Index 2 at level 0 holds item 3 + fruit: fruit 5 gives 8 and fruit 7 gives 10. Values outside
  // 0-7 read as fruit 0, so 8 and -1 both give item 3.
  struct Case {
    int32_t fruit, item;
  } cases[] = {{0, 3}, {5, 8}, {7, 10}, {8, 3}, {-1, 3}};
  for (const Case& c : cases) {
    kmvoraSetIslandFruit(c.fruit);
    EXPECT_EQ(kmvoraGetShopItem(0, 2), c.item) << c.fruit;
  }
}

TEST_F(Shop, PawnshopList) {
  EXPECT_EQ(kmvoraGetPawnshopItemNum(), 0);
  EXPECT_EQ(kmvoraGetPawnshopItem(0), -1);
  // Set in descending order on purpose: the list comes back by ascending item number, not in the
  // order of setting.
  kmvoraSetPawnshopFlag(150);
  kmvoraSetPawnshopFlag(60);
  kmvoraSetPawnshopFlagValue(70, 2);  // only flags equal to 1 count
  EXPECT_EQ(kmvoraGetPawnshopItemNum(), 2);
  EXPECT_EQ(kmvoraGetPawnshopItem(0), 60);
  EXPECT_EQ(kmvoraGetPawnshopItem(1), 150);
  EXPECT_EQ(kmvoraGetPawnshopItem(2), -1);
  EXPECT_EQ(kmvoraGetPawnshopItem(-1), -1);
}

TEST_F(Shop, SoulOrbValues) {
  struct Case {
    // Models are not consecutive as the items are: item 45 has model 488, so 485 belongs to no orb
    // and gives -1.
    int32_t item, model, exp;
  } cases[] = {{42, 482, 2}, {43, 483, 5}, {44, 484, 15}, {45, 488, 100}, {41, 481, -1}, {-1, 485, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(kmvoraGetSoulExp(c.item), c.exp);
    EXPECT_EQ(kmvoraGetSoulExpByModel(c.model), c.exp);
  }
  // The soul orb rows of the item table carry those models.
  for (int32_t i = 0; i < 4; i++)
    EXPECT_EQ(kmvoraGetSoulExpByModel(kmwemGetItemDataModelID(42 + i)), kmvoraGetSoulExp(42 + i));
}

TEST_F(Shop, MapPlacementClasses) {
  // Entry k tests class k + 1, which is bit k of the expected value.
  int32_t (*const cls[5])(int32_t) = {kmvoraIsMapClass1, kmvoraIsMapClass2, kmvoraIsMapClass3, kmvoraIsMapClass4,
                                      kmvoraIsMapClass5};
  struct Case {
    // Map 48 has 29 = 16 + 8 + 4 + 1, so it is in classes 1, 3, 4 and 5 but not 2. Maps 80 and -1
    // lie outside the table and belong to no class.
    int32_t map, bits;
  } cases[] = {{48, 29}, {0, 0}, {47, 27}, {27, 19}, {79, 11}, {80, 0}, {-1, 0}, {35, 17}};
  for (const Case& c : cases)
    for (int32_t k = 0; k < 5; k++) EXPECT_EQ(cls[k](c.map), (c.bits >> k) & 1) << c.map << " class " << k + 1;
  // The sum over maps 0 to 79 also catches a class 5 map that the cases above do not name.
  int32_t class5 = 0;
  for (int32_t m = 0; m < 80; m++) class5 += kmvoraIsMapClass5(m);
  EXPECT_EQ(class5, 7);  // 27, 35, 36, 37, 46, 47, 48
}

}  // namespace
