// The item table's lookups and the inventory: result codes, stacks, unique items, lists, the soul
// counter and the save blocks.
#include <gtest/gtest.h>

#include "StateTestUtil.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"

namespace {

// Empties the global state before each test. The tests count on slots 0 and 200 being the first
// free ones, on a soul count of 0 and on pawnshop flags that are not set.
class Inventory : public ::testing::Test {
 protected:
  void SetUp() override {
    kmwemResetPlayerData();
    kmwemClearPlayerItems();
    kmvoraClearEventFlagData();
  }
  // A visible list whose 200 slots each hold one upper outfit (item 46), as a loaded game may have it.
  static void FillVisible() {
    // Written as a save block because adding cannot build this list: outfits stack, so repeated
    // adds of item 46 would fill up one slot and then be refused.
    int32_t list[WEM_ITEM_SLOT_MAX][2];
    for (auto& slot : list) slot[0] = 46, slot[1] = 1;
    // The size must be exactly the 1600 bytes of the list (200 slots of two 4-byte integers),
    // since a block of another size is ignored.
    kmwemSetSavePlayerItem(list, (int32_t)sizeof list);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(kmwemCountPlayerItemSlots(), WEM_ITEM_SLOT_MAX);
  }
};

TEST(ItemTable, FixedRowsAndLookups) {
  struct Case {
    int32_t id, price, rank, colour, category, bonus, model, sub;
    uint32_t flags;
  } cases[] = {
      {0, 30, 0, -1, 0, 0, 438, -1, 0x101},      {3, 100, 1, -1, 1, 0, 441, -1, 0x1},
      {25, 800, 5, -1, 6, 0, 465, 8, 0x190},     {37, 4000, 9, -1, 6, 0, 477, 20, 0x181},
      {42, 30, 0, -1, 7, 0, 482, -1, 0x101},     {60, 1800, 2, 6, 8, 5, 504, 39, 0x384},
      {150, 4500, 5, 0, 13, 5, 597, 104, 0x388}, {218, 10, 0, -1, 20, 0, 676, -1, 0},
      {249, -1, 0, -1, 23, 0, 1561, 197, 0x80},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kmwemGetItemDataPrice(c.id), c.price) << c.id;
    EXPECT_EQ(kmwemGetItemDataRank(c.id), c.rank) << c.id;
    EXPECT_EQ(kmwemGetItemDataColor(c.id), c.colour) << c.id;
    EXPECT_EQ(kmwemGetItemDataCategory(c.id), c.category) << c.id;
    EXPECT_EQ(kmwemGetItemDataColorPoint(c.id), c.bonus) << c.id;
    EXPECT_EQ(kmwemGetItemDataModelID(c.id), c.model) << c.id;
    EXPECT_EQ(kmwemGetItemDataSubID(c.id), c.sub) << c.id;
    // Row 218 has no flags, and a check against an empty mask gives 0. The next check asks only
    // for bits the row does not list.
    EXPECT_EQ(kmwemCheckItemDataFlag(c.id, c.flags), c.flags ? 1 : 0) << c.id;
    EXPECT_EQ(kmwemCheckItemDataFlag(c.id, ~c.flags), 0) << c.id;
  }
  EXPECT_EQ(kmwemGetItemDataFortunePoint(25, 0), 30);
  EXPECT_EQ(kmwemGetItemDataFortunePoint(37, 5), 20);
  // Item 37 still has points at index 5; index 6 is past the end and gives -1.
  EXPECT_EQ(kmwemGetItemDataFortunePoint(37, 6), -1);
  // The four characters of the code are packed with the first in the top byte: "i001" is
  // 0x69303031. Code numbers do not follow the ids, as "o398" for item 288 shows.
  EXPECT_EQ(kmwemGetItemDataCode(0), ('i' << 24) | ('0' << 16) | ('0' << 8) | '1');
  EXPECT_EQ(kmwemGetItemDataCode(288), ('o' << 24) | ('3' << 16) | ('9' << 8) | '8');
  // Names are Shift-JIS: "ドングリ".
  EXPECT_STREQ(kmwemGetItemDataName(0), "\x83\x68\x83\x93\x83\x4f\x83\x8a");
  EXPECT_STREQ(kmwemGetItemCategoryName(20), "\x82\xa8\x8b\xe0");  // "お金"
  // Valid ids are 0 to 288, so -1 and 289 lie just outside on either side.
  for (int32_t id : {-1, 289, 100000}) {
    EXPECT_EQ(kmwemGetItemDataName(id), nullptr);
    EXPECT_EQ(kmwemGetItemDataPrice(id), -1);
    EXPECT_EQ(kmwemCheckItemDataFlag(id, ~0u), 0);
  }
  EXPECT_EQ(kmwemGetItemCategoryTab(26), -1);
  EXPECT_EQ(kmwemGetItemCategoryTab(23), 9);
  EXPECT_EQ(kmwemCheckItemCategoryFlag(27, ~0u), 0);
  EXPECT_EQ(kmwemCheckItemCategoryFlag(-1, ~0u), 0);
}

