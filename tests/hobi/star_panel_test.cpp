// The star panel window: the held fragments light the panel's stars in colour order, one every 15
// updates, only as many as are missing; the last star completes the panel (its completion flag and
// flag 5), sound 20 follows on the sixteenth update; a completed panel refuses more stars; panel ids
// are clamped.
#include "game/menu/hobiStarPanelWin.h"

#include <gtest/gtest.h>

#include <vector>

#include "MenuWindowFixture.h"
#include "common/PictureSamples.h"
#include "game/state/hobiSmallData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"

namespace {

constexpr int32_t kPanel = 0;  // two yellow stars, then two blue ones

class StarPanel : public hobi_test::MenuWindowTest {
 protected:
  void SetUp() override {
    MenuWindowTest::SetUp();
    hobiStarPanelLoad();
    hobiStarPanelInit();
    for (int32_t c = 0; c < 7; c++) kmwemDelPlayerItem(131 + c, kmwemCountPlayerItem(131 + c));
    kmvoraClearStarPanelCompFlag(kPanel);
    kmvoraSetEventFlagValue(5, 0);
    kmwemSetStarPanelID(kPanel);
    kmhobiStartStarPanel(kPanel);
  }
  void TearDown() override {
    for (int32_t c = 0; c < 7; c++) kmwemDelPlayerItem(131 + c, kmwemCountPlayerItem(131 + c));
    kmvoraClearStarPanelCompFlag(kPanel);
    kmvoraSetEventFlagValue(5, 0);
    MenuWindowTest::TearDown();
  }
  void Step(int n, uint32_t press = 0) { Frames(n, {hobi2DUpdate}, press); }
  void OpenInPlay() {
    kmhobiOpenStarPanel(kPanel);
    ASSERT_GT(FramesUntil([] { return kmhobiGetStarPanelStat() == HOBI_STARPANEL_OPEN; }, {hobi2DUpdate}), 0);
    Step(3);  // the choice window opens
  }
  static float StarV(int32_t s) { return Gxo2DGetSpriteV0(hobiStarPanelGetStarSprite(s)); }
  static float StarU(int32_t s) { return Gxo2DGetSpriteU0(hobiStarPanelGetStarSprite(s)); }
};

TEST_F(StarPanel, HeldFragmentsLightStarsInColourOrderOneEveryFifteenUpdates) {
  kmwemAddPlayerItem(131, 5);  // more yellow than needed
  kmwemAddPlayerItem(132, 1);  // one blue of the two
  OpenInPlay();
  for (int32_t s = 0; s < 4; s++) EXPECT_EQ(StarU(s), 48) << s;  // all dark
  Step(1, QUJ_PAD_CIRCLE);
  EXPECT_EQ(hobiStarPanelGetView().placing, HOBI_STAR_PLACING);
  Step(1);  // the first star lights at once
  EXPECT_EQ(StarU(0), 80);
  EXPECT_EQ(StarU(1), 48);
  Step(14);
  EXPECT_EQ(StarU(1), 48);
  Step(1);
  EXPECT_EQ(StarU(1), 80);
  EXPECT_EQ(StarV(1), 0);
  Step(15);
  EXPECT_EQ(StarU(2), 80);
  EXPECT_EQ(StarV(2), 16);
  Step(30);
  EXPECT_EQ(StarU(3), 48);  // no blue fragment left
  EXPECT_EQ(hobiStarPanelGetView().placing, HOBI_STAR_USED);
  EXPECT_EQ(kmwemCountPlayerItem(131), 3);
  EXPECT_EQ(kmwemCountPlayerItem(132), 0);
  EXPECT_EQ(kmhobiGetStarPanelRest(kPanel, 0), 0);
  EXPECT_EQ(kmhobiGetStarPanelRest(kPanel, 1), 1);
  EXPECT_EQ(kmvoraGetStarPanelCompFlag(kPanel), 0);
  // The lit stars are kept for the panel.
  float u[10], v[10];
  kmhobiGetStarPanelPos(kPanel, u, v);
  EXPECT_EQ(u[2], 80);
  EXPECT_EQ(v[2], 16);
  // Circle on "use" again only sounds.
  EXPECT_EQ(hobi_test::Capture([&] { Step(1, QUJ_PAD_CIRCLE); }).sounds, std::vector<int>{0});
  Step(1, QUJ_PAD_CROSS);
  ASSERT_GT(FramesUntil([] { return kmhobiGetStarPanelStat() == HOBI_STARPANEL_CLOSED; }, {hobi2DUpdate}), 0);
}

TEST_F(StarPanel, TheLastStarCompletesThePanel) {
  kmwemAddPlayerItem(131, 2);
  kmwemAddPlayerItem(132, 2);
  OpenInPlay();
  Step(1, QUJ_PAD_CIRCLE);
  Step(1 + 45);  // four stars: updates 1, 16, 31 and 46
  for (int32_t s = 0; s < 4; s++) EXPECT_EQ(StarU(s), 80) << s;
  EXPECT_EQ(kmvoraGetStarPanelCompFlag(kPanel), 0);
  Step(1);  // complete on the next update
  EXPECT_EQ(kmvoraGetStarPanelCompFlag(kPanel), 1);
  EXPECT_EQ(kmvoraGetEventFlag(341 + kPanel), 1);
  EXPECT_EQ(kmvoraGetEventFlag(5), 1);
  EXPECT_EQ(hobiStarPanelGetView().completion, HOBI_STAR_COMP_WAIT);
  EXPECT_TRUE(hobi_test::Capture([&] { Step(15); }).sounds.empty());
  EXPECT_EQ(hobi_test::Capture([&] { Step(1); }).sounds, std::vector<int>{20});
  // The finished picture fades in over 81 updates; then the choice takes input again.
  Step(81);
  EXPECT_EQ(hobiStarPanelGetView().completion, HOBI_STAR_COMP_INPUT);
  Step(1);
  EXPECT_EQ(hobiStarPanelGetView().completion, HOBI_STAR_COMP_DONE);
  Step(1, QUJ_PAD_CROSS);
  ASSERT_GT(FramesUntil([] { return kmhobiGetStarPanelStat() == HOBI_STARPANEL_CLOSED; }, {hobi2DUpdate}), 0);
  // Opened again, the completed panel refuses more stars.
  OpenInPlay();
  EXPECT_EQ(StarU(0), 80);
  EXPECT_EQ(hobi_test::Capture([&] { Step(1, QUJ_PAD_CIRCLE); }).sounds, std::vector<int>{2});
}

TEST_F(StarPanel, PanelIdsAreClampedAndTheViewOpensAndCloses) {
  const hobi_test::Run run = hobi_test::Capture([] { kmhobiOpenStarPanelView(40); });
  EXPECT_NE(run.log.find("kmhobiOpenStarPanelView() - panel_id overed the max!"), std::string::npos);
  ASSERT_GT(FramesUntil([] { return hobiStarPanelGetView().viewState == HOBI_STARPANEL_OPEN; }, {hobi2DUpdate}), 0);
  kmhobiCloseStarPanelView();
  ASSERT_GT(FramesUntil([] { return hobiStarPanelGetView().viewState == HOBI_STARPANEL_CLOSED; }, {hobi2DUpdate}), 0);
  kmhobiOpenStarPanel(-3);
  EXPECT_EQ(hobiStarPanelGetView().panel, 0);
}

// Fifty openings of the window and of the view, each loading the panel's two pictures, leave the window
// section as it was.
TEST_F(StarPanel, FiftyOpeningsLeaveTheWindowSectionAsItWas) {
  picwrite::GimOptions o;
  const std::vector<uint8_t> picture = samples::Gim({samples::Pattern(256, 256, 16)}, o);
  MakeDisc(
      {{"USRDIR/data/window/2d/starpnl/ari_a.gim", picture}, {"USRDIR/data/window/2d/starpnl/ari_b.gim", picture}});
  StartDisc();
  const int32_t freeBefore = GxoGetSectionFreeSize(8);
  for (int i = 0; i < 50; i++) {
    if (i % 2 == 0) {
      OpenInPlay();
      EXPECT_LT(GxoGetSectionFreeSize(8), freeBefore);  // the pictures are in
      Step(1, QUJ_PAD_CROSS);
      ASSERT_GT(FramesUntil([] { return kmhobiGetStarPanelStat() == HOBI_STARPANEL_CLOSED; }, {hobi2DUpdate}), 0);
    } else {
      kmhobiOpenStarPanelView(kPanel);
      ASSERT_GT(FramesUntil([] { return hobiStarPanelGetView().viewState == HOBI_STARPANEL_OPEN; }, {hobi2DUpdate}), 0);
      EXPECT_LT(GxoGetSectionFreeSize(8), freeBefore);
      kmhobiCloseStarPanelView();
      ASSERT_GT(FramesUntil([] { return hobiStarPanelGetView().viewState == HOBI_STARPANEL_CLOSED; }, {hobi2DUpdate}),
                0);
    }
  }
  EXPECT_EQ(GxoGetSectionFreeSize(8), freeBefore);
}

}  // namespace
