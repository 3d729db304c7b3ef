// The player's item actions and travel and condition sequences on map 22: eating, the free cell for a
// put, outfit requests, the collapse and the wake-up message, going to bed, the hot spring, the warp
// menu's choices and the turned doors; the field information's left bar.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/Sjis.h"
#include "field/FieldFixture.h"
#include "game/field/qujField.h"
#include "game/field/qujFieldItem.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujPlayer.h"
#include "game/field/qujPlayerItem.h"
#include "game/field/qujPlayerTravel.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiFieldInfo.h"
#include "game/state/qujGrid.h"
#include "game/state/tezRoom.h"
#include "game/state/wemPlayer.h"
#include "gxo/kmMain.h"

namespace {

constexpr float kPi = 3.14159265358979f;

class PlayerSequences : public FieldFixture {
 protected:
  void Enter(int32_t x = 13, int32_t z = 9) { EnterAfterTheWipe(22, x, z); }
  // Runs frames until the condition holds (at most n); the frames it took.
  template <class F>
  int RunUntil(F done, int n = 400) {
    for (int i = 1; i <= n; i++) {
      kmFrameLoopOnce();
      if (done()) return i;
    }
    return -1;
  }
};

TEST_F(PlayerSequences, EatingHealsByTheRatesUpToTheMaximum) {
  Enter();
  kmwemSetPlayerMaxHP(100);
  struct Case {
    int32_t hp, model, fortune, want;
  } cases[] = {
      {30, 441, 0, 10},      // fruit: 10 % of the maximum
      {95, 448, 0, 5},       // fruit, only what is missing
      {100, 441, 0, 0},      // full
      {30, 449, -20, -2},    // a mushroom on a bad health day: 100 x 10 % x -20 %
      {30, 450, 30, 3},      // a mushroom on a good one: 100 x 10 % x 30 %
      {30, 450, 100, 10},    // on the best day as much as a fruit
      {30, 449, -100, -10},  // on the worst day it takes as much
      {30, 451, 5, 0},       // a small fortune truncates to nothing
      {98, 451, 100, 2},     // at most what is missing
      {30, 438, 0, 0},       // not food
  };
  for (const Case& c : cases) {
    kmwemSetPlayerHP(c.hp);
    kmwemSetPlayerBaseFortune(2, c.fortune);
    kmwemSetPlayerAddFortune(2, 0);
    kmwemMakePlayerFortune();
    EXPECT_EQ(qujPlayerCalcEatHP(c.model), c.want) << "hp " << c.hp << " model " << c.model;
  }
}

TEST_F(PlayerSequences, EatingAFruitShowsTheDialogAndAddsTheHP) {
  Enter();
  kmwemSetPlayerMaxHP(100);
  kmwemSetPlayerHP(30);
  qujPlayerStartEat(441);
  EXPECT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
  qujPlayerStartEat(442);  // a second start while eating is ignored
  EXPECT_EQ(qujPlayerGetItemState()->eatenModel, 441);
  ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }), 60);
  EXPECT_EQ(kmwemGetPlayerHP(), 40);
  hobiDialogLayout layout;
  hobiGetDialogLayout(&layout);
  ASSERT_EQ(layout.lines, 2);
  EXPECT_EQ(std::string(layout.line[1]), quj_test::Sjis("HPが10回復した"));
  Tap("cross");
  ASSERT_GT(RunUntil([] { return !qujPlayerIsEating(); }), 0);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
  EXPECT_EQ(qujPlayerGetItemState()->eatenObject, -1);
}