TEST(ItemTable, TheWholeTableKeepsItsRules) {
  for (int32_t id = 0; id < WEM_ITEM_MAX; id++) {
    const char* name = kmwemGetItemDataName(id);
    ASSERT_NE(name, nullptr);
    EXPECT_GT(std::strlen(name), 0u) << id;
    EXPECT_LT(std::strlen(kmwemGetItemDataDescription(id)), 624u) << id;
    EXPECT_GE(kmwemGetItemDataRank(id), -1);
    EXPECT_LE(kmwemGetItemDataRank(id), 9);
    EXPECT_GE(kmwemGetItemDataColor(id), -1);
    EXPECT_LE(kmwemGetItemDataColor(id), 9);
    const int32_t model = kmwemGetItemDataModelID(id);
    if (id < 249) {
      EXPECT_TRUE(model >= 438 && model <= 725) << id;  // item models
    } else {
      EXPECT_TRUE(model >= 1399 && model <= 1681) << id;  // map object models
    }
    // Every item is found again through its model (or its sub id where the groups number them).
    const int32_t sub = kmwemGetItemDataSubID(id);
    // kmwemConvIDModel2ItemData also accepts sub ids, but this is required only from 25 to 196.
    // Items outside that range, such as item 25 with sub id 8 or item 249 with 197, are found
    // through kmwemConvIDSub2ItemData.
    if (sub >= 25 && sub <= 196) {
      EXPECT_EQ(kmwemConvIDModel2ItemData(sub), id);
    }
    // Finding the same id again also means that no two items share a sub id: one of the pair would
    // come back as the other.
    if (sub >= 0) {
      EXPECT_EQ(kmwemConvIDSub2ItemData(sub), id);
    }
    // Clothing and furniture pieces add their pawnshop flag (the mileage counts them).
    const int32_t category = kmwemGetItemDataCategory(id);
    // Category 11 lies between the two ranges and is left out of the rule.
    if ((category >= 8 && category <= 10) || (category >= 12 && category <= 19)) {
      EXPECT_EQ(kmwemCheckItemDataFlag(id, WEM_ITEM_FLAG_PAWNSHOP), 1) << id;
    }
  }
  // The throw and return events find items of every rank.
  for (int32_t rank = 0; rank <= 9; rank++) {
    // One item may meet both conditions or two different ones may, but a rank lacking either
    // fails. Items of rank -1 match no pass of the loop.
    bool thrown = false, returned = false;
    for (int32_t id = 0; id < WEM_ITEM_MAX; id++) {
      if (kmwemGetItemDataRank(id) != rank) continue;
      thrown |= kmwemCheckItemDataFlag(id, WEM_ITEM_FLAG_THROW) != 0;
      returned |= kmwemCheckItemDataFlag(id, WEM_ITEM_FLAG_RETURN) != 0;
    }
    EXPECT_TRUE(thrown && returned) << rank;
  }
}

TEST(ItemTable, ModelAndCodeSearches) {
  EXPECT_EQ(kmwemConvIDModel2ItemData(104), 150);  // a sub id
  EXPECT_EQ(kmwemConvIDModel2ItemData(438), 0);    // a model id
  EXPECT_EQ(kmwemConvIDModel2ItemData(-1), -1);
  EXPECT_EQ(kmwemConvIDModel2ItemData(20000), -1);
  EXPECT_EQ(kmwemConvIDSub2ItemData(257), -1);
  EXPECT_EQ(kmwemConvIDSub2ItemData(8), 25);
  EXPECT_EQ(kmwemFindItemDataCode("i252"), 150);
  EXPECT_EQ(kmwemFindItemDataCode("x999"), -1);
}

