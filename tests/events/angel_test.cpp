// The guardian angel on the sample disc's map 22 with the platform's clock set by the tests: called out
// and sent back with square, its HP steps once a real-time minute, regeneration, the level table and
// the feeding messages, the refusal, digging up the day's hidden item, the protection draw, the new
// angel drawn by weight and the tuning divisors that the ini file cannot set to zero.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/Sjis.h"
#include "events/EventFixture.h"
#include "game/events/bixGuardAngel.h"
#include "game/field/qujChara.h"
#include "game/field/qujFieldItem.h"
#include "game/field/qujIni.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiItemWin.h"
#include "game/menu/hobiMainMenu.h"
#include "game/menu/hobiMenuChart.h"
#include "game/menu/hobiStatusWin.h"
#include "game/state/bixSaveData.h"
#include "game/state/wemItem.h"
#include "gxo/gxo3d/Gxo3DSprite.h"
#include "platform/PlatformKernel.h"

namespace {

class AngelTest : public EventFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    EnterAfterTheWipe(22);
    SetLevel(10);
  }
  static void SetLevel(int32_t level) {
    kmbixSetGuardAngelLevel(level);
    kmbixSetGuardAngelExp(bixGuardAngelLevelEnergy(level));
    kmbixSetGuardAngelMaxHP(bixGuardAngelLevelMaxHP(level));
    kmbixSetGuardAngelHP(bixGuardAngelLevelMaxHP(level));
  }
  static int32_t State() { return bixGetGuardAngel()->state; }
  // The platform clock moves on by whole seconds; the next frame reads it.
  static void PassSeconds(int seconds) {
    sceKernelDelayThread(static_cast<SceUInt>(seconds) * 1000000u);
    kmFrameLoopOnce();
  }
  void CallOut() {
    Tap("square");
    ASSERT_GT(RunUntil([] { return State() == BIX_ANGEL_OUT; }), 0);
  }
};

TEST_F(AngelTest, SquareCallsTheAngelOutAndSendsItBack) {
  ASSERT_EQ(State(), BIX_ANGEL_REST);
  const qujCharaID slot = kmbixGetGuardAngelSlot();
  ASSERT_GE(slot, 0);
  EXPECT_EQ(qujCharaGetModelId(slot), bixGuardAngelKindModel(kmbixGetGuardAngelKind()));
  EXPECT_FALSE(qujCharaIsVisible(slot));
  Tap("square");
  kmFrameLoopOnce();
  EXPECT_EQ(State(), BIX_ANGEL_APPEAR);
  // it grows by 0.05 a frame to full size
  const int frames = RunUntil([] { return State() == BIX_ANGEL_OUT; });
  EXPECT_GE(frames, 18);
  EXPECT_LE(frames, 21);
  EXPECT_TRUE(kmbixIsGuardAngelOut());
  kmFrameLoopOnce();
  EXPECT_TRUE(qujCharaIsVisible(slot));
  // it hovers 50 units above the ground in front of the player
  for (int i = 0; i < 60; i++) kmFrameLoopOnce();
  K5WVector angel{}, player{};
  qujCharaGetPos(slot, &angel);
  qujPlayerGetPos(&player);
  EXPECT_NEAR(angel.y - player.y, -50.0f, 6.0f);
  // full HP shows five stars
  int32_t shown = 0;
  for (int32_t s : bixGetGuardAngel()->stars) shown += s >= 0 && Gxo3DGetSpriteDisp(s);
  EXPECT_EQ(shown, 5);
  Tap("square");
  kmFrameLoopOnce();
  EXPECT_EQ(State(), BIX_ANGEL_LEAVE);
  EXPECT_FALSE(kmbixIsGuardAngelOut());
  ASSERT_GT(RunUntil([] { return State() == BIX_ANGEL_REST; }), 0);
  kmFrameLoopOnce();
  EXPECT_FALSE(qujCharaIsVisible(slot));
  EXPECT_EQ(kmbixReturnGuardAngel(), 0);  // nothing to send back
}