TEST_F(PlayerSequences, ThePutCellFollowsTheFacingOrder) {
  Enter();
  const int32_t map = kmwemGetPlayerMapID();
  const int32_t bx = 10, bz = 20;
  kmwemSetPlayerGridX(bx);
  kmwemSetPlayerGridZ(bz);
  auto setPut = [&](int32_t dx, int32_t dz, int16_t v) { kmqujGridSetPutStat(map, bx + dx, bz + dz, v); };
  for (int dx = -1; dx <= 1; dx++)
    for (int dz = -1; dz <= 1; dz++) {
      setPut(dx, dz, 1);
      kmqujGridClearCell(map, bx + dx, bz + dz);
    }
  struct Case {
    float yawDegrees;
    int32_t blocked;  // how many candidates of the order are blocked first
    int32_t wantX, wantZ;
  } cases[] = {
      {180, 0, 0, 1},   // facing +z: straight ahead
      {-90, 0, 1, 0},   // facing +x
      {-90, 1, 1, -1},  // +x blocked: the diagonal (+1, -1)
      {-90, 8, 0, 0},   // every neighbour blocked: the player's own cell
      {0, 2, 1, -1},    // facing -z, (0, -1) and (-1, -1) blocked
      {90, 5, 1, 1},    // facing -x, five blocked
  };
  static constexpr int8_t kOrder[4][9][2] = {
      {{0, 1}, {1, 1}, {-1, 1}, {1, 0}, {-1, 0}, {1, -1}, {0, -1}, {-1, -1}, {0, 0}},
      {{1, 0}, {1, -1}, {1, 1}, {0, -1}, {0, 1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 0}},
      {{0, -1}, {-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}, {0, 0}},
      {{-1, 0}, {-1, 1}, {-1, -1}, {0, 1}, {0, -1}, {1, 1}, {1, 0}, {1, -1}, {0, 0}},
  };
  for (const Case& c : cases) {
    qujPlayerSetRotY(c.yawDegrees * kPi / 180.0f);
    const int32_t d = qujPlayerGetDir4();
    for (int k = 0; k < 9; k++) setPut(kOrder[d][k][0], kOrder[d][k][1], k < c.blocked ? 0 : 1);
    int32_t x = 0, z = 0;
    ASSERT_EQ(qujPlayerFindPutCell(&x, &z), 1) << c.yawDegrees << " " << c.blocked;
    EXPECT_EQ(x - bx, c.wantX) << c.yawDegrees << " " << c.blocked;
    EXPECT_EQ(z - bz, c.wantZ) << c.yawDegrees << " " << c.blocked;
  }
  for (int dx = -1; dx <= 1; dx++)
    for (int dz = -1; dz <= 1; dz++) setPut(dx, dz, 0);
  int32_t x = 0, z = 0;
  EXPECT_EQ(qujPlayerFindPutCell(&x, &z), 0);
  EXPECT_EQ(x, -1);
  EXPECT_EQ(z, -1);
  EXPECT_EQ(qujPlayerStartPut(441), 0);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
}

TEST_F(PlayerSequences, APutWhoseCellFilledUpLeavesNoItemBehind) {
  Enter();
  const int32_t map = kmwemGetPlayerMapID();
  const int32_t gx = kmwemGetPlayerGridX(), gz = kmwemGetPlayerGridZ();
  for (int dx = -1; dx <= 1; dx++)
    for (int dz = -1; dz <= 1; dz++) kmqujGridSetPutStat(map, gx + dx, gz + dz, 0);
  kmqujGridSetPutStat(map, gx, gz, 1);
  kmqujGridClearCell(map, gx, gz);
  const int32_t before = qujGetFieldItemCount();
  ASSERT_EQ(qujPlayerStartPut(441), 1);
  const int32_t object = qujPlayerGetItemState()->putObject;
  EXPECT_EQ(qujGetFieldItemCount(), before + 1);
  kmqujGridSetPutStat(map, gx, gz, 0);  // the one free cell is taken before the first step
  qujPlayerUpdatePut();
  EXPECT_FALSE(qujPlayerGetItemState()->putting);
  EXPECT_EQ(qujGetFieldItemCount(), before);
  EXPECT_FALSE(qujItemObjectIsUsed(object));
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
}

