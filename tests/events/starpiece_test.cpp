// Star pieces on the sample disc's map 30, the yellow star map: the day's counts by moon age (age 29:
// five yellow, no purple), the five places taken in order from a random start, catching from within
// 30 but not from 100, and the full-belongings case that keeps the day's count.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/Sjis.h"
#include "events/EventFixture.h"
#include "game/events/bixMain.h"
#include "game/events/bixStarPiece.h"
#include "game/field/qujMap.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiDialog.h"
#include "game/state/bixSaveData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "gxo/gxo3d/Gxo3DSprite.h"

namespace {

TEST(StarPieceTables, MapsItemsAndNames) {
  struct Map {
    int32_t map, colour;
  };
  const Map maps[] = {{30, 0}, {12, 1}, {66, 2}, {25, 3}, {72, 4}, {79, 5}, {9, 6}, {22, -1}, {0, -1}, {-5, -1}};
  for (const Map& m : maps) EXPECT_EQ(bixGetStarMapIndex(m.map), m.colour) << m.map;
  struct Name {
    int32_t item;
    const char* name;
  };
  const Name names[] = {{131, "黄色"}, {132, "青色"}, {133, "ピンク色"}, {134, "オレンジ色"}, {135, "紫色"},
                        {136, "緑色"}, {137, "赤色"}, {130, "どどめ色"}, {138, "どどめ色"},   {-1, "どどめ色"}};
  for (const Name& n : names) EXPECT_EQ(std::string(bixGetStarPieceName(n.item)), quj_test::Sjis(n.name)) << n.item;
}

TEST(StarPieceTables, TheHostsRowCallsTheStarPieceHooks) {
  ExpectModuleHooks(BIX_MODULE_STARPIECE, &bixStarPieceStartUp, &bixInitStarPiece, nullptr, &bixStarPieceProc,
                    &bixExitStarPiece);
}

class StarPieceTest : public EventFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    EnterAfterTheWipe(30);
  }
  // Today's counts from the moon age, then map 30 entered again.
  static void Day(int32_t age) {
    kmwemSetMoonAge(age);
    kmbixDayReset();
  }
  static void Reenter() { EnterMapByDoor(30, 13, 9); }
  static const bixStarPieceModule* Sp() { return bixGetStarPiece(); }
  // Puts the player the distance in front of the piece (facing it) and presses circle.
  static void PressCircleAt(int32_t piece, float distance) {
    K5WVector at{};
    Gxo3DGetSpritePos(Sp()->piece[piece].sprite, &at);
    at.z += distance;
    at.y = 0.0f;
    at.w = 1.0f;
    qujPlayerSetPosNow(&at);
    qujPlayerSetRotY(0.0f);
    kmFrameLoopOnce();
    Tap("circle");
    kmFrameLoopOnce();
  }
};

TEST_F(StarPieceTest, TheMoonAgeGivesTheDaysCounts) {
  struct Age {
    int32_t age, yellow, purple, red;
  };
  const Age ages[] = {{29, 5, 0, 2}, {0, 3, 0, 1}, {14, 0, 0, 2}, {17, 1, 2, 0}};
  for (const Age& a : ages) {
    Day(a.age);
    EXPECT_EQ(kmbixGetStarPieceNum(0), a.yellow) << a.age;
    EXPECT_EQ(kmbixGetStarPieceNum(4), a.purple) << a.age;
    EXPECT_EQ(kmbixGetStarPieceNum(6), a.red) << a.age;
  }
  Day(29);
  Reenter();
  EXPECT_EQ(Sp()->colour, 0);
  ASSERT_EQ(Sp()->count, 5);
  // the five places, in order from a random start, going on from the last to the first
  int32_t first = -1;
  for (int32_t k = 0; k < 5; k++) {
    int32_t x = 0, z = 0;
    bixGetStarPiecePlace(0, k, &x, &z);
    if (x == Sp()->piece[0].x && z == Sp()->piece[0].z) first = k;
  }
  ASSERT_GE(first, 0);
  for (int32_t i = 0; i < 5; i++) {
    int32_t x = 0, z = 0;
    bixGetStarPiecePlace(0, (first + i) % 5, &x, &z);
    EXPECT_EQ(Sp()->piece[i].x, x) << i;
    EXPECT_EQ(Sp()->piece[i].z, z) << i;
    EXPECT_TRUE(Gxo3DGetSpriteDisp(Sp()->piece[i].sprite));
  }
  // a saved count beyond the five places builds five
  kmbixSetStarPieceNum(0, 9);
  Reenter();
  EXPECT_EQ(Sp()->count, 5);
  Day(14);
  Reenter();
  EXPECT_EQ(Sp()->count, 0);
}