TEST_F(AngelTest, HpStepsOnceEverySixtyOneSecondsOfRealTime) {
  SetLevel(40);  // max HP 322: 16 regained a minute at 5 percent
  kmbixSetGuardAngelHP(100);
  // resting: regains, but not before 61 seconds have passed since the last step
  kmFrameLoopOnce();
  const int32_t start = kmbixGetGuardAngelHP();
  PassSeconds(61);
  const int32_t afterRest = kmbixGetGuardAngelHP();
  EXPECT_TRUE(afterRest == start + 16 || afterRest == start) << afterRest;
  if (afterRest == start) {  // the step came at the fixture's entry: one more minute
    PassSeconds(61);
    ASSERT_EQ(kmbixGetGuardAngelHP(), start + 16);
  }
  const int32_t rested = kmbixGetGuardAngelHP();
  PassSeconds(60);
  EXPECT_EQ(kmbixGetGuardAngelHP(), rested);
  PassSeconds(1);
  EXPECT_EQ(kmbixGetGuardAngelHP(), rested + 16);
  EXPECT_EQ(kmbixGetGuardAngelStayTime(), rested + 16);
  // out: the call restarts the minute, and each step takes angeldechp
  CallOut();
  const int32_t out = kmbixGetGuardAngelHP();
  PassSeconds(60);
  EXPECT_EQ(kmbixGetGuardAngelHP(), out);
  PassSeconds(1);
  EXPECT_EQ(kmbixGetGuardAngelHP(), out - 1);
  Ini("angeldechp=4\nangelregenhpratio=5\nangelwinratio=30\n");
  PassSeconds(61);
  EXPECT_EQ(kmbixGetGuardAngelHP(), out - 5);
  EXPECT_EQ(kmbixGetGuardAngelStayTime(), (out - 5) / 4);
}

TEST_F(AngelTest, RegenerationIsAtLeastOneAndStopsAtTheMaximum) {
  struct Case {
    int32_t level, hp, expected;
  };
  // level 1: max 8, 5 percent is 0, so 1; level 50: max 500, 25 a step, capped at 500
  const Case cases[] = {{1, 2, 3}, {50, 400, 425}, {50, 490, 500}};
  for (const Case& c : cases) {
    SetLevel(c.level);
    kmbixSetGuardAngelHP(c.hp);
    PassSeconds(61);
    EXPECT_EQ(kmbixGetGuardAngelHP(), c.expected) << c.level << " " << c.hp;
  }
}

TEST_F(AngelTest, AnAngelWithoutHpIsRefusedAndOneOutAtZeroGoesBack) {
  // max HP 8: 1 x 100 / 8 = 12 may come out, 0 may not
  SetLevel(1);
  kmbixSetGuardAngelHP(0);
  Tap("square");
  kmFrameLoopOnce();
  EXPECT_EQ(State(), BIX_ANGEL_REFUSED);
  EXPECT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
  EXPECT_EQ(DialogText(), quj_test::Sjis("守護天使はHPが足りなくて<n>出てこれない"));
  CloseDialog();
  kmFrameLoopOnce();
  EXPECT_EQ(State(), BIX_ANGEL_REST);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
  kmbixSetGuardAngelHP(1);
  CallOut();
  kmbixSetGuardAngelHP(0);
  kmFrameLoopOnce();
  EXPECT_EQ(State(), BIX_ANGEL_LEAVE);
}

