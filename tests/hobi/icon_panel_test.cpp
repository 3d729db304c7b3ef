// The icon panel: its layout for both kinds, the cursor that wraps with the pad and is clamped when
// set, the page tabs, and a close that ends only once its sprites are out of the last two frames.
#include <gtest/gtest.h>

#include "game/field/qujPad.h"
#include "game/hobi/hobi2D.h"
#include "game/hobi/hobiIconPanel.h"
#include "gxo/gxo2d/Gxo2D.h"

namespace {

constexpr const char* kSheet = "disc0:/PSP_GAME/USRDIR/data/window/2d/icon000.gim";

class IconPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    Gxo2DExit();
    qujPadState = {};
    hobiIconPanelInit();
  }
  void TearDown() override {
    Gxo2DExit();
    qujPadState = {};
  }
  // One frame: the 2D layer's count of drawn frames and the panel's update, with these buttons.
  static void Frame(uint32_t pressed = 0) {
    Gxo2DFrame();
    qujPadState.pressed[0] = pressed;
    hobiIconPanelUpdate();
    qujPadState.pressed[0] = 0;
  }
  static const hobiIconPanelState& P() { return *hobiGetIconPanelState(); }
  static bool Shown(int32_t sprite) { return sprite >= 0 && Gxo2DGetSpriteDisp(sprite) == 1; }
};

TEST_F(IconPanel, KindsPlaceTheGridAndShowTheirPieces) {
  hobiOpenIconPanel(0, kSheet);
  EXPECT_EQ(P().open, 1);
  EXPECT_EQ(Gxo2DGetSpriteY(P().cell[0]), 40.0f);
  EXPECT_EQ(Gxo2DGetSpriteX(P().cell[24]), 304.0f);
  EXPECT_EQ(Gxo2DGetSpriteY(P().cell[24]), 200.0f);
  EXPECT_EQ(Gxo2DGetSpriteY(P().frame[5]), 232.0f);
  EXPECT_EQ(Gxo2DGetSpriteH(P().frame[3]), 192.0f);
  EXPECT_TRUE(Shown(P().frame[0]) && Shown(P().cell[12]) && Shown(P().divider[23]) && Shown(P().mark[25]));
  EXPECT_FALSE(Shown(P().frame[8]) || Shown(P().tab[0]) || Shown(P().tab[1]) || Shown(P().icon[0]));
  hobiCloseIconPanel();
  Frame();
  Frame();
  Frame();
  ASSERT_EQ(P().open, 0);

  hobiOpenIconPanel(7, kSheet);  // clamped to kind 1: the grid 8 pixels higher, the strip and tab 1
  EXPECT_EQ(P().kind, 1);
  EXPECT_EQ(Gxo2DGetSpriteY(P().cell[0]), 32.0f);
  EXPECT_EQ(Gxo2DGetSpriteY(P().mark[25]), 32.0f);
  EXPECT_EQ(Gxo2DGetSpriteY(P().frame[5]), 240.0f);
  EXPECT_EQ(Gxo2DGetSpriteH(P().frame[3]), 208.0f);
  EXPECT_TRUE(Shown(P().frame[8]));
  EXPECT_FALSE(Shown(P().tab[0]));
  EXPECT_TRUE(Shown(P().tab[1]));
  hobiSetIconPanelPage(5);
  EXPECT_EQ(hobiGetIconPanelPage(), 1);
  EXPECT_TRUE(Shown(P().tab[0]));
  EXPECT_FALSE(Shown(P().tab[1]));
  hobiSetIconPanelPage(-3);
  EXPECT_EQ(hobiGetIconPanelPage(), 0);
  EXPECT_FALSE(Shown(P().tab[0]));
  EXPECT_TRUE(Shown(P().tab[1]));
}

TEST_F(IconPanel, TheCursorWrapsWithThePadAndIsClampedWhenSet) {
  hobiOpenIconPanel(0, kSheet);
  struct Case {
    uint32_t pressed;
    int32_t column, row;
  };
  const Case cases[] = {
      {QUJ_PAD_LEFT, 4, 0},
      {QUJ_PAD_RIGHT, 0, 0},
      {QUJ_PAD_UP, 0, 4},
      {QUJ_PAD_DOWN, 0, 0},
      {QUJ_PAD_DOWN | QUJ_PAD_RIGHT, 1, 1},
      {QUJ_PAD_UP | QUJ_PAD_DOWN | QUJ_PAD_LEFT, 0, 1},  // up and down cancel, left applies
  };
  for (const Case& c : cases) {
    Frame(c.pressed);
    int32_t column = -1, row = -1;
    hobiGetIconPanelCursor(&column, &row);
    EXPECT_EQ(column, c.column) << c.pressed;
    EXPECT_EQ(row, c.row) << c.pressed;
    EXPECT_EQ(Gxo2DGetSpriteX(P().mark[25]), 144.0f + 40.0f * c.column);
    EXPECT_EQ(Gxo2DGetSpriteY(P().mark[25]), 40.0f + 40.0f * c.row);
  }
  hobiSetIconPanelCursor(7, -1);
  int32_t column = -1, row = -1;
  hobiGetIconPanelCursor(&column, &row);
  EXPECT_EQ(column, 4);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(Gxo2DGetSpriteX(P().mark[25]), 304.0f);
}

TEST_F(IconPanel, CellsAndMarksShowAndAReopenWaitsForTheClose) {
  hobiOpenIconPanel(0, kSheet);
  hobiSetIconPanelCell(2, 1, 64.0f, 32.0f);
  EXPECT_EQ(Gxo2DGetSpriteU0(P().icon[7]), 64.0f);
  EXPECT_EQ(Gxo2DGetSpriteV1(P().icon[7]), 64.0f);
  hobiShowIconPanelCell(7, 1);
  hobiShowIconPanelMark(99, 1);  // clamped to cell 24
  EXPECT_EQ(hobiIsIconPanelCellShown(2, 1), 1);
  EXPECT_TRUE(Shown(P().mark[24]));
  Frame();
  hobiCloseIconPanel();
  EXPECT_FALSE(Shown(P().icon[7]) || Shown(P().mark[24]) || Shown(P().cell[0]));
  EXPECT_EQ(P().closing, 1);
  // while closing, an open is ignored and the pad moves nothing
  hobiOpenIconPanel(1, kSheet);
  EXPECT_EQ(P().kind, 0);
  Frame(QUJ_PAD_RIGHT);
  int32_t column = -1, row = -1;
  hobiGetIconPanelCursor(&column, &row);
  EXPECT_EQ(column, 0);
  // the first icon sprite was hidden all along: free once two frames passed without drawing it
  EXPECT_EQ(P().open, 0);
  EXPECT_EQ(P().sheet, -1);
  hobiOpenIconPanel(1, kSheet);
  EXPECT_EQ(P().kind, 1);
  EXPECT_EQ(P().iconShown[7], 0);
}

}  // namespace
