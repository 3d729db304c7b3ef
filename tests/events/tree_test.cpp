// Growing trees: the stage thresholds, the stage and fruit models, the hour stamp that counts a year's
// end and the months' lengths, the 25-hour expiry of an unharvested fruit on map entry, and the host's
// row of the module.
#include <gtest/gtest.h>

#include "events/EventFixture.h"
#include "game/events/bixMain.h"
#include "game/events/bixTree.h"
#include "game/state/bixSaveData.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"

namespace {

TEST(TreeTables, StagesFollowTheEnergyThresholds) {
  struct Case {
    int32_t energy, stage;
  };
  const Case cases[] = {{0, 1}, {14, 1}, {15, 2}, {29, 2}, {30, 3}, {44, 3}, {45, 4}, {59, 4}, {60, 5}, {500, 5}};
  for (const Case& c : cases) EXPECT_EQ(bixTreeStageOf(c.energy), c.stage) << c.energy;
  EXPECT_EQ(bixTreeStageEnergy(2), 15);
  EXPECT_EQ(bixTreeStageEnergy(5), 60);
}

TEST(TreeTables, StageModelsMapsAndFruit) {
  EXPECT_EQ(bixTreeStageModel(6, 0), 1511);  // one stage-0 figure for every tree
  EXPECT_EQ(bixTreeStageModel(0, 1), 1519);
  EXPECT_EQ(bixTreeStageModel(7, 1), 1526);
  EXPECT_EQ(bixTreeStageModel(0, 5), 1551);
  EXPECT_EQ(bixTreeStageModel(7, 5), 1558);
  struct Map {
    int32_t map, tree;
  };
  const Map maps[] = {{13, 0}, {11, 1}, {21, 2}, {53, 3}, {41, 4}, {42, 5}, {32, 6}, {12, 7}, {22, -1}, {48, -1}};
  for (const Map& m : maps) EXPECT_EQ(bixTreeOfMap(m.map), m.tree) << m.map;
  struct Fruit {
    int32_t outcome, tree, model;
  };
  const Fruit fruit[] = {{0, 3, 482}, {0, 4, 438}, {1, 1, 470}, {1, 2, 462}, {2, 6, 521}, {2, 7, 481},
                         {3, 1, 633}, {3, 3, 604}, {3, 5, 643}, {3, 6, 618}, {4, 4, 550}, {4, 5, 499},
                         {4, 2, 672}, {4, 7, 587}, {5, 0, -1},  {0, 8, -1},  {-1, 0, -1}};
  for (const Fruit& f : fruit) EXPECT_EQ(bixTreeFruitModel(f.outcome, f.tree), f.model) << f.outcome << " " << f.tree;
}

TEST(TreeTables, TheStampCountsHoursAcrossMonthsAndYears) {
  struct Span {
    int32_t y0, m0, d0, h0, y1, m1, d1, h1, hours;
  };
  const Span spans[] = {
      {2026, 12, 31, 10, 2027, 1, 1, 10, 24},  // a year's end
      {2026, 12, 31, 10, 2027, 1, 1, 11, 25},
      {2026, 1, 31, 0, 2026, 2, 1, 0, 24},  // day 31 and the next month's day 1 differ
      {2028, 2, 28, 0, 2028, 3, 1, 0, 48},  // a leap year's February
      {2027, 2, 28, 0, 2027, 3, 1, 0, 24},
      {2000, 1, 1, 0, 2000, 1, 1, 5, 5},
  };
  for (const Span& s : spans)
    EXPECT_EQ(bixTreeTimeStamp(s.y1, s.m1, s.d1, s.h1) - bixTreeTimeStamp(s.y0, s.m0, s.d0, s.h0), s.hours)
        << s.y0 << "-" << s.m0 << "-" << s.d0;
  EXPECT_EQ(bixTreeTimeStamp(2000, 1, 1, 0), 0);
}

TEST(TreeTables, TheHostsRowCallsTheTreeHooks) {
  EXPECT_STREQ(bixDefaultModuleTable()[BIX_MODULE_TREE].name, "tree");
  ExpectModuleHooks(BIX_MODULE_TREE, &bixStartUpTree, nullptr, &bixFieldEnterTree, &bixTreeProc, &bixExitTree);
}

// Map entry on tree 0's map with the game clock set by hand; the frame loop is not run in between,
// so the clock stays where the test puts it.
class TreeEntryTest : public FieldFixture {
 protected:
  void SetUp() override {
    FieldFixture::SetUp();
    EnterAfterTheWipe(22);
  }
  void TearDown() override {
    kmwemSetPlayerMapID(22);
    bixFieldEnterTree();
    FieldFixture::TearDown();
  }
  static void Clock(int32_t year, int32_t month, int32_t day, int32_t hour) {
    wemGameTime* t = kmwemGetGameTime();
    t->year = year;
    t->month = month;
    t->day = day;
    t->hour = hour;
  }
  static void EnterTreeMap() {
    kmwemSetPlayerMapID(13);
    bixFieldEnterTree();
  }
};

TEST_F(TreeEntryTest, AFruitKeepsFor24HoursAndIsLostAfter25AcrossAYearsEnd) {
  kmbixSetTreeKindFlag(0, 1);
  struct Case {
    int32_t year, month, day, hour;
    bool kept;
  };
  const Case cases[] = {{2027, 1, 1, 9, true},
                        {2027, 1, 1, 10, true},
                        {2027, 1, 1, 11, false},
                        {2026, 12, 31, 9, false}};  // a clock set back counts as expired
  for (const Case& c : cases) {
    kmbixSetTreeEnergy(0, 60);
    kmbixSetTreeTime(0, bixTreeTimeStamp(2026, 12, 31, 10));
    Clock(c.year, c.month, c.day, c.hour);
    EnterTreeMap();
    const bixTree* tree = bixGetTree();
    EXPECT_EQ(tree->state, BIX_TREE_IDLE);
    EXPECT_EQ(tree->tree, 0);
    if (c.kept) {
      EXPECT_EQ(tree->stage, 5) << c.day << " " << c.hour;
      EXPECT_EQ(kmbixGetTreeEnergy(0), 60);
      // the fruit is drawn again and stamped with the entry's hour
      EXPECT_EQ(kmbixGetTreeTime(0), bixTreeTimeStamp(c.year, c.month, c.day, c.hour));
      EXPECT_GE(tree->outcome, 0);
      EXPECT_LT(tree->outcome, kBixTreeOutcomes);
    } else {
      EXPECT_EQ(tree->stage, 1) << c.day << " " << c.hour;
      EXPECT_EQ(kmbixGetTreeEnergy(0), 0);
      EXPECT_EQ(kmbixGetTreeTime(0), 0);
    }
  }
}

TEST_F(TreeEntryTest, EnergyGivesTheStageAndALockedTreeIsStageZero) {
  struct Case {
    int32_t flag, energy, stage;
  };
  const Case cases[] = {{1, 14, 1}, {1, 15, 2}, {1, 59, 4}, {0, 40, 0}};
  Clock(2026, 6, 1, 12);
  for (const Case& c : cases) {
    kmbixSetTreeKindFlag(0, c.flag);
    kmbixSetTreeEnergy(0, c.energy);
    EnterTreeMap();
    EXPECT_EQ(bixGetTree()->stage, c.stage) << c.energy;
  }
}

TEST_F(TreeEntryTest, NoTreeOnOtherMaps) {
  kmwemSetPlayerMapID(22);
  bixFieldEnterTree();
  EXPECT_EQ(bixGetTree()->state, BIX_TREE_NONE);
  bixTreeProc();  // does nothing
  EXPECT_EQ(bixGetTree()->state, BIX_TREE_NONE);
}

}  // namespace