TEST_F(AngelTest, LevelTableAndFeedingMessages) {
  struct Level {
    int32_t level, energy, maxHp;
  };
  for (const Level& l : {Level{1, 0, 8}, Level{2, 20, 10}, Level{30, 580, 184}, Level{31, 610, 196},
                         Level{40, 880, 322}, Level{41, 930, 338}, Level{50, 1380, 500}}) {
    EXPECT_EQ(bixGuardAngelLevelEnergy(l.level), l.energy) << l.level;
    EXPECT_EQ(bixGuardAngelLevelMaxHP(l.level), l.maxHp) << l.level;
  }
  struct Feed {
    int32_t level, energy, amount;
    int32_t result, newLevel, newEnergy;
    const char* text;
  };
  const Feed feeds[] = {
      {1, 0, 1380, 1380, 50, 1380,
       "守護天使に1380のエネルギーを与えた<n>守護天使が50段階に成長した<n>守護天使はこれ以上、<n>"
       "レベルがあがらないようだ"},
      {49, 1370, 5, 5, 49, 1375, "守護天使に5のエネルギーを与えた<n>次の段階に成長するには<n>5のエネルギーが必要だ"},
      {1, 0, 45, 45, 3, 45,
       "守護天使に45のエネルギーを与えた<n>守護天使が3段階に成長した<n>次の段階に成長するには、<n>"
       "15のエネルギーが必要だ"},
      {40, 1000, 5000, 5000, 50, 1380,
       "守護天使に5000のエネルギーを与えた<n>守護天使が50段階に成長した<n>守護天使はこれ以上、<n>"
       "レベルがあがらないようだ"},
      {50, 999990, 100, 0, 50, 999999, "守護天使はこれ以上、<n>レベルがあがらないようだ"},
  };
  for (const Feed& f : feeds) {
    kmbixSetGuardAngelLevel(f.level);
    kmbixSetGuardAngelExp(f.energy);
    EXPECT_EQ(kmbixGuardAngelAddEnergy(f.amount), f.result) << f.level << " " << f.amount;
    EXPECT_EQ(kmbixGetGuardAngelLevel(), f.newLevel);
    EXPECT_EQ(kmbixGetGuardAngelExp(), f.newEnergy);
    if (f.newLevel != f.level) {
      EXPECT_EQ(kmbixGetGuardAngelMaxHP(), bixGuardAngelLevelMaxHP(f.newLevel));
      EXPECT_EQ(kmbixGetGuardAngelHP(), bixGuardAngelLevelMaxHP(f.newLevel));
    }
    EXPECT_EQ(DialogText(), quj_test::Sjis(f.text)) << f.level << " " << f.amount;
    CloseDialog();
  }
}

TEST_F(AngelTest, FeedingAnOrbShowsTheMessageAndTheAngelComesBackOut) {
  CallOut();
  SetLevel(1);
  kmbixFeedGuardAngel(44);  // the orb worth 15
  EXPECT_EQ(State(), BIX_ANGEL_MESSAGE);
  EXPECT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
  EXPECT_EQ(kmbixGetGuardAngelExp(), 15);
  EXPECT_EQ(DialogText(),
            quj_test::Sjis("守護天使に15のエネルギーを与えた<n>次の段階に成長するには<n>5のエネルギーが必要だ"));
  CloseDialog();
  kmFrameLoopOnce();
  EXPECT_EQ(State(), BIX_ANGEL_OUT);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
}

// The main menu's guardian angel entry calls the angel out; its page feeds it a soul orb from the
// belongings, shows its status and sends it back, after which the top list comes again.
TEST_F(AngelTest, TheMenuPageFeedsTheAngelShowsItsStatusAndSendsItBack) {
  SetLevel(1);
  kmwemClearPlayerItems();
  ASSERT_GE(kmwemAddPlayerItemOne(44), 0);  // the orb worth 15
  Tap("triangle");
  ASSERT_GT(RunUntil([] { return hobiMainMenuGetTopWin() >= 0; }), 0);
  hobiSetMenuWinCursor(hobiMainMenuGetTopWin(), 4);  // 守護天使
  Tap("circle");
  ASSERT_GT(RunUntil([] { return hobiMenuChartGetView().angelList >= 0 && State() == BIX_ANGEL_OUT; }), 0);
  auto choose = [](int32_t entry) {
    hobiSetMenuWinCursor(hobiMenuChartGetView().angelList, entry);
    Tap("circle");
  };
  choose(0);  // ソウル
  ASSERT_GT(RunUntil([] { return kmhobiGetItemWinStat() == HOBI_ITEMLIST_OPEN; }), 0);
  RunFrames(2);
  Tap("circle");
  ASSERT_GT(RunUntil([] { return hobiGetDialogStat() == HOBI_DIALOG_OPEN; }), 0);
  EXPECT_EQ(kmbixGetGuardAngelExp(), 15);
  EXPECT_EQ(kmwemCountPlayerItem(44), 0);
  CloseDialog();
  ASSERT_GT(RunUntil([] { return hobiMenuChartGetView().angelList >= 0; }), 0);
  RunFrames(2);
  choose(1);  // ステータス
  ASSERT_GT(RunUntil([] { return kmhobiGetSoulStatusStat() == HOBI_STATUS_OPEN; }), 0);
  Tap("cross");
  ASSERT_GT(RunUntil([] { return hobiMenuChartGetView().angelList >= 0; }), 0);
  EXPECT_NE(kmhobiGetSoulStatusStat(), HOBI_STATUS_OPEN);
  RunFrames(2);
  choose(2);  // もどす
  ASSERT_GT(RunUntil([] { return State() == BIX_ANGEL_REST; }), 0);
  ASSERT_GT(RunUntil([] { return hobiMainMenuGetTopWin() >= 0; }), 0);  // the top list again
  EXPECT_EQ(hobiGetMenuWinCursor(hobiMainMenuGetTopWin()), 4);
  Tap("cross");
  ASSERT_GT(RunUntil([] { return (kmStatusFlags & KM_STATUS_MENU) == 0; }), 0);
}

