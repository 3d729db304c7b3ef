// Mini game commands with a seeded generator and the fake field: the compatibility score, Rudivoz's
// ladder, the spin game's judgement, the money-luck guess, the star panel choice by weekday and the
// colour therapy's rounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "common/Sjis.h"
#include "game/hobi/hobiExamMarks.h"
#include "game/script/scpFeatures.h"
#include "game/state/hobiSmallData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

class MiniGame : public ScriptFixture {
 protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    Gxo2DExit();
    Gxo2DStartUp();
    hobiExamMarksInit();
    kmvoraClearEventFlagData();
    AddScript("pakon", "Exit\n");
    Disc();
  }
  void TearDown() override {
    ScriptFixture::TearDown();
    Gxo2DExit();
  }
};

TEST_F(MiniGame, CompatibilityScoreOfTheStoredPair) {
  struct Case {
    int32_t sign1, sign2, blood1, blood2, random, score;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 78},   // (60 + 90) x 100 / 190 rounded down
      {1, 9, 2, 2, 0, 100},  // (100 + 90) x 100 / 190
      {3, 10, 3, 0, 0, 31},  // (10 + 50) x 100 / 190 = 31.6
      {0, 0, 4, 0, 95, 57},  // blood 4 draws AB (95 of 100): (60 + 50) x 100 / 190 = 57.9
      {0, 0, 4, 0, 10, 78},  // ... or A (10 of 100)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    files_.clear();
    AddScript("pekon", "AffinityProc 3\nExit\n");
    Disc();
    voraScript.iAffinitySign1 = c.sign1;
    voraScript.iAffinitySign2 = c.sign2;
    voraScript.iAffinityBlood1 = c.blood1;
    voraScript.iAffinityBlood2 = c.blood2;
    Fake().random = c.random;
    Start(2);
    EXPECT_EQ(voraScript.work_common, c.score);
    EXPECT_EQ(voraScript.work_num, c.score);
  }
}

TEST_F(MiniGame, RudivozLadder) {
  struct Case {
    int16_t total;
    int32_t model;
    int16_t after;
    int32_t reached, missing, rank;
  };
  const Case cases[] = {
      {25, 484, 40, 1, 30, 1},     // "ExpBall3": a rank reached, 30 to the next
      {195, 488, 295, 1, 195, 4},  // "ExpBall4": the top rank keeps the old total
      {0, 482, 2, 0, 28, 0},       // "ExpBall1"
      {69, 483, 74, 1, 46, 2},     // "ExpBall2" over 70
      {69, 999, 68, 0, 2, 1},      // no experience ball: -1 point
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.total);
    files_.clear();
    AddScript("pekon", "RudivozProc\nExit\n");
    Disc();
    kmvoraSetEventFlag16(3, c.total);
    voraScript.iItemModelID = c.model;
    Start(2);
    EXPECT_EQ(kmvoraGetEventFlag16(3), c.after);
    EXPECT_EQ(voraScript.work_flag, c.reached);
    EXPECT_EQ(voraScript.work_common, c.missing);
    EXPECT_EQ(voraScript.work_num, c.missing);
    EXPECT_EQ(voraScript.work_num3, c.rank);
  }
}

