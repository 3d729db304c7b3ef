// The reference-counted resource cache under the model and motion caches: sharing by match, loads
// and unloads, the order of free items, a full cache and a refused load.
#include <gtest/gtest.h>

#include <string>

#include "gxo/gxo3d/Gxo3DCache.h"

namespace {

struct Item {
  int key;
  int loads;
  int unloads;
};
// Load refuses this key. It outlives each test, so a test that changes it must put back -100, a
// key no test requests.
int gFailKey = -100;

// Nonzero means refused; the item is left untouched, so its load count tells only of loads that
// succeeded.
int Load(void* item, const GXORESREQUEST* r) {
  if (r->key == gFailKey) return 1;
  auto* i = static_cast<Item*>(item);
  i->key = r->key;
  i->loads++;
  return 0;
}
// Key -1 keeps Match from finding a freed item; the counters stay for the test to read.
void Unload(void* item, void*) {
  auto* i = static_cast<Item*>(item);
  i->key = -1;
  i->unloads++;
}
int Match(const void* item, const GXORESREQUEST* r) { return static_cast<const Item*>(item)->key == r->key; }

class ResCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (Item& i : items_) i = Item{-1, 0, 0};
    // The cache sees items as untyped memory, so it is given their size along with the three
    // callbacks.
    GxoCacheInit(&cache_, nodes_, items_, 3, int32_t(sizeof(Item)), Load, Unload, Match);
  }
  int32_t Acquire(int key) {
    GXORESREQUEST r = {"path", key, nullptr, 0, 0, 0};
    return GxoCacheAcquire(&cache_, &r);
  }
  // Takes no reference: in the first test two releases still free key 7 after this query.
  int32_t Has(int key) {
    GXORESREQUEST r = {"path", key, nullptr, 0, 0, 0};
    return GxoCacheHas(&cache_, &r);
  }
  GxoResCache cache_;
  GxoResNode nodes_[3];
  Item items_[3];
};

// Keys 7, 7, 8 give two items and three references. Two releases of item 0 bring the total to 1,
// held by key 8, and the third must not lower it.
TEST_F(ResCacheTest, SharedItemsLoadOnceAndUnloadWithTheirLastReference) {
  EXPECT_EQ(Acquire(7), 0);
  EXPECT_EQ(Acquire(7), 0);
  EXPECT_EQ(Acquire(8), 1);
  EXPECT_EQ(items_[0].loads, 1);
  EXPECT_EQ(cache_.count, 2);
  EXPECT_EQ(cache_.refTotal, 3);
  EXPECT_EQ(Has(7), 1);
  GxoCacheRelease(&cache_, 0, nullptr);
  EXPECT_EQ(items_[0].unloads, 0);
  GxoCacheRelease(&cache_, 0, nullptr);
  EXPECT_EQ(items_[0].unloads, 1);
  EXPECT_EQ(Has(7), 0);
  GxoCacheRelease(&cache_, 0, nullptr);  // a count of 0 is left alone
  EXPECT_EQ(cache_.refTotal, 1);
  EXPECT_EQ(Acquire(9), 0) << "the freed item is the next one handed out";
}

// With three items, keys 1, 2 and 3 fill the cache, so key 4 fails while key 2 is shared from item
// 1.
TEST_F(ResCacheTest, AFullCacheAndARefusedLoadGiveMinusOne) {
  gFailKey = 5;
  EXPECT_EQ(Acquire(5), -1);
  EXPECT_EQ(cache_.count, 0);
  EXPECT_EQ(Acquire(1), 0) << "a refused load leaves its item free";
  EXPECT_EQ(Acquire(2), 1);
  EXPECT_EQ(Acquire(3), 2);
  EXPECT_EQ(Acquire(4), -1);
  EXPECT_EQ(Acquire(2), 1) << "a match needs no free item";
  gFailKey = -100;
}

// No disc is started here, so neither path can be read; the refused model must leave the count at
// 0 and its entry's key at -1.
TEST(ModelCacheTest, RequestsThatCannotBeReadAreRefused) {
  Gxo3DResCacheStartUp();
  EXPECT_EQ(Gxo3DAcquireModel("disc0:/PSP_GAME/USRDIR/data/model/none.k5r", 3, 2, 0, 0), -1);
  EXPECT_EQ(Gxo3DModelCacheHas(3, 0), 0);
  EXPECT_EQ(Gxo3DAcquireMotion("disc0:/PSP_GAME/USRDIR/data/model/none.k5m", "walk", 2, 0, 0), -1);
  EXPECT_EQ(Gxo3DGetModelCache()->count, 0);
  EXPECT_EQ(Gxo3DGetCachedModel(0)->key, -1);
}

}  // namespace
