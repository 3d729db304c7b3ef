// The treasure search on the sample disc's map 4, where the fourth search hides its item on cell
// (23, 22): the hiding table and rank names, the item prepared only for a running search on its map,
// the sparkle on the cell, circle gated by the player being free, the found dialog and the item that
// drops onto the cell, the search item query, and the end of the search that makes the target the rank.
#include <gtest/gtest.h>

#include "common/Sjis.h"
#include "events/EventFixture.h"
#include "game/events/bixMain.h"
#include "game/events/bixSagashi.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujMap.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiDialog.h"
#include "game/state/bixSaveData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemItem.h"

namespace {

TEST(SagashiTables, PlacesAndRankNames) {
  struct Place {
    int32_t target, map, x, z;
  };
  const Place places[] = {{1, 18, 11, 22}, {4, 4, 23, 22},   {13, 12, 9, 7}, {14, 24, 5, 8},
                          {19, 59, 0, 18}, {24, 37, 10, 13}, {25, 74, 7, 3}};
  for (const Place& p : places) {
    int32_t map = -1, x = -1, z = -1;
    ASSERT_EQ(bixGetSagashiPlace(p.target, &map, &x, &z), 1) << p.target;
    EXPECT_EQ(map, p.map) << p.target;
    EXPECT_EQ(x, p.x) << p.target;
    EXPECT_EQ(z, p.z) << p.target;
  }
  // targets outside the 25 rows (script data) have no place
  for (int32_t bad : {0, 26, -1}) {
    int32_t map = -1, x = -1, z = -1;
    EXPECT_EQ(bixGetSagashiPlace(bad, &map, &x, &z), 0) << bad;
  }
  struct Name {
    int32_t index;
    const char* name;
  };
  const Name names[] = {{0, "探し道九級"}, {9, "探し道初段"}, {13, "探し道師範"}, {24, "ゴッド・オブ・探し道"},
                        {25, "エラー"},    {35, "エラー"},    {-1, "エラー"}};
  for (const Name& n : names)
    EXPECT_EQ(std::string(kmbixGetSagashiRankName(n.index)), quj_test::Sjis(n.name)) << n.index;

  const BixModuleHooks& row = bixDefaultModuleTable()[BIX_MODULE_SAGASHI];
  EXPECT_EQ(row.startUp, &bixSagashiStartUp);
  EXPECT_EQ(row.init, &bixInitSagashi);
  EXPECT_EQ(row.frame, &bixSagashiProc);
  EXPECT_EQ(row.exit, &bixExitSagashi);
}

class SagashiTest : public EventFixture {
 protected:
  void SetUp() override {
    EventFixture::SetUp();
    kmbixSetSagashiLEVEL(3);
    kmbixSetSagashiNextLEVEL(4);
    EnterAfterTheWipe(4, 20, 20);
  }
};

TEST_F(SagashiTest, TheItemAppearsOnItsCellAfterTheDialog) {
  const bixSagashiModule* s = bixGetSagashi();
  ASSERT_EQ(s->state, BIX_SAGASHI_WATCHING);
  ASSERT_GE(s->item, 0);
  EXPECT_EQ(qujItemObjectGetModelId(s->item), 175);  // row 171 + target
  EXPECT_FALSE(kmtezItemObjectGetVisibleFlag(s->item));
  EXPECT_EQ(kmbixGetSagashiItemSubID(), 175);  // the next search's item: 172 + rank
  EXPECT_EQ(IsSagashiItem(kmwemConvIDModel2ItemData(175)), 1);
  EXPECT_EQ(IsSagashiItem(kmwemConvIDModel2ItemData(176)), 0);

  // the sparkle plays on the first frame on the cell, and again only after leaving it
  StandOn(23, 22);
  EXPECT_EQ(s->sparkled, 1);
  StandOn(22, 22);
  EXPECT_EQ(s->sparkled, 0);
  StandOn(23, 22);
  EXPECT_EQ(s->sparkled, 1);

  // circle while the menu holds the player does nothing
  kmStatusFlags |= KM_STATUS_MENU;
  Tap("circle");
  kmFrameLoopOnce();
  kmStatusFlags &= ~KM_STATUS_MENU;
  EXPECT_EQ(s->state, BIX_SAGASHI_WATCHING);

  Tap("circle");
  kmFrameLoopOnce();
  EXPECT_EQ(s->state, BIX_SAGASHI_DIALOG);
  EXPECT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
  ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }), 0);
  EXPECT_EQ(DialogText(), quj_test::Sjis("探し道アイテム発見！"));
  EXPECT_FALSE(kmtezItemObjectGetVisibleFlag(s->item));
  CloseDialog();
  ASSERT_GT(RunUntil([] { return !(kmStatusFlags & KM_STATUS_EVENT); }), 0);
  EXPECT_EQ(s->state, BIX_SAGASHI_IDLE);
  EXPECT_TRUE(kmtezItemObjectGetVisibleFlag(s->item));
  EXPECT_TRUE(qujItemObjectGetGravityFlag(s->item));
  K5WVector at{};
  qujItemObjectGetPos(s->item, &at);
  int32_t x = -1, z = -1;
  qujWorldToGrid(&at, &x, &z);
  EXPECT_EQ(x, 23);
  EXPECT_EQ(z, 22);

  // picking it up sets flag 12 (the script's business); then no search is prepared at the next entry
  kmvoraSetEventFlag(kBixSagashiFoundFlag);
  EnterMapByDoor(4, 20, 20);
  EXPECT_EQ(bixGetSagashi()->state, BIX_SAGASHI_IDLE);
  EXPECT_EQ(bixGetSagashi()->item, -1);
  EXPECT_EQ(IsSagashiItem(kmwemConvIDModel2ItemData(175)), 0);
  kmbixEndSagashi();
  EXPECT_EQ(kmbixGetSagashiLEVEL(), 4);
  EXPECT_EQ(kmbixGetSagashiItemSubID(), 176);
}

TEST_F(SagashiTest, NoSearchIsPreparedOffItsMapOrWithoutATarget) {
  struct Case {
    int32_t map, rank, target;
    bool prepared;
  };
  const Case cases[] = {{4, 3, 4, true}, {22, 3, 4, false}, {4, 4, 4, false}, {4, 3, 26, false}, {4, 3, 0, false}};
  for (const Case& c : cases) {
    kmbixSetSagashiLEVEL(c.rank);
    kmbixSetSagashiNextLEVEL(c.target);
    EnterMapByDoor(c.map, 20, 20);
    EXPECT_EQ(bixGetSagashi()->state != BIX_SAGASHI_IDLE, c.prepared) << c.map << " " << c.target;
    EXPECT_EQ(bixGetSagashi()->item >= 0, c.prepared) << c.map << " " << c.target;
  }
  // off the map circle on (23, 22) finds nothing
  StandOn(23, 22);
  Tap("circle");
  kmFrameLoopOnce();
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
}

}  // namespace