TEST_F(Inventory, StacksUpToNinetyNine) {
  EXPECT_EQ(kmwemAddPlayerItem(0, 50), 0);
  // 50 + 60 is over 99, so the whole add is refused and the stack stays at 50; it is not filled up
  // to the limit.
  EXPECT_EQ(kmwemAddPlayerItem(0, 60), WEM_ITEM_ERR_STACK);
  EXPECT_EQ(kmwemGetPlayerItemNum(0), 50);
  EXPECT_EQ(kmwemAddPlayerItem(0, 49), 0);
  EXPECT_EQ(kmwemGetPlayerItemNum(0), 99);
  EXPECT_EQ(kmwemCountPlayerItem(0), 99);
}

TEST_F(Inventory, ResultCodes) {
  // On success the result is the slot: 0 to 199 in the visible list, 200 to 399 in the hidden one.
  // The rows share one inventory, so 222 gets slot 200 only if the refused rows before it left
  // nothing behind, and 249 then gets 201.
  struct Case {
    int32_t id, n, want;
  } cases[] = {
      {-1, 1, WEM_ITEM_ERR_ID},
      {289, 1, WEM_ITEM_ERR_ID},
      {0, 0, WEM_ITEM_ERR_COUNT},
      {0, 100, WEM_ITEM_ERR_COUNT},
      {248, 2, WEM_ITEM_ERR_NOTSTACK},
      {222, 1, 200},
      {249, 1, 201},
  };
  for (const Case& c : cases) EXPECT_EQ(kmwemAddPlayerItem(c.id, c.n), c.want) << c.id << " x" << c.n;
  // Unique: a second one is refused, as is a count other than one.
  EXPECT_EQ(kmwemAddPlayerItemOne(249), WEM_ITEM_ERR_UNIQUE);
  EXPECT_EQ(kmwemAddPlayerItem(250, 2), WEM_ITEM_ERR_NOTSTACK);  // not stackable comes first
  EXPECT_EQ(kmwemAddPlayerItem(46, 2), 0);                       // outfits stack
  EXPECT_EQ(kmwemGetPlayerItemSlot(249), 201);
  EXPECT_EQ(kmwemGetPlayerItemID(201), 249);
  EXPECT_EQ(kmwemCountPlayerHiddenItemSlots(), 2);
  EXPECT_EQ(kmwemCountPlayerItemSlots(), 1);
}

TEST_F(Inventory, NoRoomAndSoulsCountedBeforeTheChecks) {
  FillVisible();
  // Item 47 is not held and would need a slot of its own, which the full list does not have.
  EXPECT_EQ(kmwemAddPlayerItemOne(47), WEM_ITEM_ERR_NOROOM);
  EXPECT_EQ(kmwemAddPlayerItemOne(46), 0);  // an item held stacks without a free slot
  EXPECT_EQ(kmwemTestAddPlayerItem(0, 1), WEM_ITEM_ERR_NOROOM);
  EXPECT_EQ(kmwemAddPlayerItem(42, 2), WEM_ITEM_ERR_NOROOM);
  // The souls are counted before the room is checked, so the refused add of two still raises the
  // count to 2.
  EXPECT_EQ(kmwemGetPlayerSoul(), 2);
  EXPECT_EQ(kmwemTestAddPlayerItem(42, 2), WEM_ITEM_ERR_NOROOM);
  EXPECT_EQ(kmwemGetPlayerSoul(), 2);  // a test counts nothing
}

TEST_F(Inventory, SoulCounterRestartsAboveAThousand) {
  kmwemIncPlayerSoul(1000);
  EXPECT_EQ(kmwemAddPlayerItemOne(42), 0);
  // The limit is checked before the new soul is added, so 1000 goes on to 1001. The next add finds
  // the count above 1000, restarts it at 0 and adds its one.
  EXPECT_EQ(kmwemGetPlayerSoul(), 1001);
  kmwemAddPlayerItemOne(43);
  EXPECT_EQ(kmwemGetPlayerSoul(), 1);
}

TEST_F(Inventory, PawnshopFlagWhateverTheOutcome) {
  FillVisible();
  EXPECT_EQ(kmvoraGetPawnshopFlag(150), 0);
  EXPECT_EQ(kmwemAddPlayerItemOne(150), WEM_ITEM_ERR_NOROOM);
  // The real add sets the flag although the item was refused; the test call for item 151 returns
  // the same code and leaves its flag alone.
  EXPECT_EQ(kmvoraGetPawnshopFlag(150), 1);
  EXPECT_EQ(kmwemTestAddPlayerItemOne(151), WEM_ITEM_ERR_NOROOM);
  EXPECT_EQ(kmvoraGetPawnshopFlag(151), 0);
  EXPECT_EQ(kmvoraGetPawnshopFlag(0), 0);  // acorns have no pawnshop flag
}

