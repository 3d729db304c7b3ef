// A tree grown and harvested with the pad on the sample disc's map 13. The player stands on the plate
// before tree 0 and feeds it four large soul orbs through the choice and item windows: it grows a
// stage each time and bears fruit at stage 5. A day later by the game clock the fruit still hangs
// there; the player shakes it down onto a free cell next to the tree, where it becomes a field item
// and the tree starts again. Then the angel is called out beside the player (a golden picture).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/Sjis.h"
#include "events/EventFixture.h"
#include "game/events/bixGuardAngel.h"
#include "game/events/bixTree.h"
#include "game/field/qujFieldItem.h"
#include "game/hobi/hobiChoiceWin.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiItemWin.h"
#include "game/state/bixSaveData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"

namespace {

constexpr int32_t kLargeOrb = 44;  // 15 energy
constexpr int32_t kTreeMap = 13;
constexpr int32_t kPlateX = 20, kPlateZ = 5, kTreeX = 21, kTreeZ = 5;

class TreeHarvestTest : public EventFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    srand(3);
    kmbixSetTreeKindFlag(0, 1);  // woken by an earlier co-op visit
    kmbixSetTreeEnergy(0, 0);
    kmwemAddPlayerItem(kLargeOrb, 4);
    EnterAfterTheWipe(kTreeMap, kPlateX, kPlateZ);
  }
  static int32_t State() { return bixGetTree()->state; }
  // Circle on the plate, then the choice's second row.
  static void ChooseSecondRow() {
    Tap("circle");
    ASSERT_GT(RunUntil([] { return kmhobiIsChoiceWinOpen() != 0; }, 10), 0);
    RunUntil([] { return false; }, 10);
    Tap("down");
    ASSERT_GT(RunUntil([] { return kmhobiGetChoiceCursor() == 1; }, 10), 0);
    Tap("circle");
  }
  static void CloseMessage() {
    ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }), -1);
    Tap("cross");
    ASSERT_GT(RunUntil([] { return State() == BIX_TREE_IDLE; }), 0);
  }
};

TEST_F(TreeHarvestTest, FedToStageFiveItBearsFruitThatIsShakenDownADayLater) {
  ASSERT_EQ(State(), BIX_TREE_IDLE);
  ASSERT_EQ(bixGetTree()->stage, 1);
  for (int32_t stage = 2; stage <= 5; stage++) {
    ChooseSecondRow();
    ASSERT_GT(
        RunUntil([] { return State() == BIX_TREE_ITEM_WINDOW && kmhobiGetItemWinStat() == HOBI_ITEMLIST_OPEN; }, 60), 0)
        << stage;
    RunUntil([] { return false; }, 10);
    Tap("circle");
    ASSERT_GT(RunUntil([] { return State() == BIX_TREE_THROW; }, 10), 0) << stage;
    ASSERT_GT(RunUntil([] { return State() == BIX_TREE_MESSAGE; }), 0) << stage;
    EXPECT_EQ(bixGetTree()->stage, stage);
    EXPECT_EQ(kmbixGetTreeEnergy(0), 15 * (stage - 1));
    const std::string grew = "育つ木に15のエネルギーを与えた<n>育つ木が" + std::to_string(stage) + "段階に成長した";
    EXPECT_EQ(DialogText(), quj_test::Sjis(stage == 5 ? grew + "<n>アイテムが実った" : grew));
    CloseMessage();
  }
  EXPECT_EQ(kmwemCountPlayerItem(kLargeOrb), 0);
  const int32_t outcome = bixGetTree()->outcome;
  ASSERT_GE(outcome, 0);

  // a day later by the game clock the fruit still hangs there (drawn again on entry)
  const wemGameTime before = *kmwemGetGameTime();
  kmwemSetGameTimeOffset(0, 0, 1, 0, 0, 0);  // the game clock one day ahead of the console's
  EnterAfterTheWipe(kTreeMap, kPlateX, kPlateZ);
  ASSERT_EQ(kmwemGetGameTime()->day, before.day + 1);
  ASSERT_EQ(bixGetTree()->stage, 5);
  // the fruit shows the model of its item's sub id when it has one
  const int32_t fruitItem = kmwemConvIDModel2ItemData(bixTreeFruitModel(bixGetTree()->outcome, 0));
  const int32_t fruitModel = kmwemGetItemDataSubID(fruitItem) > 0 ? kmwemGetItemDataSubID(fruitItem)
                                                                  : bixTreeFruitModel(bixGetTree()->outcome, 0);

  ChooseSecondRow();
  ASSERT_GT(RunUntil([] { return State() == BIX_TREE_HARVEST; }, 10), 0);
  ASSERT_GT(RunUntil([] { return State() == BIX_TREE_IDLE; }), 0);
  EXPECT_EQ(bixGetTree()->stage, 1);
  EXPECT_EQ(kmbixGetTreeEnergy(0), 0);
  EXPECT_EQ(kmbixGetTreeTime(0), 0);
  // the fruit lies on a free cell next to the tree as a field item of the map
  int found = 0;
  for (int32_t i = 0; i < QUJ_FIELD_ITEM_MAX; i++) {
    const QUJFIELDITEM* item = qujGetFieldItem(i);
    if (item->model != fruitModel || item->map != kTreeMap) continue;
    found++;
    EXPECT_LE(std::abs(item->cellX - kTreeX) + std::abs(item->cellZ - kTreeZ), 2);
    EXPECT_FALSE(item->cellX == kTreeX && item->cellZ == kTreeZ);
    EXPECT_FALSE(item->cellX == kPlateX && item->cellZ == kPlateZ);
  }
  EXPECT_EQ(found, 1);

  // the angel called out beside the player
  Tap("square");
  ASSERT_GT(RunUntil([] { return bixGetGuardAngel()->state == BIX_ANGEL_OUT; }), 0);
  RunUntil([] { return false; }, 90);
  ExpectGoldenScreen("tree-angel");
}

}  // namespace
