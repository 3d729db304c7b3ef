// Statues on the sample disc's maps 46 (statue 13, whose six doors open in list order) and 88 (golden
// statue 31): the table's statue numbers and doors, the plate without the statue, the ceremony with
// the statue carried, the doors on this map opened with a camera scene and those elsewhere at once,
// the congratulation after the last golden statue, and the statue standing at the next entry.
#include <gtest/gtest.h>

#include <vector>

#include "common/Sjis.h"
#include "events/EventFixture.h"
#include "game/events/bixMain.h"
#include "game/events/bixStatue.h"
#include "game/events/bixStatueWin.h"
#include "game/field/qujObject.h"
#include "game/field/qujWarpDoor.h"
#include "game/hobi/hobiItemWin.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayer.h"

namespace {

using quj_test::Sjis;

TEST(StatueTables, RowsStatuesAndDoors) {
  struct Row {
    int32_t row, map, statue;
  };
  const Row rows[] = {{0, 1, 35}, {7, 22, 0}, {13, 32, 1}, {21, 46, 13}, {31, 79, 33}, {37, 88, 31}, {39, 90, 28}};
  for (const Row& r : rows) {
    EXPECT_EQ(bixGetStatueRow(r.row)->map, r.map) << r.row;
    EXPECT_EQ(bixGetStatueOfRow(r.row), r.statue) << r.row;
  }
  int32_t keys[6] = {};
  ASSERT_EQ(bixGetStatueDoors(13, keys), 6);
  EXPECT_EQ(std::vector<int32_t>(keys, keys + 6), (std::vector<int32_t>{136, 139, 137, 140, 138, 144}));
  EXPECT_EQ(bixGetStatueDoors(24, keys), 0);
  EXPECT_EQ(bixGetStatueDoors(-1, keys), 0);
  const BixModuleHooks& hooks = bixDefaultModuleTable()[BIX_MODULE_STATUE];
  EXPECT_EQ(hooks.fieldEnter, &bixInitStatue);
  EXPECT_EQ(hooks.init, nullptr);
  EXPECT_EQ(hooks.frame, &bixStatueProc);
}

class StatueTest : public EventFixture {
 protected:
  static const bixStatueModule* M() { return bixGetStatue(); }
  // Circle on the plate, then frames until the ceremony waits for its dialog.
  static void UseThePlate(int32_t x, int32_t z) {
    StandOn(x, z);
    Tap("circle");
    kmFrameLoopOnce();
    ASSERT_EQ(M()->state, BIX_STATUE_STEPPING);
    ASSERT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
    ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }, 1200), 0);
  }
};

TEST_F(StatueTest, PlacingStatue13OpensItsSixDoorsInOrder) {
  EnterAfterTheWipe(46, 20, 20);
  ASSERT_EQ(M()->state, BIX_STATUE_WAITING);
  ASSERT_EQ(M()->count, 1);
  const bixStatueOne& one = M()->one[0];
  EXPECT_TRUE(qujObjectIsVisible(one.pedestal));
  EXPECT_FALSE(qujObjectIsVisible(one.statue));

  // without the statue the plate tells which one goes there
  const int32_t item = kmwemConvIDStatue2ItemData(13);
  ASSERT_EQ(kmwemCountPlayerItem(item), 0);
  UseThePlate(21, 24);
  EXPECT_EQ(DialogText(), Sjis("ここには") + kmwemGetItemDataName(item) + Sjis("が<n>配置されるようだ"));
  CloseDialog();
  ASSERT_GT(RunUntil([] { return M()->state == BIX_STATUE_WAITING; }), 0);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);

  kmwemAddPlayerItemOne(item);
  UseThePlate(21, 24);
  EXPECT_EQ(DialogText(), kmwemGetItemDataName(item) + Sjis("を置いた！<n>新たな道が開かれたようだ！"));
  EXPECT_EQ(kmwemGetStatueFlag(13), 1);
  EXPECT_EQ(kmwemCountPlayerItem(item), 0);
  EXPECT_TRUE(qujObjectIsVisible(one.statue));
  EXPECT_FALSE(qujObjectIsVisible(one.pedestal));
  EXPECT_EQ(std::vector<int32_t>(M()->doorsOpened, M()->doorsOpened + 6),
            (std::vector<int32_t>{136, 139, 137, 140, 138, 144}));
  int32_t here = 0;
  for (int32_t key : {136, 139, 137, 140, 138, 144}) {
    int32_t map = -1, x = 0, z = 0;
    qujWarpDoorFindByKey(key, &map, &x, &z);
    here += map == 46;
    int32_t trigger = -1;
    qujWarpDoorFindTriggerByKey(key, &trigger, &x, &z);
    const QUJWARPDOOR* door = trigger >= 0 ? qujWarpDoorGetAtCell(trigger, x, z) : nullptr;
    ASSERT_NE(door, nullptr) << key;
    EXPECT_EQ(door->state, QUJ_DOOR_OPENED_BY_KEY) << key;
  }
  EXPECT_EQ(M()->doorScenes, here);
  CloseDialog();
  ASSERT_GT(RunUntil([] { return !(kmStatusFlags & KM_STATUS_EVENT); }), 0);

  // at the next entry the statue stands; its plate shows the description until cross
  EnterMapByDoor(46, 20, 20);
  EXPECT_TRUE(qujObjectIsVisible(M()->one[0].statue));
  EXPECT_EQ(M()->one[0].pedestal, -1);
  StandOn(21, 24);
  Tap("circle");
  ASSERT_GT(RunUntil([] { return M()->state == BIX_STATUE_LOOKING && M()->timer > 30; }), 0);
  Tap("cross");
  ASSERT_GT(RunUntil([] { return !(kmStatusFlags & KM_STATUS_EVENT); }), 0);
  EXPECT_EQ(M()->state, BIX_STATUE_WAITING);
}