TEST_F(Inventory, RemovingByItem) {
  for (int i = 0; i < 3; i++) EXPECT_EQ(kmwemAddPlayerItemOne(248), 200 + i);  // name cards: hidden, one a slot
  EXPECT_EQ(kmwemTestDelPlayerItemOne(248), 3);
  // The result is the number of slots that held the item before the removal: 3 here and 2 for the
  // last two cards, but 1 for the stack of acorns below, however many are taken.
  EXPECT_EQ(kmwemDelPlayerItemOne(248), 3);
  EXPECT_EQ(kmwemGetPlayerItemID(200), -1);
  // The lowest slot is emptied and the other cards stay where they are; the list does not close
  // up.
  EXPECT_EQ(kmwemGetPlayerItemID(201), 248);
  // Too few single cards gives NOROOM, while too few in a stack, 11 out of 10 below, gives STACK.
  EXPECT_EQ(kmwemDelPlayerItem(248, 3), WEM_ITEM_ERR_NOROOM);
  EXPECT_EQ(kmwemDelPlayerItem(248, 2), 2);
  EXPECT_EQ(kmwemDelPlayerItemOne(248), WEM_ITEM_ERR_ID);  // not held

  kmwemAddPlayerItem(0, 10);
  EXPECT_EQ(kmwemDelPlayerItem(0, 11), WEM_ITEM_ERR_STACK);
  EXPECT_EQ(kmwemDelPlayerItem(0, 4), 1);
  EXPECT_EQ(kmwemGetPlayerItemNum(0), 6);
  EXPECT_EQ(kmwemDelPlayerItem(0, 6), 1);
  // A stack that reaches zero frees its slot, so the id reads -1 and not an item with a count of
  // 0.
  EXPECT_EQ(kmwemGetPlayerItemID(0), -1);

  // Item 222 is not held here and still gives UNIQUE, not the ID code of an item not held: whether
  // it may be removed is checked first.
  struct Case {
    int32_t id, n, want;
  } refused[] = {{218, 1, WEM_ITEM_ERR_UNIQUE},
                 {222, 1, WEM_ITEM_ERR_UNIQUE},
                 {0, 0, WEM_ITEM_ERR_COUNT},
                 {-5, 1, WEM_ITEM_ERR_ID}};
  kmwemAddPlayerItemOne(218);
  for (const Case& c : refused) EXPECT_EQ(kmwemDelPlayerItem(c.id, c.n), c.want) << c.id;
  EXPECT_EQ(kmwemCountPlayerItem(218), 1);
}

TEST_F(Inventory, RemovingBySlot) {
  kmwemAddPlayerItem(0, 5);
  EXPECT_EQ(kmwemAddPlayerItemOne(218), 200);  // money: kept hidden, not removable
  EXPECT_EQ(kmwemAddPlayerItemOne(248), 201);  // a name card: hidden, removable
  // The rows run in order on one inventory. Here the result is the quantity removed, unlike
  // removal by item. Asking for 6 of 5 and asking an empty slot both give NOROOM, while a count of
  // 100 is refused before the stock is looked at.
  struct Case {
    int32_t slot, n, want;
  } cases[] = {{400, 1, WEM_ITEM_ERR_ID},
               {-1, 1, WEM_ITEM_ERR_ID},
               {0, 0, WEM_ITEM_ERR_COUNT},
               {0, 100, WEM_ITEM_ERR_COUNT},
               {200, 1, WEM_ITEM_ERR_UNIQUE},
               {0, 6, WEM_ITEM_ERR_NOROOM},
               {1, 1, WEM_ITEM_ERR_NOROOM},
               {0, 2, 2},
               {201, 1, 1}};
  for (const Case& c : cases) {
    // The test call comes first on the same state. If it removed anything, the real call for slot
    // 201 would find the slot empty.
    EXPECT_EQ(kmwemTestDelPlayerItemSlot(c.slot, c.n), c.want) << c.slot;
    EXPECT_EQ(kmwemDelPlayerItemSlot(c.slot, c.n), c.want) << c.slot;
  }
  EXPECT_EQ(kmwemGetPlayerItemNum(0), 3);
  EXPECT_EQ(kmwemGetPlayerItemID(201), -1);
  EXPECT_EQ(kmwemDelPlayerItemSlot(0, 3), 3);
  EXPECT_EQ(kmwemGetPlayerItemID(0), -1);
}

