// Butterflies on the sample disc's map 30, which has flowers, with the game clock set through the
// platform clock: set up only from 7 to 18 o'clock, flown off at 19, capped by the day's catches and
// the ini's bfmaxperday (3 on the disc), and caught only with circle held close in front of one.
#include <gtest/gtest.h>

#include <cstdlib>

#include "events/EventFixture.h"
#include "game/events/bixButterfly.h"
#include "game/events/bixMain.h"
#include "game/field/qujChara.h"
#include "game/field/qujField.h"
#include "game/field/qujIni.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiDialog.h"
#include "game/state/bixSaveData.h"
#include "game/state/wemPlayer.h"
#include "platform/PlatformClock.h"

namespace {

TEST(ButterflyTables, HoursCapAndCoins) {
  struct Hour {
    int32_t hour, on;
  };
  const Hour hours[] = {{6, 0}, {7, 1}, {12, 1}, {18, 1}, {19, 0}, {0, 0}};
  for (const Hour& h : hours) EXPECT_EQ(bixButterflyHour(h.hour), h.on) << h.hour;
  struct Cap {
    int32_t n, caught, max, out;
  };
  const Cap caps[] = {{3, 2, 3, 1}, {2, 0, 3, 2}, {3, 0, 3, 3}, {1, 3, 3, 0}, {2, 5, 3, 0}, {1, 0, 0, 0}};
  for (const Cap& c : caps) EXPECT_EQ(bixButterflyCapped(c.n, c.caught, c.max), c.out) << c.n << " " << c.caught;
  struct Coin {
    int32_t draw, kind;
  };
  const Coin coins[] = {{0, 0}, {9, 0}, {10, 1}, {29, 1}, {30, 2}, {79, 2}, {80, 3}, {99, 3}};
  for (const Coin& c : coins) EXPECT_EQ(bixButterflyCoinKind(c.draw), c.kind) << c.draw;
}

TEST(ButterflyTables, TheHostsRowCallsTheButterflyHooks) {
  ExpectModuleHooks(BIX_MODULE_BUTTERFLY, &bixStartUpButterfly, &bixInitButterfly, nullptr, &bixButterflyProc,
                    &bixExitButterfly);
}

class ButterflyTest : public EventFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    srand(1);  // the butterflies' draws and flights
    EnterAfterTheWipe(30);
  }
  static void Clock(int hour, int minute) {
    PlatformClockUseVirtualTime(
        ScePspDateTime{2006, 7, 15, static_cast<uint16_t>(hour), static_cast<uint16_t>(minute), 0, 0});
  }
  static void Reenter() { EnterMapByDoor(30, 13, 9); }
  static const bixButterflyModule* Bf() { return bixGetButterfly(); }
};

TEST_F(ButterflyTest, OnlyFromSevenToEighteenAndTheyFlyOffAtNineteen) {
  ASSERT_GT(qujGetStarSignFlowerCount(), 0);
  Clock(6, 59);
  Reenter();
  EXPECT_EQ(Bf()->state, BIX_BUTTERFLY_OFF);
  EXPECT_EQ(Bf()->count, 0);
  Clock(18, 59);
  Reenter();
  ASSERT_EQ(Bf()->state, BIX_BUTTERFLY_ACTIVE);
  ASSERT_GE(Bf()->count, 1);
  ASSERT_LE(Bf()->count, 3);
  const int32_t kind = Bf()->kind;
  EXPECT_EQ(qujCharaGetModelId(Bf()->fly[0].slot), 415 + kind);
  EXPECT_EQ(kind, qujFieldGetFlowerModel() - 1433);
  Clock(19, 0);
  kmFrameLoopOnce();
  kmFrameLoopOnce();
  for (int32_t b = 0; b < Bf()->count; b++) EXPECT_EQ(Bf()->fly[b].state, BIX_BUTTERFLY_FLYING_OFF) << b;
  // they rise 3 units a frame until they are out of sight
  ASSERT_GT(RunUntil([] { return Bf()->fly[0].state == BIX_BUTTERFLY_GONE; }, 200), 0);
  EXPECT_FALSE(qujCharaIsVisible(Bf()->fly[0].slot));
}