TEST_F(StatueTest, TheLastGoldenStatueBringsTheCongratulation) {
  const int32_t item = kmwemConvIDStatue2ItemData(31);
  EnterAfterTheWipe(88, 20, 20);
  for (bool allOthers : {false, true}) {
    SCOPED_TRACE(allOthers);
    for (int32_t n = 24; n <= 31; n++) kmwemClearStatueFlag(n);
    for (int32_t n = 24; n <= 30; n++)
      if (allOthers || n != 27) kmwemSetStatueFlag(n);
    kmwemAddPlayerItemOne(item);
    EnterMapByDoor(88, 20, 20);
    UseThePlate(23, 20);
    EXPECT_EQ(DialogText(), kmwemGetItemDataName(item) + Sjis("を置いた！"));
    Tap("cross");
    ASSERT_GT(RunUntil([] { return hobiGetDialogStat() != HOBI_DIALOG_OPEN; }), 0);
    if (allOthers) {
      // the congratulation opens as soon as the first dialog is gone
      ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }), 0);
      EXPECT_EQ(DialogText(), Sjis("おめでとう！<n>全ての黄金像が配置されました！<n>吉吉の島に帰ったら<n>"
                                   "プッカの店に行ってみるといいよ！"));
      CloseDialog();
    }
    ASSERT_GT(RunUntil([] { return !(kmStatusFlags & KM_STATUS_EVENT); }), 0);
    EXPECT_EQ(hobiGetDialogStat(), HOBI_DIALOG_NONE);
  }
}

// The window-style placing: the carried statues in the item window, a candidate built after 60
// frames (it leaves the belongings and stands), another statue refused, cross giving up, and the
// answer when none of the candidates is carried.
TEST_F(StatueTest, TheStatueWindowBuildsACarriedCandidate) {
  EnterAfterTheWipe(22);
  const int32_t s13 = kmwemConvIDStatue2ItemData(13), s5 = kmwemConvIDStatue2ItemData(5);
  const int32_t candidates[kBixStatueWinCandidates] = {kmwemConvIDStatue2ItemData(2), s13, -1, -1, -1, -1};
  kmwemClearStatueFlag(13);

  kmbixOpenStatueWin(candidates);
  EXPECT_EQ(kmbixGetStatueWinStat(), BIX_STATUE_WIN_NONE_FITS);
  EXPECT_EQ(DialogText(), Sjis("ここに置ける像は持っていません"));
  CloseDialog();
  ASSERT_GT(RunUntil([] { return kmbixGetStatueWinStat() == BIX_STATUE_WIN_CLOSED; }), 0);

  kmwemAddPlayerItemOne(s5);
  kmwemAddPlayerItemOne(s13);
  kmbixOpenStatueWin(candidates);
  ASSERT_EQ(kmbixGetStatueWinStat(), BIX_STATUE_WIN_CHOOSING);
  ASSERT_GT(RunUntil([] { return kmhobiGetItemWinStat() == HOBI_ITEMLIST_OPEN; }), 0);
  // the list is sorted by item id: statue 5's item first or second
  const auto onItem = [](int32_t item) {
    for (int i = 0; i < 4 && kmwemGetPlayerItemID(kmhobiGetItemWinSelect()) != item; i++) {
      Tap("down");
      RunUntil([] { return false; }, 2);
    }
    ASSERT_EQ(kmwemGetPlayerItemID(kmhobiGetItemWinSelect()), item);
  };
  onItem(s5);
  Tap("circle");
  RunUntil([] { return false; }, 2);
  EXPECT_EQ(kmbixGetStatueWinStat(), BIX_STATUE_WIN_CHOOSING) << "statue 5 is no candidate";
  EXPECT_EQ(kmwemCountPlayerItem(s5), 1);
  onItem(s13);
  Tap("circle");
  ASSERT_GT(RunUntil([] { return kmbixGetStatueWinStat() == BIX_STATUE_WIN_BUILDING; }), 0);
  EXPECT_EQ(kmwemCountPlayerItem(s13), 0);
  EXPECT_EQ(kmwemGetStatueFlag(13), 1);
  const int frames = RunUntil([] { return kmbixGetStatueWinStat() == BIX_STATUE_WIN_BUILT; }, 100);
  EXPECT_GE(frames, kBixStatueWinBuildFrames - 2);
  EXPECT_EQ(DialogText(), kmwemGetItemDataName(s13) + Sjis("<n>を建てた"));
  EXPECT_EQ(kmbixGetStatueWinBuilt(), s13);
  CloseDialog();
  ASSERT_GT(RunUntil([] { return kmbixGetStatueWinStat() == BIX_STATUE_WIN_CLOSED; }), 0);

  // cross gives up with the list's statue kept
  const int32_t with5[kBixStatueWinCandidates] = {s5, -1, -1, -1, -1, -1};
  kmbixOpenStatueWin(with5);
  ASSERT_GT(RunUntil([] { return kmhobiGetItemWinStat() == HOBI_ITEMLIST_OPEN; }), 0);
  Tap("cross");
  ASSERT_GT(RunUntil([] { return kmbixGetStatueWinStat() == BIX_STATUE_WIN_CLOSED; }), 0);
  EXPECT_EQ(kmwemCountPlayerItem(s5), 1);
  EXPECT_EQ(kmbixGetStatueWinBuilt(), -1);
  kmwemClearStatueFlag(13);
  kmwemDelPlayerItemOne(s5);
}

}  // namespace