TEST_F(Inventory, ItemsWithoutACategoryRowAreKeptByTheirKind) {
  // The old newspaper and the puzzle piece: kept in the hidden list; the piece is unique.
  EXPECT_EQ(kmwemAddPlayerItemOne(15), 200);
  // Newspapers are neither unique nor stackable, so the second one takes a slot of its own.
  EXPECT_EQ(kmwemAddPlayerItemOne(15), 201);
  EXPECT_EQ(kmwemAddPlayerItemOne(16), 202);
  EXPECT_EQ(kmwemAddPlayerItemOne(16), WEM_ITEM_ERR_UNIQUE);
  EXPECT_EQ(kmwemDelPlayerItemOne(15), WEM_ITEM_ERR_UNIQUE);  // not removable
  EXPECT_EQ(kmwemGetPlayerItemCategory(200), -1);
}

TEST_F(Inventory, SlotLookups) {
  kmwemAddPlayerItem(3, 2);
  EXPECT_EQ(kmwemGetPlayerItemPrice(0), 100);
  EXPECT_STREQ(kmwemGetPlayerItemName(0), kmwemGetItemDataName(3));
  EXPECT_EQ(kmwemGetPlayerItemModelID(0), 441);
  EXPECT_EQ(kmwemGetPlayerItemFortunePoint(0, 7), -1);
  // Slot 1 is empty in the visible list, 399 is empty in the hidden one, and 400 and -1 lie
  // outside both. The answers are the same, so a caller cannot tell an empty slot from a wrong
  // number.
  for (int32_t slot : {1, 399, 400, -1}) {
    EXPECT_EQ(kmwemGetPlayerItemID(slot), -1);
    EXPECT_EQ(kmwemGetPlayerItemNum(slot), 0);
    EXPECT_EQ(kmwemGetPlayerItemName(slot), nullptr);
  }
  EXPECT_EQ(kmwemGetPlayerItemSlotByModel(441), 0);
  // The result is the slot, the first free one after item 3, and not a success flag.
  EXPECT_EQ(kmwemAddPlayerItemCode("i252"), 1);
  EXPECT_EQ(kmwemAddPlayerItemCode("zzzz"), WEM_ITEM_ERR_ID);
}

TEST_F(Inventory, SaveBlocksRoundTripAndRefuseBadSlots) {
  kmwemAddPlayerItem(0, 7);
  kmwemAddPlayerItemOne(249);
  int32_t size = 0, hiddenSize = 0;
  void* visibleRecord = kmwemGetSavePlayerItem(&size);
  void* hiddenRecord = kmwemGetSavePlayerItemHidden(&hiddenSize);
  // Both blocks keep the saved values through the clear below, so the slots can only be filled
  // again by the two set calls.
  UnalignedBlock visible(visibleRecord, size);
  UnalignedBlock hidden(hiddenRecord, hiddenSize);
  ASSERT_EQ(size, 1600);
  ASSERT_EQ(hiddenSize, 1600);
  kmwemClearPlayerItems();
  kmwemSetSavePlayerItem(visible.data(), size);
  kmwemSetSavePlayerItemHidden(hidden.data(), hiddenSize);
  EXPECT_EQ(kmwemGetPlayerItemNum(0), 7);
  EXPECT_EQ(kmwemGetPlayerItemID(200), 249);

  kmwemSetSavePlayerItem(visible.data(), size - 8);  // another size: kept
  EXPECT_EQ(kmwemGetPlayerItemNum(0), 7);

  // Each pair is an id and a count, 8 bytes in all, written over slots 1 to 4; slot 0 keeps its
  // valid 7. A bad id empties the slot, a count of 500 is cut to 99 and one of -2 becomes 0.
  const int32_t bad[][2] = {{289, 1}, {-7, 3}, {0, 500}, {1, -2}};
  for (int i = 0; i < 4; i++) std::memcpy(visible.bytes() + 8 * (i + 1), bad[i], 8);
  kmwemSetSavePlayerItem(visible.data(), size);
  EXPECT_EQ(kmwemGetPlayerItemID(1), -1);
  EXPECT_EQ(kmwemGetPlayerItemID(2), -1);
  EXPECT_EQ(kmwemGetPlayerItemNum(3), 99);
  EXPECT_EQ(kmwemGetPlayerItemNum(4), 0);
  // A loaded list may hold one item in two slots, which adding would not produce; the count sums
  // both, 106 here.
  EXPECT_EQ(kmwemCountPlayerItem(0), 7 + 99);
}

}  // namespace