TEST_F(MiniGame, SpinGameJudgesTheStoppedNPCsFacing) {
  struct Case {
    float degrees;
    bool hit;
  };
  const Case cases[] = {{20, true}, {-25, true}, {31, false}, {350, false}, {30, true}, {-390, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    hobiOXMarkReset();
    voraScript.iNPCChrID = 1;
    voraScript.iNPC2ChrID = 2;
    voraScript.iNPC3ChrID = 3;
    voraScript.work_flag = 3;  // nobody turns: the press judges the rotation as it is
    voraScript.iGKPhase = 0;
    voraScript.work_common = 0;
    Fake().charaRot[1] = K5WVector{0, c.degrees * 3.14159265f / 180.0f, 0, 1};
    Fake().pressed[0] = 0x200;
    Fake().sounds.clear();
    EXPECT_EQ(scpPentagon2Proc(5), 5);  // waits for the next stop
    EXPECT_EQ(voraScript.iGKPhase, 1);
    EXPECT_EQ(voraScript.work_common, c.hit ? 0 : 1);
    ASSERT_EQ(Fake().sounds.size(), 1u);
    EXPECT_EQ(Fake().sounds[0], c.hit ? 47 : 48);
    EXPECT_FLOAT_EQ(Get(Fake().charaRot, 1).y, c.degrees * 3.14159265f / 180.0f);
  }
  // three hits: the win is counted and event flag 29 set
  hobiOXMarkReset();
  voraScript.iGKPhase = 0;
  voraScript.work_common = 0;
  voraScript.work_flag = 0;
  for (int32_t slot = 1; slot <= 3; slot++) Fake().charaRot[slot] = K5WVector{0, -0.05f, 0, 1};
  Fake().pressed[0] = 0;
  EXPECT_EQ(scpPentagon2Proc(5), 5);
  // NPC 1 turned 3 degrees, NPC 2 six, NPC 3 twelve
  EXPECT_NEAR(Get(Fake().charaRot, 1).y, -0.05f + 0.0523599f, 1e-6);
  EXPECT_NEAR(Get(Fake().charaRot, 3).y, -0.05f + 0.2094395f, 1e-6);
  voraScript.work_flag = 3;
  for (int32_t slot = 1; slot <= 3; slot++) Fake().charaRot[slot] = K5WVector{0, 0.1f, 0, 1};
  Fake().pressed[0] = 0x200;
  EXPECT_EQ(scpPentagon2Proc(5), 5);
  EXPECT_EQ(scpPentagon2Proc(5), 5);
  EXPECT_EQ(scpPentagon2Proc(5), 6);
  EXPECT_EQ(voraScript.work_common, 0);
  EXPECT_EQ(kmvoraGetEventFlag(29), 1);
}

TEST_F(MiniGame, MoneyLuckGuessChance) {
  struct Case {
    int32_t money, random, win;
  };
  // -100: 7 x -100 + 300 = -400, raised to 100 per mille; 100: 1000 per mille
  const Case cases[] = {{-100, 99, 1}, {-100, 100, 0}, {100, 999, 1}, {0, 299, 1}, {0, 300, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.random);
    kmwemSetPlayerBaseFortune(4, c.money);
    kmwemSetPlayerAddFortune(4, 0);
    kmwemMakePlayerFortune();
    ASSERT_EQ(kmwemGetPlayerFortune(4), c.money);
    kmvoraClearEventFlagData();
    Fake().random = c.random;
    scpPentagon3Proc2(0);
    EXPECT_EQ(voraScript.work_common, c.win);
    EXPECT_EQ(kmvoraGetEventFlag(29), c.win);
  }
}

TEST_F(MiniGame, StarPanelChoiceOnAMonday) {
  kmwemSetGameTime(2006, 5, 1, 12, 0, 0);  // a Monday
  kmwemUpdateGameTime();
  ASSERT_EQ(kmwemGetDayOfWeek(kmwemGetGameTime()), 1);
  struct Case {
    int32_t row, panel, current;
  };
  for (const Case& c : {Case{2, 15, 14}, Case{3, -1, 0}, Case{0, 1, 0}}) {
    SCOPED_TRACE(c.row);
    files_.clear();
    AddScript("pekon", "PanelSelectStr 1\nPanelSelectStrWait\nPanelProc\nExit\n");
    Disc();
    Fake().msgWinStat = 2;
    Fake().msgEnd = 1;
    Start(2);
    EXPECT_EQ(voraScript.iWeekday, 1);
    EXPECT_EQ(Fake().choiceText, quj_test::Sjis("牡羊座<n>さそり座<n>オリオン座<n>やめる"));
    Fake().choiceCursor = c.row;
    Fake().pressed[0] = 0x200;
    Frames(3);
    EXPECT_EQ(voraScript.work_select, c.panel);
    EXPECT_EQ(kmhobiGetStarPanelCurrent(), c.current);
  }
}

TEST_F(MiniGame, ColourTherapyRounds) {
  // every draw 3: a = G0[3] = 8, b = G1[3] = 7, c = G2[3] = 9, the picks the second of each pair
  // (2, 8, 4, 7, 10, 9), round 1 of type 0 showing (a, b)
  Fake().random = 3;
  auto shown = [](int32_t row) {
    // what the wait reads back for row 0 of the pair shown (the window stand-in answers row 0)
    voraScript.work_select = row;
    Fake().pressed[0] = 0x200;
    scpColorTherapyWait(0);
    return voraScript.work_common;
  };
  scpColorTherapy1(0);
  EXPECT_EQ(shown(0), 8);      // (a, b)
  voraScript.work_select = 1;  // b chosen: type 1, (b, c)
  scpColorTherapy2(0);
  EXPECT_EQ(shown(0), 7);
  voraScript.work_select = 1;  // c chosen: its group 2, (p4, p5)
  scpColorTherapy3(0);
  EXPECT_EQ(shown(0), 10);
  voraScript.work_select = 0;  // p4 chosen: pair 4 = (0, 10)
  scpColorTherapy4(0);
  EXPECT_EQ(shown(0), 0);
}

}  // namespace
