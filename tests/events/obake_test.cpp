// Ghosts. The sample disc has no ghost map: the player enters map 22, the player's map number is then
// set to 48 and the ghosts' init runs as the next map entry would run it. Counts from the ini file, the
// placement rule, the trigger at two cells, the status bits that hold waiting ghosts back, the idle
// move, and both endings of an encounter: the player scared (HP lost, the ghost sinks and waits
// again) and the angel's fight.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "common/Sjis.h"
#include "events/EventFixture.h"
#include "game/events/bixGuardAngel.h"
#include "game/events/bixObake.h"
#include "game/events/bixUtil.h"
#include "game/field/qujChara.h"
#include "game/field/qujIni.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiDialog.h"
#include "game/state/bixSaveData.h"

namespace {

class ObakeTest : public EventFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    EnterAfterTheWipe(22);
    srand(7);
  }
  // The ghost map's entry with n ghosts and the other lines in the ini file.
  static void EnterGhostMap(int32_t n, int32_t map = 48, const std::string& more = "") {
    Ini("obake=" + std::to_string(n) + "\n" + more);
    kmwemSetPlayerMapID(map);
    bixInitObake();
  }
  // Puts the player on the cell; the player task reads the cell on the next frame.
  static void StandOn(int32_t x, int32_t z) {
    K5WVector at{};
    kmbixGetCellGroundPos(&at, x, z);
    qujPlayerSetPosNow(&at);
  }
  static int32_t GhostState(int32_t i = 0) { return bixGetObake(i)->state; }
  static int Distance(int32_t ax, int32_t az, int32_t bx, int32_t bz) { return std::abs(ax - bx) + std::abs(az - bz); }
};

TEST_F(ObakeTest, TheIniValueGivesTheNumberOfGhostsOnGhostMapsOnly) {
  struct Case {
    int32_t ini, map, ghosts;
  };
  const Case cases[] = {{0, 48, 0}, {3, 48, 3}, {3, 49, 3}, {5, 49, 5}, {9, 48, 5}, {3, 22, 0}};
  for (const Case& c : cases) {
    EnterGhostMap(c.ini, c.map);
    int32_t waiting = 0;
    for (int32_t i = 0; i < kBixObakeMax; i++) waiting += GhostState(i) == BIX_OBAKE_WAIT;
    EXPECT_EQ(waiting, c.ghosts) << c.ini << " on map " << c.map;
    for (int32_t i = 0; i < c.ghosts; i++) {
      EXPECT_EQ(qujCharaGetModelId(bixGetObake(i)->slot), kBixObakeModel);
      EXPECT_FALSE(qujCharaIsVisible(bixGetObake(i)->slot));
    }
  }
}

TEST_F(ObakeTest, GhostsWaitThreeCellsOrMoreFromEachOtherAndThePlayer) {
  int32_t cell[2];
  for (unsigned seed = 1; seed <= 40; seed++) {
    srand(seed);
    EnterGhostMap(5);
    qujPlayerGetGridPos(cell);
    for (int32_t i = 0; i < 5; i++) {
      const bixObake* g = bixGetObake(i);
      EXPECT_GE(g->x, 3);
      EXPECT_LE(g->x, 21);
      EXPECT_GE(g->z, 3);
      EXPECT_LE(g->z, 21);
      EXPECT_GE(Distance(g->x, g->z, cell[0], cell[1]), 3) << seed;
      for (int32_t j = 0; j < i; j++)
        EXPECT_GE(Distance(g->x, g->z, bixGetObake(j)->x, bixGetObake(j)->z), 3) << seed << " " << i << " " << j;
    }
  }
}

TEST_F(ObakeTest, AGhostRisesAtTwoCellsAndNotAtThree) {
  EnterGhostMap(1);
  const bixObake* g = bixGetObake(0);
  StandOn(g->x + 3, g->z);
  for (int i = 0; i < 5; i++) kmFrameLoopOnce();
  EXPECT_EQ(GhostState(), BIX_OBAKE_WAIT);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
  StandOn(g->x + 1, g->z + 1);
  ASSERT_GT(RunUntil([] { return GhostState() == BIX_OBAKE_RISE; }, 3), 0);
  EXPECT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
  K5WVector ground{}, at{}, scale{};
  kmbixGetCellGroundPos(&ground, g->x, g->z);
  qujCharaGetPos(g->slot, &at);
  EXPECT_FLOAT_EQ(at.x, ground.x);
  EXPECT_FLOAT_EQ(at.z, ground.z);
  qujCharaGetScale(g->slot, &scale);
  EXPECT_FLOAT_EQ(scale.x, 0.1f);
}

TEST_F(ObakeTest, WaitingGhostsHoldBackWhileThePlayerIsBusyButKeepCounting) {
  EnterGhostMap(1);
  const bixObake* g = bixGetObake(0);
  StandOn(g->x + 2, g->z);
  kmStatusFlags |= KM_STATUS_EVENT;
  for (int i = 0; i < 10; i++) {
    kmStatusFlags |= KM_STATUS_EVENT;
    kmFrameLoopOnce();
  }
  EXPECT_EQ(GhostState(), BIX_OBAKE_WAIT);
  EXPECT_GE(g->timer, 9.0f);
  kmStatusFlags &= ~KM_STATUS_EVENT;
  EXPECT_GT(RunUntil([] { return GhostState() == BIX_OBAKE_RISE; }, 3), 0);
}