// The day's hidden item lies on map 22 when it is entered.
class AngelDigTest : public AngelTest {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    for (int32_t i = 0; i < 5; i++) kmbixSetHiddenItemMap(i, -1);
    kmbixSetHiddenItemMap(2, 22);
    kmbixSetHiddenItemKind(2, 0);  // the acorn
    EnterAfterTheWipe(22);
    SetLevel(10);
  }
};

TEST_F(AngelDigTest, TheAngelDigsUpTheDaysHiddenItem) {
  const int32_t item = bixGetGuardAngel()->hiddenItemObject;
  ASSERT_GE(item, 0);
  EXPECT_EQ(qujItemObjectGetModelId(item), 438);
  EXPECT_TRUE(qujItemObjectGetHiddenFlag(item));
  EXPECT_FALSE(kmtezItemObjectGetVisibleFlag(item));
  // nothing else lies about to be picked up instead
  for (int32_t i = 0; i < QUJ_ITEM_OBJECT_MAX; i++)
    if (i != item && qujItemObjectIsUsed(i)) qujItemObjectDelete(i);
  // it lies beside the player, who stands where the map was entered
  K5WVector at{};
  qujPlayerGetPos(&at);
  at.x += 12.0f;
  qujItemObjectSetPos(item, &at);
  CallOut();
  kmFrameLoopOnce();
  EXPECT_EQ(bixGetGuardAngel()->targetItem, item);
  Tap("circle");
  ASSERT_GT(RunUntil([] { return State() == BIX_ANGEL_DUG; }, 3), 0);
  EXPECT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
  EXPECT_FALSE(qujItemObjectGetHiddenFlag(item));
  EXPECT_TRUE(kmtezItemObjectGetVisibleFlag(item));
  EXPECT_EQ(kmbixGetHiddenItemMap(2), -1);
  EXPECT_GE(qujFindFieldItem(item), 0);
  const int32_t before = kmbixGetGuardAngelExp();
  ASSERT_GT(RunUntil([] { return State() == BIX_ANGEL_MESSAGE; }), 55);
  EXPECT_EQ(kmbixGetGuardAngelExp(), before + 10);
  CloseDialog();
  kmFrameLoopOnce();
  EXPECT_EQ(State(), BIX_ANGEL_OUT);
}

TEST_F(AngelTest, TheProtectionDrawIsBelowTheLevel) {
  // the scares below take nothing from the player
  Ini("angeldechp=1\nangeldechpwin=8\nangelregenhpratio=5\nangelwinratio=30\nobakedmg=0\n");
  CallOut();
  const qujCharaID player = qujPlayerGetCharaSlot();
  for (int32_t level : {1, 15, 29}) {
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
      SetLevel(level);
      srand(seed);
      const bool expected = rand() % 30 < level;
      srand(seed);
      EXPECT_EQ(kmbixGuardAngelTryProtect(player), expected ? 1 : 0) << level << " " << seed;
      EXPECT_EQ(State(), expected ? BIX_ANGEL_OUT : BIX_ANGEL_STAND_BY);
      EXPECT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
      kmStatusFlags &= ~KM_STATUS_EVENT;
      kmbixGuardAngelObakeScare();  // back to the angel's own step: a scare and its message
      EXPECT_EQ(State(), BIX_ANGEL_SCARED);
      CloseDialog();
      kmFrameLoopOnce();
      ASSERT_EQ(State(), BIX_ANGEL_OUT);
    }
  }
  // an angel that is not out never protects
  Tap("square");
  ASSERT_GT(RunUntil([] { return State() == BIX_ANGEL_REST; }), 0);
  EXPECT_EQ(kmbixGuardAngelTryProtect(player), 0);
  EXPECT_EQ(State(), BIX_ANGEL_REST);
}

