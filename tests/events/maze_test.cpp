// The maze cave on the sample disc's maps 35 (entrance), 81 (inside) and 37 (exit): the three forks
// chosen with the choice window, the lucky route of answer 5 (right, left, right) out to cell (4, 16)
// of map 37 and a wrong route to (21, 15), the day's state and good-outcome count kept in the saved
// block, and the guide who leads straight to the good exit after a good outcome.
#include <gtest/gtest.h>

#include <vector>

#include "common/Sjis.h"
#include "events/EventFixture.h"
#include "game/events/bixMain.h"
#include "game/events/bixMayoi.h"
#include "game/field/qujChara.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiChoiceWin.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/state/bixSaveData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoTask.h"

namespace {

class MazeTest : public EventFixture {
 protected:
  static const bixMayoiModule* M() { return bixGetMayoi(); }
  // Walks the three forks with the choices (true = right) and waits for the arrival on map 37.
  static void Choose(const std::vector<bool>& rights) {
    for (size_t f = 0; f < rights.size(); f++) {
      SCOPED_TRACE(f);
      ASSERT_GT(RunUntil([] { return M()->step == BIX_MAYOI_FORK_CHOICE; }, 1500), 0);
      EXPECT_EQ(M()->forkShown, int32_t(f) + 1);
      kmhobiSetChoiceCursor(rights[f] ? 0 : 1);
      Tap("circle");
      ASSERT_GT(RunUntil([] { return M()->step != BIX_MAYOI_FORK_CHOICE; }), 0);
      EXPECT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
    }
    ASSERT_GT(RunUntil([] { return kmwemGetPlayerMapID() == kBixMayoiExitMap && GxoGetMode() == KM_MODE_FIELD; }, 2500),
              0);
  }
  static void ExpectArrival(int32_t x, int32_t z) {
    EXPECT_EQ(kmwemGetPlayerGridX(), x);
    EXPECT_EQ(kmwemGetPlayerGridZ(), z);
    EXPECT_EQ(M()->scene, BIX_MAYOI_EXIT_MAP);
  }
};

TEST_F(MazeTest, TheLuckyRouteAndAWrongOne) {
  struct Case {
    std::vector<bool> rights;  // fork 1, 2, 3
    int32_t day, x, z;
  } cases[] = {
      {{true, false, true}, BIX_MAYOI_GOOD, 4, 16},  // answer 5: bits 1 and 4
      {{true, true, true}, BIX_MAYOI_BAD, 21, 15},
  };
  bool entered = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    kmbixSetMayoiState(BIX_MAYOI_FRESH);
    kmbixSetMayoiClear(0);
    bixSetMayoiAnswer(5);
    if (!entered)
      EnterAfterTheWipe(kBixMayoiInsideMap, 0, 0);
    else
      EnterMapByDoor(kBixMayoiInsideMap, 0, 0);
    entered = true;
    Choose(c.rights);
    ExpectArrival(c.x, c.z);
    EXPECT_EQ(kmbixGetMayoiState(), c.day);
    EXPECT_EQ(kmbixGetMayoiClear(), c.day == BIX_MAYOI_GOOD ? 1 : 0);
    EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
  }
}

TEST_F(MazeTest, TheDaysStateIsSavedAndTheGuideLeadsToTheGoodExit) {
  kmbixSetMayoiState(BIX_MAYOI_GOOD);
  kmbixSetMayoiClear(3);
  int32_t size = 0;
  const void* block = kmbixGetSaveData(&size);
  const std::vector<uint8_t> saved(static_cast<const uint8_t*>(block), static_cast<const uint8_t*>(block) + size);
  kmbixSetMayoiState(BIX_MAYOI_FRESH);
  kmbixSetMayoiClear(0);
  kmbixSetSaveData(saved.data(), size);
  EXPECT_EQ(kmbixGetMayoiState(), BIX_MAYOI_GOOD);
  EXPECT_EQ(kmbixGetMayoiClear(), 3);

  // the guide on map 35: with a good outcome today "yes" leads to map 37, cell (4, 16)
  EnterAfterTheWipe(kBixMayoiEntranceMap, 11, 7);
  ASSERT_EQ(M()->scene, BIX_MAYOI_GUIDE_WAITING);
  ASSERT_GE(M()->guide, 0);
  K5WVector guide{};
  qujCharaGetPos(M()->guide, &guide);
  K5WVector near = guide;
  near.z += 30.0f;  // within the guide's 40 units, facing it
  qujPlayerSetPosNow(&near);
  qujPlayerFacePoint(&guide);
  kmFrameLoopOnce();
  Tap("circle");
  kmFrameLoopOnce();
  ASSERT_EQ(M()->scene, BIX_MAYOI_GUIDE_TALKING);
  ASSERT_GT(RunUntil([] { return M()->scene == BIX_MAYOI_GUIDE_QUESTION; }), 0);
  kmhobiSetChoiceCursor(0);
  Tap("circle");
  ASSERT_GT(RunUntil([] { return kmwemGetPlayerMapID() == kBixMayoiExitMap && GxoGetMode() == KM_MODE_FIELD; }, 1500),
            0);
  ExpectArrival(4, 16);
  EXPECT_EQ(kmbixGetMayoiState(), BIX_MAYOI_GOOD);
}

}  // namespace
