// Float areas: where floats go, how much of a line beside them is free, and where content clears them.
#include <gtest/gtest.h>

#include "browser/layout/LoBox.h"
#include "browser/layout/LoFloat.h"
#include "tests/browser/host/BrowserPoolFixture.h"

namespace {

// Checks float placement by hand-worked numbers on one area, made 400 wide before each test and
// freed after it. Place puts a float into the shared area and gives back where it landed; Space
// reads what a line at a given y has left. Floats pile up in the area, so the order of Place calls
// within a test matters until lo_resetFloatArea empties it.
class FloatAreaTest : public quj_test::BrowserPoolTest {
 protected:
  void SetUp() override {
    quj_test::BrowserPoolTest::SetUp();
    area_ = lo_newFloatArea(nullptr, 400);
    ASSERT_NE(area_, nullptr);
  }
  void TearDown() override { lo_freeFloatArea(area_); }

  struct Pos {
    int x, y;
  };
  // Both coordinates start at -1, a value no test expects, so a position left unwritten shows up
  // in the checks that follow.
  Pos Place(int y, int w, int h, int side) {
    Pos p{-1, -1};
    EXPECT_EQ(lo_placeFloat(area_, nullptr, y, w, h, side, &p.x, &p.y), 0);
    return p;
  }
  struct Band {
    int room, offset, width;
  };
  Band Space(int y) {
    Band b{};
    b.room = lo_getLineSpace(area_, nullptr, y, &b.offset, &b.width);
    return b;
  }

  lo_FloatArea* area_ = nullptr;
};

TEST_F(FloatAreaTest, LeftFloatsSitSideBySideAndShortenTheLine) {
  const Pos a = Place(0, 100, 50, LO_FLOAT_LEFT);
  const Pos b = Place(0, 100, 30, LO_FLOAT_LEFT);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.y, 0);
  EXPECT_EQ(b.x, 100);
  EXPECT_EQ(b.y, 0);
  const Band beside = Space(10);
  EXPECT_EQ(beside.room, 1);
  EXPECT_EQ(beside.offset, 200);
  EXPECT_EQ(beside.width, 200);
  const Band belowSecond = Space(40);  // only the first float is left there
  EXPECT_EQ(belowSecond.offset, 100);
  EXPECT_EQ(belowSecond.width, 300);
  // A float's bottom edge is exclusive: the 50-high float covers y 0 to 49, so y 50 has the full
  // width again.
  const Band below = Space(50);
  EXPECT_EQ(below.offset, 0);
  EXPECT_EQ(below.width, 400);
  EXPECT_EQ(lo_getFloatBottom(area_), 50);
}

TEST_F(FloatAreaTest, ARightFloatGoesToTheRightEdgeAndTheLineGetsTheMiddle) {
  Place(0, 100, 40, LO_FLOAT_LEFT);
  const Pos r = Place(0, 120, 40, LO_FLOAT_RIGHT);
  EXPECT_EQ(r.x, 280);
  EXPECT_EQ(r.y, 0);
  // The right float starts at 400 - 120 = 280 and the left one ends at 100, which leaves 280 - 100
  // = 180.
  const Band b = Space(0);
  EXPECT_EQ(b.offset, 100);
  EXPECT_EQ(b.width, 180);
}

// Floats of different heights on both sides: a line that starts where the shorter one ends gets the
// room beside the taller one only, up to the taller one's bottom.
TEST_F(FloatAreaTest, ALineAtTheBottomOfTheShorterFloatKeepsBesideTheTallerOne) {
  struct Case {
    int leftHeight, rightHeight, y, offset, width;
  };
  const Case cases[] = {
      {50, 80, 49, 100, 180}, {50, 80, 50, 0, 280},   {50, 80, 79, 0, 280},   {50, 80, 80, 0, 400},
      {80, 50, 49, 100, 180}, {80, 50, 50, 100, 300}, {80, 50, 79, 100, 300}, {80, 50, 80, 0, 400},
  };
  // Both placing orders must give the same bands; the reset keeps floats of the previous case out
  // of this one.
  for (bool rightFirst : {false, true}) {
    for (const Case& c : cases) {
      lo_resetFloatArea(area_, 400);
      if (rightFirst) Place(0, 120, c.rightHeight, LO_FLOAT_RIGHT);
      Place(0, 100, c.leftHeight, LO_FLOAT_LEFT);
      if (!rightFirst) Place(0, 120, c.rightHeight, LO_FLOAT_RIGHT);
      const Band b = Space(c.y);
      EXPECT_EQ(b.room, 1) << c.leftHeight << " " << c.rightHeight << " " << c.y << " " << rightFirst;
      EXPECT_EQ(b.offset, c.offset) << c.leftHeight << " " << c.rightHeight << " " << c.y << " " << rightFirst;
      EXPECT_EQ(b.width, c.width) << c.leftHeight << " " << c.rightHeight << " " << c.y << " " << rightFirst;
      // The first y with room for a line wider than the middle is the shorter float's bottom.
      EXPECT_EQ(lo_findFloatClear(area_, nullptr, 0, LO_CLEAR_ROOM, 250), 50);
    }
  }
}