TEST_F(StarPieceTest, CatchingFromWithinThirtyGivesTheItemAndLowersTheCount) {
  Day(29);
  Reenter();
  ASSERT_EQ(Sp()->count, 5);
  const int32_t items = kmwemCountPlayerItem(131);
  // from 100 away circle does nothing
  PressCircleAt(0, 100.0f);
  EXPECT_EQ(Sp()->state, BIX_STAR_WAITING);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
  int32_t piece = -1;
  for (int i = 0; i < 800 && Sp()->state == BIX_STAR_WAITING; i++) {
    PressCircleAt(0, 15.0f);
    piece = Sp()->picked;
  }
  ASSERT_EQ(Sp()->state, BIX_STAR_CATCHING);
  ASSERT_GE(piece, 0);
  EXPECT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
  ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }), 0);
  EXPECT_EQ(DialogText(), quj_test::Sjis("黄色の星のかけらを手に入れた"));
  CloseDialog();
  ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }), 0);
  EXPECT_EQ(DialogText(), quj_test::Sjis("これで黄色の星のかけらは<n>" + std::to_string(items + 1) + "個になった"));
  EXPECT_EQ(kmwemCountPlayerItem(131), items + 1);
  EXPECT_EQ(kmbixGetStarPieceNum(0), 4);
  CloseDialog();
  ASSERT_GT(RunUntil([] { return Sp()->state == BIX_STAR_WAITING; }), 0);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
  EXPECT_FALSE(Gxo3DGetSpriteDisp(Sp()->piece[piece].sprite));
  // the caught piece is gone for the day
  Reenter();
  EXPECT_EQ(Sp()->count, 4);
}

TEST_F(StarPieceTest, WithFullBelongingsThePieceIsNotTakenAndTheCountStays) {
  Day(29);
  // a full stack of yellow pieces
  for (int i = 0; i < 1000 && kmwemTestAddPlayerItemOne(131) >= 0; i++) kmwemAddPlayerItemOne(131);
  ASSERT_LT(kmwemTestAddPlayerItemOne(131), 0);
  const int32_t items = kmwemCountPlayerItem(131);
  Reenter();
  for (int i = 0; i < 800 && Sp()->state == BIX_STAR_WAITING; i++) PressCircleAt(0, 15.0f);
  ASSERT_EQ(Sp()->state, BIX_STAR_CATCHING);
  ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }), 0);
  CloseDialog();
  ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }), 0);
  EXPECT_EQ(DialogText(), quj_test::Sjis("しかし、これ以上持てない"));
  EXPECT_EQ(kmwemCountPlayerItem(131), items);
  EXPECT_EQ(kmbixGetStarPieceNum(0), 5);
  CloseDialog();
  ASSERT_GT(RunUntil([] { return Sp()->state == BIX_STAR_WAITING; }), 0);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
}

// On the day of moon age 29 the five yellow pieces float over map 30 before the player, beside the
// flowers and their butterflies (a golden picture).
TEST_F(StarPieceTest, FiveYellowPiecesFloatOnTheDayOfMoonAge29) {
  Day(29);
  srand(5);
  Reenter();
  ASSERT_EQ(Sp()->count, 5);
  for (int i = 0; i < 60; i++) kmFrameLoopOnce();
  ExpectGoldenScreen("starpieces-map30");
}

}  // namespace
