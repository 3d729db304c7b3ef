// Rocks on the sample disc's map 30, which carries two markers each turned toward a rock: the first
// marker's rock is the map's one rock, the hits drawn per kind, the reward table, the swings and the
// break with its coin and the money paid, and the broken rock that stays broken for the rest of the day.
#include <gtest/gtest.h>

#include <cstdlib>

#include "events/EventFixture.h"
#include "game/events/bixMain.h"
#include "game/events/bixRock.h"
#include "game/field/qujMap.h"
#include "game/field/qujObject.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiDialog.h"
#include "game/state/bixSaveData.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"

namespace {

TEST(RockTables, KindsHitsRewardsAndSounds) {
  struct Kind {
    int32_t model, kind, least, most;
  };
  const Kind kinds[] = {{1428, 0, 1, 4},   {1429, 1, 3, 7},  {1430, 2, 5, 10}, {1431, 3, 15, 25},
                        {1432, 4, 20, 40}, {1427, -1, 0, 0}, {1433, -1, 0, 0}};
  for (const Kind& k : kinds) {
    EXPECT_EQ(bixRockKindOf(k.model), k.kind) << k.model;
    if (k.kind < 0) continue;
    int32_t least = 0, most = 0;
    bixRockHitBounds(k.kind, &least, &most);
    EXPECT_EQ(least, k.least);
    EXPECT_EQ(most, k.most);
  }
  // a kind 3 rock gives a 50 coin (reward 2) in five of ten draws at every level, nothing in one
  for (int32_t level = 0; level <= 4; level++) {
    int fifties = 0, nothing = 0;
    for (int32_t d = 0; d < 10; d++) {
      fifties += bixRockReward(3, level, d) == 2;
      nothing += bixRockReward(3, level, d) == 0;
    }
    EXPECT_EQ(fifties, 5) << level;
    EXPECT_EQ(nothing, 1) << level;
  }
  struct Reward {
    int32_t kind, level, draw, reward;
  };
  const Reward rewards[] = {{0, 0, 7, 0}, {0, 0, 8, 1}, {1, 1, 9, 3},  {2, 2, 1, 0},  {2, 2, 9, 4},
                            {4, 0, 3, 3}, {4, 4, 0, 0}, {5, 0, 0, -1}, {0, 5, 0, -1}, {0, 0, 10, -1}};
  for (const Reward& r : rewards) EXPECT_EQ(bixRockReward(r.kind, r.level, r.draw), r.reward);
  EXPECT_EQ(bixRockHitSound(2), -1);
  EXPECT_EQ(bixRockHitSound(1), 106);
  EXPECT_EQ(bixRockHitSound(0), 107);
}

TEST(RockTables, TheHostsRowCallsTheRockHooks) {
  ExpectModuleHooks(BIX_MODULE_ROCK, &bixRockStartUp, &bixInitRock, nullptr, &bixRockProc, &bixExitRock);
}

class RockTest : public EventFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    EnterAfterTheWipe(30, 12, 15);
  }
  // Enters map 30 again, on the first marker.
  static void EnterRockMap() { EnterMapByDoor(30, 12, 15); }
  static const bixRockRecord& Rock() { return bixGetRock()->rocks[0]; }
  // Draws the rock again with the seed, releasing the objects of the last draw first (the map object
  // pool is only reset at a mode entry).
  static void Redraw(unsigned seed) {
    if (Rock().broken >= 0) qujObjectDelete(Rock().broken);
    if (Rock().reward >= 0) qujObjectDelete(Rock().reward);
    srand(seed);
    bixInitRock();
  }
  // Draws until the rock needs the hits (and carries a coin when asked).
  static void DrawRock(int32_t hits, bool coin) {
    for (unsigned seed = 1; seed < 500; seed++) {
      Redraw(seed);
      if (Rock().hitsNeeded == hits && (!coin || Rock().reward >= 0)) return;
    }
  }
  // Swings until the rock has broken (its reward frames run); the number of swings started here.
  static int SwingUntilBroken() {
    int swings = 0;
    for (int frame = 0; frame < 2000 && Rock().state != BIX_ROCK_REWARD; frame++) {
      if (Rock().state == BIX_ROCK_WAITING) {
        Tap("circle");
        kmFrameLoopOnce();
        if (Rock().state == BIX_ROCK_SWING) swings++;
      } else {
        kmFrameLoopOnce();
      }
    }
    return swings;
  }
};

TEST_F(RockTest, TheFirstMarkerGivesTheMapsOneRock) {
  const bixRockModule* m = bixGetRock();
  ASSERT_EQ(m->state, BIX_ROCK_ACTIVE);
  ASSERT_EQ(m->count, 1);
  const bixRockRecord& r = Rock();
  EXPECT_EQ(r.markerX, 12);
  EXPECT_EQ(r.markerZ, 15);
  EXPECT_EQ(r.rockX, 12);  // the marker faces +z: the rock two cells on
  EXPECT_EQ(r.rockZ, 17);
  EXPECT_EQ(r.kind, 0);
  EXPECT_EQ(qujObjectGetModelId(r.rock), 1428);
  EXPECT_GE(r.hitsNeeded, 1);
  EXPECT_LE(r.hitsNeeded, 4);
  EXPECT_FLOAT_EQ(r.playerRotY, 3.14f);
  EXPECT_FALSE(qujObjectIsVisible(r.broken));
}

TEST_F(RockTest, HitsAreDrawnWithinTheKindsBoundsAtEveryEntry) {
  bool seen[5] = {};
  for (int i = 0; i < 24; i++) {
    Redraw(static_cast<unsigned>(i * 7 + 1));
    const int32_t hits = Rock().hitsNeeded;
    ASSERT_GE(hits, 1);
    ASSERT_LE(hits, 4);
    seen[hits] = true;
  }
  EXPECT_TRUE(seen[1] && seen[4]);
}