TEST_F(AngelTest, ANewAngelIsDrawnByWeight) {
  int32_t sum = 0;
  for (int32_t k = 0; k < kBixAngelKindCount; k++) sum += bixGuardAngelKindWeight(k);
  EXPECT_EQ(sum, 840);
  EXPECT_EQ(bixGuardAngelKindWeight(31), 10);
  EXPECT_EQ(bixGuardAngelKindWeight(37), 20);
  EXPECT_EQ(bixGuardAngelKindWeight(47), 0);
  for (unsigned seed : {11u, 12u, 13u}) {
    for (int32_t k = 0; k < kBixAngelKindCount; k++) kmbixSetGuardAngelKindFlag(k, 0);
    const int32_t generation = kmbixGetGuardAngelGeneration();
    SetLevel(12);
    kmbixSetGuardAngelHP(3);
    // the draw the module makes: subtract the weights in table order from rand() % 840
    srand(seed);
    int32_t r = rand() % 840, expected = -1;
    for (int32_t k = 0; k < kBixAngelKindCount && expected < 0; k++)
      if ((r -= bixGuardAngelKindWeight(k)) < 0) expected = k;
    kmbixGuardAngelDepart();
    ASSERT_GT(RunUntil([] { return State() == BIX_ANGEL_NEW; }, 10), 0);  // the old figure goes
    EXPECT_EQ(kmbixGetGuardAngelSlot(), -1);
    srand(seed);
    bixGuardAngelProc();
    EXPECT_EQ(State(), BIX_ANGEL_REST);
    EXPECT_EQ(kmbixGetGuardAngelKind(), expected) << seed;
    EXPECT_TRUE(kmbixGetGuardAngelKindFlag(expected));
    EXPECT_EQ(kmbixGetGuardAngelGeneration(), generation + 1);
    EXPECT_EQ(kmbixGetGuardAngelLevel(), 12);
    EXPECT_EQ(kmbixGetGuardAngelHP(), kmbixGetGuardAngelMaxHP());
    EXPECT_EQ(qujCharaGetModelId(kmbixGetGuardAngelSlot()), bixGuardAngelKindModel(expected));
  }
}

TEST_F(AngelTest, DivisorsFromTheIniFileAreNeverZero) {
  Ini("angeldechp=0\nangelwinratio=-3\n");
  EXPECT_EQ(bixGuardAngelDecHP(), 1);
  EXPECT_EQ(bixGuardAngelWinRatio(), 30);
  CallOut();
  PassSeconds(61);
  EXPECT_EQ(kmbixGetGuardAngelStayTime(), kmbixGetGuardAngelHP());
  kmbixGuardAngelTryProtect(qujPlayerGetCharaSlot());  // a modulus of 30, no division by zero
  Ini("angeldechp=3\nangelwinratio=7\n");
  EXPECT_EQ(bixGuardAngelDecHP(), 3);
  EXPECT_EQ(bixGuardAngelWinRatio(), 7);
}

TEST_F(AngelTest, FortuneNames) {
  const std::pair<int32_t, const char*> names[] = {{0, "総合運"}, {1, "恋愛運"}, {2, "健康運"}, {3, "仕事運"},
                                                   {4, "金銭運"}, {5, "対人運"}, {6, "えらー"}, {-1, "えらー"}};
  for (const auto& [kind, name] : names) EXPECT_EQ(std::string(kmbixGetFortuneName(kind)), quj_test::Sjis(name));
}

TEST_F(AngelTest, NoAngelOnTheStartMaps) {
  for (int32_t map : {3, 5}) {
    kmwemSetPlayerMapID(map);
    bixInitGuardAngel();
    EXPECT_EQ(State(), BIX_ANGEL_NONE);
    EXPECT_EQ(kmbixCallGuardAngel(), 0);
  }
  kmwemSetPlayerMapID(22);
  EXPECT_EQ(kmbixCallGuardAngel(), 0);
}

}  // namespace