TEST_F(ButterflyTest, TheDaysCatchesAndTheIniCapHowManyAppear) {
  Clock(12, 0);
  const int32_t kind = qujFieldGetFlowerModel() - 1433;
  // a lucky day draws up to three; with 2 of the cap of 3 caught, never more than one appears
  for (int i = 0; i < 6; i++) {
    kmbixSetButterflyCount(kind, 2);
    srand(static_cast<unsigned>(i + 1));
    Reenter();
    EXPECT_EQ(Bf()->count, 1) << i;
  }
  kmbixSetButterflyCount(kind, 3);
  Reenter();
  EXPECT_EQ(Bf()->state, BIX_BUTTERFLY_OFF);
  EXPECT_EQ(Bf()->count, 0);
  // a cap of 0 (or the key missing from the ini file) means none at all
  kmbixSetButterflyCount(kind, 0);
  Ini("bfmaxperday=0\n");
  Reenter();
  EXPECT_EQ(Bf()->count, 0);
}

TEST_F(ButterflyTest, CatchingNeedsCircleHeldWithinThirtyInFront) {
  Clock(12, 0);
  ASSERT_EQ(Bf()->state, BIX_BUTTERFLY_ACTIVE);
  const int32_t kind = Bf()->kind;
  const int32_t caught = kmbixGetButterflyCount(kind);
  // taps of circle from 100 units in front only show the carrying pose
  for (int i = 0; i < 120; i++) {
    K5WVector at{};
    qujCharaGetPos(Bf()->fly[0].slot, &at);
    at.z += 100.0f;
    qujPlayerSetPosNow(&at);
    qujPlayerSetRotY(0.0f);
    if (i % 2 == 0) Hold("circle", 1);
    kmFrameLoopOnce();
    ASSERT_EQ(Bf()->state, BIX_BUTTERFLY_ACTIVE) << i;
  }
  // holding circle while keeping 10 units behind the butterfly catches it when it comes low enough
  int frames = 0;
  for (; frames < 300 && Bf()->state == BIX_BUTTERFLY_ACTIVE; frames++) {
    K5WVector at{};
    qujCharaGetPos(Bf()->fly[0].slot, &at);
    K5WVector ground = at;
    ground.z += 10.0f;
    ground.y = 0.0f;
    qujPlayerSetPosNow(&ground);
    qujPlayerSetRotY(0.0f);
    Hold("circle", 1);
    kmFrameLoopOnce();
  }
  ASSERT_EQ(Bf()->state, BIX_BUTTERFLY_CATCHING);
  EXPECT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
  EXPECT_EQ(Bf()->fly[Bf()->caught].state, BIX_BUTTERFLY_HELD);
  ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }), 0);
  EXPECT_EQ(kmbixGetButterflyCount(kind), caught + 1);
  RunFrames(5);
  ExpectGoldenScreen("butterfly-caught");  // the catch's message over the field
  const int32_t money = kmwemGetPlayerMoney();
  const bixButterflyOne one = Bf()->fly[Bf()->caught];
  Tap("cross");
  ASSERT_GT(
      RunUntil([] { return Bf()->state == BIX_BUTTERFLY_CARRY_MESSAGE && hobiGetDialogStat() == HOBI_DIALOG_OPEN; }),
      0);
  Tap("cross");
  ASSERT_GT(RunUntil([] { return Bf()->state == BIX_BUTTERFLY_ACTIVE; }), 0);
  EXPECT_EQ(kmwemGetPlayerMoney(), money + (one.carry == 1 ? one.value : 0));
  EXPECT_FALSE(qujCharaIsVisible(one.slot));
  if (one.carry == 1) {
    ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }), 0);
    Tap("cross");
  }
  ASSERT_GT(RunUntil([] { return !(kmStatusFlags & KM_STATUS_EVENT); }), 0);
}

}  // namespace