TEST_F(RockTest, CircleOffTheMarkerDoesNothing) {
  K5WVector off{};
  qujGridToWorld(&off, 14, 12);
  qujPlayerSetPosNow(&off);
  kmFrameLoopOnce();
  Tap("circle");
  kmFrameLoopOnce();
  EXPECT_EQ(bixGetRock()->state, BIX_ROCK_ACTIVE);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
}

TEST_F(RockTest, TheLastHitBreaksTheRockPaysTheCoinAndTheRockStaysBrokenToday) {
  DrawRock(1, true);
  ASSERT_EQ(Rock().hitsNeeded, 1);
  ASSERT_GE(Rock().reward, 0);
  const int32_t money = kmwemGetPlayerMoney();
  const int32_t broken = kmbixGetRockCount();
  const int32_t value = Rock().money;
  EXPECT_TRUE(value == 10 || value == 50 || value == 100 || value == 500) << value;

  Tap("circle");
  kmFrameLoopOnce();
  ASSERT_EQ(bixGetRock()->state, BIX_ROCK_AT_ROCK);
  EXPECT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
  EXPECT_EQ(Rock().state, BIX_ROCK_SWING);  // the press that starts also swings
  EXPECT_EQ(SwingUntilBroken(), 0);         // the first swing was already under way
  ASSERT_EQ(Rock().state, BIX_ROCK_REWARD);
  EXPECT_FALSE(qujObjectIsVisible(Rock().rock));
  EXPECT_TRUE(qujObjectIsVisible(Rock().broken));
  EXPECT_TRUE(qujObjectIsVisible(Rock().reward));
  EXPECT_EQ(kmbixGetRockCount(), broken + 1);
  EXPECT_EQ(bixRockBrokenToday(30), 1);
  // the rubble and the coin on it while the camera's shake dies down (a golden picture)
  ASSERT_GT(RunUntil([] { return bixGetRock()->timer <= 10; }, 60), 0);
  ExpectGoldenScreen("rock-broken");
  ASSERT_GT(RunUntil([] { return bixGetRock()->state == BIX_ROCK_ACTIVE; }, 60), 0);
  EXPECT_EQ(kmwemGetPlayerMoney(), money + value);
  EXPECT_TRUE(kmStatusFlags & KM_STATUS_EVENT);  // the money dialog holds the player
  ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }), 0);
  Tap("cross");
  ASSERT_GT(RunUntil([] { return !(kmStatusFlags & KM_STATUS_EVENT); }), 0);

  // a broken rock is not hit again, and the map shows it broken at the next entry of the day
  Tap("circle");
  kmFrameLoopOnce();
  EXPECT_EQ(bixGetRock()->state, BIX_ROCK_ACTIVE);
  EnterRockMap();
  EXPECT_EQ(bixGetRock()->state, BIX_ROCK_OFF);
  EXPECT_FALSE(qujObjectIsVisible(Rock().rock));
  EXPECT_TRUE(qujObjectIsVisible(Rock().broken));
  Tap("circle");
  kmFrameLoopOnce();
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
  EXPECT_EQ(kmbixGetRockCount(), broken + 1);

  // the day's reset frees the slots: the rock is whole again
  kmbixDayReset();
  EnterRockMap();
  EXPECT_EQ(bixGetRock()->state, BIX_ROCK_ACTIVE);
  EXPECT_TRUE(qujObjectIsVisible(Rock().rock));
}

TEST_F(RockTest, SeveralHitsShakeTheRockAndCrossLeaves) {
  DrawRock(3, false);
  ASSERT_EQ(Rock().hitsNeeded, 3);
  Tap("circle");
  kmFrameLoopOnce();
  ASSERT_GT(RunUntil([] { return Rock().state == BIX_ROCK_SHAKE; }, 20), 0);
  EXPECT_EQ(Rock().hitsLeft, 2);
  ASSERT_GT(RunUntil([] { return Rock().state == BIX_ROCK_WAITING; }, 30), 0);
  Tap("cross");
  kmFrameLoopOnce();
  EXPECT_EQ(bixGetRock()->state, BIX_ROCK_ACTIVE);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
  // coming back starts again from the hits needed
  Tap("circle");
  kmFrameLoopOnce();
  EXPECT_EQ(Rock().hitsLeft, 3);
  EXPECT_EQ(SwingUntilBroken(), 2);
  EXPECT_EQ(Rock().state, BIX_ROCK_REWARD);
}

TEST_F(RockTest, TenBrokenRocksFillTheDaysSlotsAndAnEleventhIsNotRecorded) {
  kmbixDayReset();
  for (int32_t s = 0; s < kBixRockTodaySlots; s++) kmbixSetRockState(s, 40 + s);
  EXPECT_EQ(bixRockBrokenToday(30), 0);
  EXPECT_EQ(bixRockBrokenToday(45), 1);
  DrawRock(1, false);
  Tap("circle");
  kmFrameLoopOnce();
  SwingUntilBroken();
  EXPECT_EQ(Rock().state, BIX_ROCK_REWARD);
  EXPECT_EQ(bixRockBrokenToday(30), 0);
  kmbixDayReset();
}

TEST_F(RockTest, NothingIsSetUpDuringCoopPlay) {
  kmStatusFlags |= KM_STATUS_LAN;
  Redraw(1);
  kmStatusFlags &= ~KM_STATUS_LAN;
  EXPECT_EQ(bixGetRock()->state, BIX_ROCK_OFF);
  EXPECT_EQ(bixGetRock()->count, 0);
}

}  // namespace