TEST_F(ObakeTest, AnIdleGhostFarFromThePlayerMovesEveryThreeHundredFrames) {
  EnterGhostMap(1);
  const bixObake* g = bixGetObake(0);
  // the player stands in a far corner of the grid from the ghost
  StandOn(g->x < 12 ? 23 : 0, g->z < 12 ? 23 : 0);
  kmFrameLoopOnce();
  int32_t cell[2];
  qujPlayerGetGridPos(cell);
  ASSERT_GE(Distance(g->x, g->z, cell[0], cell[1]), 11);
  const int moved = RunUntil([g] { return g->timer < 1.0f; }, 320);
  EXPECT_GE(moved, 299);
  EXPECT_LE(moved, 302);
  EXPECT_EQ(GhostState(), BIX_OBAKE_WAIT);
}

TEST_F(ObakeTest, WithoutTheAngelTheGhostScaresThePlayerAndSinksAway) {
  EnterGhostMap(1, 48, "obakedmg=10\n");
  const bixObake* g = bixGetObake(0);
  const int32_t firstX = g->x, firstZ = g->z;
  const int32_t hp = kmwemGetPlayerHP();
  StandOn(g->x + 2, g->z);
  ASSERT_GT(RunUntil([] { return GhostState() == BIX_OBAKE_RISE; }, 3), 0);
  // 20 frames rising, growing to full size, then the close-up of 40 frames
  ASSERT_GT(RunUntil([] { return GhostState() == BIX_OBAKE_GROW; }), 19);
  EXPECT_TRUE(qujCharaIsVisible(g->slot));
  ASSERT_GT(RunUntil([] { return GhostState() == BIX_OBAKE_SCARE; }), 0);
  K5WVector scale{};
  qujCharaGetScale(g->slot, &scale);
  EXPECT_FLOAT_EQ(scale.x, 2.0f);
  ASSERT_GT(RunUntil([] { return GhostState() == BIX_OBAKE_CIRCLE; }), 39);
  EXPECT_EQ(bixGetGuardAngel()->state, BIX_ANGEL_SCARED);
  const int32_t damage = kmbixGuardAngelObakeDamage();
  EXPECT_EQ(DialogText(), quj_test::Sjis("オバケに驚いた！<n>HPが" + std::to_string(damage) + "減ってしまった"));
  // one turn about the player at the same distance
  K5WVector body{}, at{};
  kmFrameLoopOnce();
  qujPlayerGetPos(&body);
  qujCharaGetPos(g->slot, &at);
  const float radius = std::hypot(g->pos.x, g->pos.z);
  EXPECT_NEAR(std::hypot(at.x - body.x, at.z - body.z), radius, 0.01f);
  ASSERT_GT(RunUntil([] { return GhostState() == BIX_OBAKE_VANISH; }), 55);
  ASSERT_GT(RunUntil([] { return GhostState() == BIX_OBAKE_BACK; }), 0);
  EXPECT_FALSE(qujCharaIsVisible(g->slot));
  kmFrameLoopOnce();
  EXPECT_EQ(GhostState(), BIX_OBAKE_WAIT);
  EXPECT_NE(Distance(g->x, g->z, firstX, firstZ), 0);
  // the angel's step takes the HP once the player has read the message
  Tap("cross");
  ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_NONE; }), 0);
  ASSERT_GT(RunUntil([] { return !(kmStatusFlags & KM_STATUS_EVENT); }), 0);
  EXPECT_EQ(kmwemGetPlayerHP(), hp - damage);
}

TEST_F(ObakeTest, TheAngelThatWinsItsDrawFightsTheGhostOff) {
  // level 50 against a ratio of 30: every draw protects
  kmbixSetGuardAngelLevel(50);
  kmbixSetGuardAngelExp(bixGuardAngelLevelEnergy(50));
  kmbixSetGuardAngelMaxHP(bixGuardAngelLevelMaxHP(50));
  kmbixSetGuardAngelHP(bixGuardAngelLevelMaxHP(50));
  Tap("square");
  ASSERT_GT(RunUntil([] { return bixGetGuardAngel()->state == BIX_ANGEL_OUT; }), 0);
  EnterGhostMap(1, 48, "obakedmg=10\nangelwinratio=30\n");
  const bixObake* g = bixGetObake(0);
  const int32_t hp = kmwemGetPlayerHP();
  StandOn(g->x + 2, g->z);
  ASSERT_GT(RunUntil([] { return GhostState() == BIX_OBAKE_FOUGHT; }), 60);
  EXPECT_EQ(bixGetGuardAngel()->state, BIX_ANGEL_FIGHT_APPROACH);
  ASSERT_GT(RunUntil([] { return GhostState() == BIX_OBAKE_DEFEATED; }), 29);
  ASSERT_GT(RunUntil([] { return GhostState() == BIX_OBAKE_GONE; }), 0);
  EXPECT_FALSE(qujCharaIsVisible(g->slot));
  ASSERT_GT(RunUntil([] { return GhostState() == BIX_OBAKE_WAIT; }), 0);
  EXPECT_EQ(kmwemGetPlayerHP(), hp);
}

}  // namespace
