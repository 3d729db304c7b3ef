// The treasure search's rank plaque: the title cells of the ranks (kyu and dan ranks, the two-character
// titles, the last rank's special column), the open and close cycle with its states, a close asked for
// while the plaque still zooms open, and indices outside the ranks refused.
#include <gtest/gtest.h>

#include "HobiTestUtil.h"
#include "game/menu/hobiTreasureWin.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

class RankPlaque : public hobi_test::WindowTaskTest {
 protected:
  void SetUp() override {
    WindowTaskTest::SetUp();
    hobiTreasureWinInit();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; i++) {
      hobiTreasureWinUpdate();
      Gxo2DFrame();
    }
  }
  template <typename F>
  static int FramesUntil(F done) {
    return hobi_test::StepUntil(Frames, done);
  }
  static const hobiSagashiWin& Win() { return *hobiGetSagashiWin(); }
};

TEST_F(RankPlaque, TitleCellsOfTheRanks) {
  struct Cell {
    float u0, v0, u1, v1;
  };
  struct Case {
    int32_t rank, count;
    Cell cell[3];
  } cases[] = {
      {1, 3, {{0, 0, 32, 192}, {128, 224, 160, 256}, {0, 192, 32, 224}}},
      {9, 3, {{0, 0, 32, 192}, {32, 192, 64, 224}, {0, 192, 32, 224}}},
      {10, 3, {{0, 0, 32, 192}, {192, 192, 224, 224}, {0, 224, 32, 256}}},
      {14, 2, {{0, 0, 32, 192}, {112, 0, 144, 64}, {}}},
      {24, 2, {{0, 0, 32, 192}, {112, 128, 144, 192}, {}}},
      {25, 1, {{176, 0, 208, 192}, {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rank);
    kmhobiOpenSagashiWin(c.rank);
    ASSERT_EQ(Win().titleCount, c.count);
    for (int32_t i = 0; i < c.count; i++) {
      const int32_t s = Win().sprite[kHobiSagashiPlaqueSprites + i];
      ASSERT_GE(s, 0);
      EXPECT_EQ(Gxo2DGetSpriteU0(s), c.cell[i].u0) << i;
      EXPECT_EQ(Gxo2DGetSpriteV0(s), c.cell[i].v0) << i;
      EXPECT_EQ(Gxo2DGetSpriteU1(s), c.cell[i].u1) << i;
      EXPECT_EQ(Gxo2DGetSpriteV1(s), c.cell[i].v1) << i;
      EXPECT_EQ(Gxo2DGetSpriteW(s), c.cell[i].u1 - c.cell[i].u0) << i;
      EXPECT_EQ(Gxo2DGetSpriteH(s), c.cell[i].v1 - c.cell[i].v0) << i;
      EXPECT_EQ(Gxo2DGetSpriteX(s), 336.0f) << i;
    }
    for (int32_t i = c.count; i < kHobiSagashiTitleSprites; i++)
      EXPECT_EQ(Win().sprite[kHobiSagashiPlaqueSprites + i], -1) << i;
    kmhobiCloseSagashiWin();
    ASSERT_GT(FramesUntil([] { return kmhobiGetSagashiWinStat() == 0; }), 0);
  }
}

TEST_F(RankPlaque, OpensClosesAndHonoursAnEarlyClose) {
  const int32_t before = Gxo2DCountSprites();
  kmhobiOpenSagashiWin(10);
  EXPECT_EQ(Win().state, HOBI_SAGASHI_OPENING);
  EXPECT_EQ(kmhobiGetSagashiWinStat(), 2);
  EXPECT_EQ(Gxo2DCountSprites(), before + 6);
  // the plaque: left end from the second picture, middle and right end from the first
  EXPECT_EQ(Gxo2DGetSpriteX(Win().sprite[0]), 64.0f);
  EXPECT_EQ(Gxo2DGetSpriteU0(Win().sprite[0]), 32.0f);
  EXPECT_EQ(Gxo2DGetSpriteW(Win().sprite[1]), 192.0f);
  EXPECT_EQ(Gxo2DGetSpriteX(Win().sprite[2]), 368.0f);
  EXPECT_EQ(Gxo2DGetSpriteU0(Win().sprite[2]), 192.0f);
  kmhobiOpenSagashiWin(3);  // ignored while not closed
  EXPECT_EQ(Win().rank, 10);

  // a close asked for while zooming open is carried out once the plaque is open
  Frames(1);
  EXPECT_EQ(kmhobiCloseSagashiWin(), 1);
  const int opened = FramesUntil([] { return Win().state == HOBI_SAGASHI_OPEN; });
  ASSERT_GT(opened, 0);
  EXPECT_EQ(kmhobiGetSagashiWinStat(), 1);
  ASSERT_GT(FramesUntil([] { return kmhobiGetSagashiWinStat() == 0; }), 0);
  EXPECT_EQ(Win().closeRequest, 0);
  EXPECT_EQ(Win().sprite[0], -1);
  EXPECT_EQ(Win().texA, -1);
  EXPECT_EQ(Win().texB, -1);
  EXPECT_EQ(Gxo2DCountSprites(), before);

  // a close while closed does nothing; indices outside the ranks open nothing
  kmhobiCloseSagashiWin();
  EXPECT_EQ(Win().closeRequest, 0);
  for (int32_t bad : {0, 26, -3}) {
    kmhobiOpenSagashiWin(bad);
    EXPECT_EQ(kmhobiGetSagashiWinStat(), 0) << bad;
  }
}

}  // namespace