TEST_F(PlayerSequences, AnOutfitRequestForWhatIsWornChangesNothing) {
  Enter();
  const int32_t upper = kmqujGetClothUpper();
  qujPlayerRequestOutfit(-1, upper, -1, -1);
  EXPECT_EQ(qujPlayerGetItemState()->outfitState, 0);
  EXPECT_EQ(qujPlayerIsOutfitDone(), 1);
  qujPlayerRequestOutfit(-1, -1, -1, -2);  // taking off glasses that are not worn
  EXPECT_EQ(qujPlayerIsOutfitDone(), 1);
  const int32_t other = upper == 28 ? 29 : 28;
  qujPlayerRequestOutfit(-1, other, -1, -1);
  EXPECT_EQ(qujPlayerGetItemState()->outfitState, 1);
  ASSERT_GT(RunUntil([] { return qujPlayerIsOutfitDone() == 1; }, 10), 0);
  EXPECT_EQ(kmqujGetClothUpper(), other);
  const qujPlayerState* s = qujPlayerGetState();
  ASSERT_GE(s->upper, 0);
  EXPECT_EQ(qujCharaGetModelId(s->upper), 490 + other);
  EXPECT_TRUE(qujCharaIsVisible(s->upper));
}

TEST_F(PlayerSequences, TheCollapseTakesItsMoneyAndCarriesThePlayerToBed) {
  struct Case {
    int32_t money, left;
  } cases[] = {{1000, 950}, {1999, 1899}, {2000, 1900}, {5000, 4900}, {10, 9}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(qujPlayerCollapseMoney(c.money), c.left) << c.money;

  Enter();
  kmwemSetPlayerMoney(1000);
  kmStatusFlags |= KM_STATUS_MENU;  // waits while the menu is up
  qujPlayerSetDead();
  EXPECT_EQ(qujPlayerGetState()->deathState, 1);
  EXPECT_EQ(kmwemGetPlayerMoney(), 1000);
  kmStatusFlags &= ~KM_STATUS_MENU;
  kmFrameLoopOnce();
  EXPECT_EQ(qujPlayerGetState()->deathState, 2);
  EXPECT_EQ(kmwemGetPlayerMoney(), 950);
  EXPECT_EQ(qujPlayerGetState()->moneyLost, 50);
  EXPECT_EQ(qujFieldGetNextMap(), 99);
  EXPECT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
  qujPlayerSetDead();  // only once
  EXPECT_EQ(kmwemGetPlayerMoney(), 950);
}

TEST_F(PlayerSequences, TheWakeUpInTheRoomTellsTheMoneyLost) {
  Enter();
  qujPlayerState* p = qujPlayerEditState();
  p->deathState = 2;
  p->moneyLost = 50;
  kmwemSetPlayerMapID(99);
  for (int i = 0; i < 149; i++) qujPlayerRunSequences();
  EXPECT_EQ(p->roomMsgState, 0);
  qujPlayerRunSequences();    // the 150th frame: the get-up motion starts
  qujPlayerPlayMotion(1, 1);  // (its frames do not run here: it is over)
  int frames = 0;
  while (p->roomMsgState < 2 && frames++ < 400) qujPlayerRunSequences();
  ASSERT_EQ(p->roomMsgState, 2);
  hobiDialogLayout layout;
  hobiGetDialogLayout(&layout);
  ASSERT_GE(layout.lines, 1);
  EXPECT_EQ(std::string(layout.line[0]), quj_test::Sjis("50zを失った"));
  kmwemSetPlayerMapID(22);
}

TEST_F(PlayerSequences, SleepStartsOnlyOnTheBedCellOfTheRoom) {
  Enter();
  struct Case {
    int32_t map, x, z;
    bool sleeps;
  } cases[] = {{99, 2, 2, true}, {99, 2, 3, false}, {22, 2, 2, false}};
  for (const Case& c : cases) {
    qujPlayerResetTravel();
    kmStatusFlags &= ~KM_STATUS_EVENT;
    kmwemSetPlayerMapID(c.map);
    kmwemSetPlayerGridX(static_cast<int16_t>(c.x));
    kmwemSetPlayerGridZ(static_cast<int16_t>(c.z));
    qujPlayerStartSleep();
    EXPECT_EQ(qujPlayerGetTravelState()->sleeping != 0, c.sleeps) << c.map << " " << c.x << " " << c.z;
    EXPECT_EQ((kmStatusFlags & KM_STATUS_EVENT) != 0, c.sleeps);
  }
  qujPlayerResetTravel();
  kmwemSetPlayerMapID(22);
}

TEST_F(PlayerSequences, TheHotSpringHealsEvery31FramesOnlyOnMap15) {
  Enter();
  kmwemSetPlayerMaxHP(100);
  for (int32_t map : {15, 22}) {
    qujPlayerResetTravel();
    kmwemSetPlayerHP(10);
    kmwemSetPlayerMapID(map);
    kmwemSetPlayerGridX(7);
    kmwemSetPlayerGridZ(21);
    std::string heals;
    for (int frame = 1; frame <= 62; frame++) {
      const int32_t hp = kmwemGetPlayerHP();
      qujPlayerRunSequences();
      if (kmwemGetPlayerHP() != hp)
        heals += std::to_string(frame) + ":" + std::to_string(kmwemGetPlayerHP() - hp) + " ";
    }
    EXPECT_EQ(heals, map == 15 ? "30:20 61:20 " : "") << map;
  }
  kmwemSetPlayerMapID(22);
}

TEST_F(PlayerSequences, TheWarpMenuOffersTheOtherThreePoints) {
  Enter();
  struct Case {
    int32_t key;
    int32_t choice[3];
  } cases[] = {{225, {1, 2, 3}}, {226, {0, 2, 3}}, {227, {0, 1, 3}}, {228, {0, 1, 2}}, {0, {0, 1, 2}}};
  for (const Case& c : cases) {
    qujPlayerResetTravel();
    QUJWARPDOOR door{};
    door.type = 3;
    door.key = c.key;
    qujPlayerOpenWarpMenu(&door);
    const QujPlayerTravelState* t = qujPlayerGetTravelState();
    EXPECT_EQ(t->warpMenuState, 1);
    for (int i = 0; i < 3; i++) EXPECT_EQ(t->warpChoice[i], c.choice[i]) << "key " << c.key;
  }
  // The menu shows, and cross closes it without a warp.
  kmFrameLoopOnce();
  EXPECT_EQ(qujPlayerGetTravelState()->warpMenuState, 2);
  Tap("cross");
  kmFrameLoopOnce();
  EXPECT_EQ(qujPlayerGetTravelState()->warpMenuState, 0);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
  EXPECT_EQ(qujFieldGetNextMode(), -1);
}

TEST_F(PlayerSequences, SomeDoorsTurnTheArrivalAround) {
  EXPECT_FLOAT_EQ(qujPlayerArrivalRotation(66, 13, 14, 90.0f), 270.0f);
  EXPECT_FLOAT_EQ(qujPlayerArrivalRotation(9, 7, 12, 270.0f), 90.0f);
  EXPECT_FLOAT_EQ(qujPlayerArrivalRotation(66, 13, 15, 90.0f), 90.0f);
  EXPECT_FLOAT_EQ(qujPlayerArrivalRotation(22, 13, 11, 0.0f), 0.0f);
}

TEST_F(PlayerSequences, TheFieldInformationsLeftBarShowsOnThe16thIdleFrame) {
  Enter();
  kmhobiHideFieldInfo();
  int shownAt = -1;
  for (int frame = 1; frame <= 20 && shownAt < 0; frame++) {
    kmFrameLoopOnce();
    if (kmhobiIsFieldInfoShown()) shownAt = frame;
  }
  EXPECT_EQ(shownAt, 16);
  EXPECT_TRUE(hobiGetFieldInfoState()->rightShown);
  Tap("select");
  kmFrameLoopOnce();
  EXPECT_FALSE(kmhobiIsFieldInfoShown());
  // An event hides both bars; the right one comes back after it.
  kmStatusFlags |= KM_STATUS_EVENT;
  kmFrameLoopOnce();
  EXPECT_FALSE(hobiGetFieldInfoState()->rightShown);
  kmStatusFlags &= ~KM_STATUS_EVENT;
  kmFrameLoopOnce();
  EXPECT_TRUE(hobiGetFieldInfoState()->rightShown);
}

}  // namespace