TEST_F(FloatAreaTest, AFloatWiderThanTheContentGoesBelowTheOthersAtTheLeftEdge) {
  Place(0, 100, 40, LO_FLOAT_RIGHT);
  // At 500 it exceeds the 400 of content, so the right side asked for gives way to x 0, and y
  // moves from 10 to the first float's bottom at 40.
  const Pos wide = Place(10, 500, 20, LO_FLOAT_RIGHT);
  EXPECT_EQ(wide.x, 0);
  EXPECT_EQ(wide.y, 40);
  const Pos lower = Place(90, 450, 20, LO_FLOAT_LEFT);  // its own y is lower than every float
  EXPECT_EQ(lower.x, 0);
  EXPECT_EQ(lower.y, 90);
}

TEST_F(FloatAreaTest, AFloatBelowTheBottomLeavesTheSpaceAboveItFree) {
  Place(0, 100, 20, LO_FLOAT_LEFT);
  const Pos low = Place(60, 100, 20, LO_FLOAT_LEFT);
  EXPECT_EQ(low.y, 60);
  // y 40 lies between the first float's bottom at 20 and the second's top at 60.
  const Band gap = Space(40);
  EXPECT_EQ(gap.offset, 0);
  EXPECT_EQ(gap.width, 400);
  EXPECT_EQ(Space(70).offset, 100);
}

TEST_F(FloatAreaTest, ClearingFindsTheFirstYWithoutTheFloatsAsked) {
  Place(0, 100, 50, LO_FLOAT_LEFT);
  EXPECT_EQ(lo_findFloatClear(area_, nullptr, 10, LO_CLEAR_LEFT, 0), 50);
  EXPECT_EQ(lo_findFloatClear(area_, nullptr, 10, LO_CLEAR_RIGHT, 0), 10);
  EXPECT_EQ(lo_findFloatClear(area_, nullptr, 10, LO_CLEAR_BOTH, 0), 50);
  // An exact fit counts: 400 - 100 leaves 300 beside the float, while 350 has to wait for its
  // bottom at 50.
  EXPECT_EQ(lo_findFloatClear(area_, nullptr, 10, LO_CLEAR_ROOM, 300), 10);
  EXPECT_EQ(lo_findFloatClear(area_, nullptr, 10, LO_CLEAR_ROOM, 350), 50);
  EXPECT_EQ(lo_findFloatClear(area_, nullptr, 80, LO_CLEAR_LEFT, 0), 80);
  Place(0, 100, 70, LO_FLOAT_RIGHT);
  EXPECT_EQ(lo_findFloatClear(area_, nullptr, 10, LO_CLEAR_BOTH, 0), 70);
  // At y 10 only 200 is free between the floats; from 50 the right one alone leaves 300, enough
  // for 250.
  EXPECT_EQ(lo_findFloatClear(area_, nullptr, 10, LO_CLEAR_ROOM, 250), 50);
}

TEST_F(FloatAreaTest, ResetEmptiesTheArea) {
  Place(0, 100, 50, LO_FLOAT_LEFT);
  // The reset also sets a new content width, which the free line then reports.
  lo_resetFloatArea(area_, 300);
  EXPECT_EQ(lo_getFloatBottom(area_), 0);
  const Band b = Space(10);
  EXPECT_EQ(b.offset, 0);
  EXPECT_EQ(b.width, 300);
}

}  // namespace
