// The co-op screen elements: the time-left count-down on the game clock, the floating name labels and
// the start/end banner that holds the start of play.
#include <gtest/gtest.h>

#include <cstring>

#include "game/coop/bixLanAvatar.h"
#include "game/coop/bixLanLink.h"
#include "game/coop/bixLanState.h"
#include "game/coop/hobiLanCntDwn.h"
#include "game/coop/hobiLanNameLabel.h"
#include "game/coop/qujLanAvatar.h"
#include "game/hobi/hobiDialog.h"
#include "game/menu/hobiCountDownWin.h"
#include "game/state/wemGameData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoSystem.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/kmMain.h"

namespace {

int32_t Sprite(int32_t i) { return hobiGetLANCntDwn()->sprite[i]; }
bool Shown(int32_t i) { return Sprite(i) >= 0 && Gxo2DGetSpriteDisp(Sprite(i)); }
// The texel corner a digit sprite shows.
std::pair<float, float> Texel(int32_t i) { return {Gxo2DGetSpriteU0(Sprite(i)), Gxo2DGetSpriteV0(Sprite(i))}; }

class CoopCountDown : public ::testing::Test {
 protected:
  void SetUp() override {
    Gxo2DExit();
    hobiCountDownWinLoad();
    hobiCountDownWinInit();
    kmStatusFlags = KM_STATUS_LAN;
    kmwemSetPlayerMapID(91);
    kmwemGetGameTime()->second = 30;
  }
  void TearDown() override {
    kmhobiStopLANCntDwn();
    kmStatusFlags = 0;
  }
  // Game-clock seconds pass, one a frame of the quiz count-down module.
  void Seconds(int32_t n) {
    for (int32_t i = 0; i < n; i++) {
      int32_t& s = kmwemGetGameTime()->second;
      s = (s + 1) % 60;
      hobiCountDownWinUpdate();
    }
  }
};

// Twelve minutes: 11 after sixty game-clock seconds, down to the last minute with 120 minus the gathered
// seconds, then the seconds to 0, when the time is up.
TEST_F(CoopCountDown, MinutesThenTheLastSecondsOnTheGameClock) {
  kmhobiStartLANCntDwn(12);
  ASSERT_EQ(kmhobiIsLANCntDwnActive(), 1);
  EXPECT_EQ(kmhobiGetLANCntDwnLeft(), 12);
  EXPECT_TRUE(Shown(HOBI_LAN_CNTDWN_TENS));
  EXPECT_EQ(Texel(HOBI_LAN_CNTDWN_TENS), std::make_pair(32.0f, 112.0f));
  EXPECT_EQ(Texel(HOBI_LAN_CNTDWN_ONES), std::make_pair(64.0f, 112.0f));
  Seconds(59);
  EXPECT_EQ(kmhobiGetLANCntDwnLeft(), 12);
  Seconds(1);
  EXPECT_EQ(kmhobiGetLANCntDwnLeft(), 11);
  Seconds(2 * 60);
  EXPECT_EQ(kmhobiGetLANCntDwnLeft(), 9);
  EXPECT_FALSE(Shown(HOBI_LAN_CNTDWN_TENS));
  EXPECT_EQ(Texel(HOBI_LAN_CNTDWN_ONES), std::make_pair(128.0f, 145.0f));
  Seconds(7 * 60);
  EXPECT_EQ(kmhobiGetLANCntDwnLeft(), 2);
  Seconds(60);
  const hobiLanCntDwn* c = hobiGetLANCntDwn();
  EXPECT_EQ(c->mode, 1);
  EXPECT_EQ(c->seconds, 60);
  EXPECT_EQ(kmhobiGetLANCntDwnLeft(), 60) << "the minutes field holds 60 in the last minute";
  Seconds(49);
  EXPECT_TRUE(Shown(HOBI_LAN_CNTDWN_MINUTE));
  EXPECT_EQ(Texel(HOBI_LAN_CNTDWN_ONES), std::make_pair(32.0f, 112.0f)) << "the digit 1 with the minute mark";
  Seconds(1);
  EXPECT_EQ(c->seconds, 10);
  EXPECT_FALSE(Shown(HOBI_LAN_CNTDWN_MINUTE));
  EXPECT_EQ(Texel(HOBI_LAN_CNTDWN_TENS), std::make_pair(32.0f, 176.0f));
  EXPECT_EQ(Texel(HOBI_LAN_CNTDWN_ONES), std::make_pair(0.0f, 176.0f));
  Seconds(1);
  EXPECT_FALSE(Shown(HOBI_LAN_CNTDWN_TENS));
  EXPECT_EQ(Texel(HOBI_LAN_CNTDWN_ONES), std::make_pair(128.0f, 208.0f));
  Seconds(9);
  EXPECT_EQ(kmhobiGetLANCntDwnLeft(), 0);
  Seconds(5);
  EXPECT_EQ(c->seconds, 0) << "never below 0";
}

// The clock may jump: the seconds that passed count, across the wrap of the minute. Frames within one
// second count nothing.
TEST_F(CoopCountDown, SecondsCountByTheClockNotByTheFrames) {
  kmhobiStartLANCntDwn(5);
  for (int i = 0; i < 100; i++) hobiCountDownWinUpdate();
  EXPECT_EQ(hobiGetLANCntDwn()->seconds, 0);
  kmwemGetGameTime()->second = 58;
  hobiCountDownWinUpdate();
  kmwemGetGameTime()->second = 3;
  hobiCountDownWinUpdate();
  EXPECT_EQ(hobiGetLANCntDwn()->seconds, 33);
  EXPECT_EQ(kmhobiGetLANCntDwnLeft(), 5);
}

// One minute goes straight to the last minute with 60 seconds.
TEST_F(CoopCountDown, OneMinuteIsTheLastMinuteAtOnce) {
  kmhobiStartLANCntDwn(1);
  hobiCountDownWinUpdate();
  EXPECT_EQ(hobiGetLANCntDwn()->mode, HOBI_LAN_CNTDWN_LAST_MINUTE);
  EXPECT_EQ(hobiGetLANCntDwn()->seconds, 60);
  EXPECT_EQ(kmhobiGetLANCntDwnLeft(), 1);
  Seconds(30);
  EXPECT_TRUE(Shown(HOBI_LAN_CNTDWN_MINUTE));
  EXPECT_EQ(Texel(HOBI_LAN_CNTDWN_ONES), std::make_pair(32.0f, 112.0f));
  Seconds(30);
  EXPECT_EQ(kmhobiGetLANCntDwnLeft(), 0);
}

// Hidden by a page, shown again; the end of co-op (the LAN bit gone) stops it and frees its sprites; a
// field change builds the sprites again and goes on counting.
TEST_F(CoopCountDown, HideShowStopAndRebuild) {
  kmhobiStartLANCntDwn(3);
  kmhobiShowLANCntDwn(0);
  EXPECT_EQ(kmhobiIsLANCntDwnShown(), 0);
  for (int32_t i = 0; i < HOBI_LAN_CNTDWN_SPRITES; i++) EXPECT_FALSE(Shown(i)) << i;
  kmhobiShowLANCntDwn(1);
  EXPECT_TRUE(Shown(0));
  EXPECT_TRUE(Shown(HOBI_LAN_CNTDWN_ONES));
  EXPECT_FALSE(Shown(HOBI_LAN_CNTDWN_TENS)) << "3 minutes have no tens digit";
  Seconds(20);
  kmwemSetPlayerMapID(85);
  Seconds(1);
  EXPECT_EQ(hobiGetLANCntDwn()->map, 85);
  EXPECT_EQ(hobiGetLANCntDwn()->seconds, 21);
  EXPECT_TRUE(Shown(HOBI_LAN_CNTDWN_ONES));
  const int32_t sprite = Sprite(0);
  kmStatusFlags = 0;
  hobiCountDownWinUpdate();
  EXPECT_EQ(kmhobiIsLANCntDwnActive(), 0);
  EXPECT_EQ(Sprite(0), -1);
  EXPECT_EQ(Gxo2DIsSpriteFree(sprite), 1);
  kmhobiStartLANCntDwn(200);
  EXPECT_EQ(kmhobiGetLANCntDwnLeft(), 99) << "at most 99 minutes";
}

class CoopLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    Gxo2DExit();
    bixLanUseModule(&module_);
    bixLanStartUp();
    qujLanAvatarInit();
    hobiLANNameInit();
    kmStatusFlags = 0;
  }
  void TearDown() override {
    hobiLANNameInit();
    qujLanAvatarInit();
    kmStatusFlags = 0;
    bixLanUseModule(nullptr);
  }
  bixLanModule module_{};
};

// A partner's label sits at its avatar's anchor on the screen, or is parked at (400, 400) while the
// anchor is behind the camera; the label height becomes 70.
TEST_F(CoopLabels, LabelsFollowTheAnchorsOrAreParked) {
  struct Case {
    int32_t screenX, screenY;
    uint8_t inFront;
    float x, y;
  };
  const Case cases[] = {
      {1808 + 240, 1912 + 100, 1, 240.0f, 100.0f},
      {1808 + 10, 1912 + 260, 1, 10.0f, 260.0f},
      {1808 - 30, 1912 - 5, 1, -30.0f, -5.0f},
      {1808 + 240, 1912 + 100, 0, 400.0f, 400.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    qujLanAvatarInit();
    hobiLANNameInit();
    qujLanAvatarTable[2].used = 1;
    qujLanAvatarTable[2].screenX = c.screenX;
    qujLanAvatarTable[2].screenY = c.screenY;
    qujLanAvatarTable[2].inFront = c.inFront;
    module_.avatar[3] = 2;
    module_.label[3] = kmhobiCreateLANName("NAME", 1.0f, 1.0f);
    bixLanUpdateNameLabels();
    EXPECT_FLOAT_EQ(qujLanAvatarGetLabelHeight(2), 70.0f);
    EXPECT_FLOAT_EQ(hobiGetLANName(module_.label[3])->x, c.x);
    EXPECT_FLOAT_EQ(hobiGetLANName(module_.label[3])->y, c.y);
  }
  int32_t x = 5, y = 5;
  EXPECT_EQ(qujLanAvatarGetScreenPos(1, &x, &y), 0) << "a free record";
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

// Five labels at most, each created deeper than the last; a deleted one is gone within two frames,
// then its slot is free again.
TEST_F(CoopLabels, FiveLabelsDepthsAndRelease) {
  const char* names[] = {"A", "BB", "CCC", "DDDD", "EEEEE"};
  for (int32_t i = 0; i < 5; i++) {
    EXPECT_EQ(kmhobiCreateLANName(names[i], 0.0f, 0.0f), i);
    EXPECT_FLOAT_EQ(hobiGetLANName(i)->depth, -20.0f - 2.0f * float(i));
  }
  EXPECT_FLOAT_EQ(hobiGetLANName(3)->depth, -26.0f);
  EXPECT_EQ(kmhobiCreateLANName("SIXTH", 0.0f, 0.0f), -1);
  EXPECT_EQ(kmhobiCreateLANName("1234567890123456", 0.0f, 0.0f), -1);
  EXPECT_EQ(kmhobiDeleteLANName(1), 1);
  hobiLANNameUpdate();
  EXPECT_TRUE(hobiGetLANName(1)->used);
  hobiLANNameUpdate();
  EXPECT_FALSE(hobiGetLANName(1)->used);
  EXPECT_EQ(kmhobiDeleteLANName(1), 0);
  EXPECT_EQ(kmhobiDeleteLANName(7), 0);
  EXPECT_EQ(kmhobiCreateLANName("1234567890123456", 0.0f, 0.0f), 1);
  EXPECT_STREQ(hobiGetLANName(1)->text, "123456789012") << "twelve bytes";
  EXPECT_EQ(hobiGetLANName(1)->length, 12);
  EXPECT_FLOAT_EQ(hobiGetLANName(1)->depth, -28.0f);
  kmhobiSetLANNamePos(9, 1.0f, 1.0f);  // ignored
}

// The start banner: 2 seconds shown, then released, and only then does the start go on to the field
// change; a second banner is refused while one is in its sequence.
TEST_F(CoopLabels, TheStartBannerHoldsTheStartForTwoSeconds) {
  kmwemSetPlayerMapID(BIX_LAN_MAP_PLAZA);
  PeerInfo& own = module_.peers[0];
  own.state = BIX_PEER_IN_ROOM;
  sceNetGetLocalEtherAddr(own.mac);
  module_.peers[1].state = BIX_PEER_IN_ROOM;
  module_.peers[1].mac[5] = 1;
  module_.joined[0] = module_.joined[1] = 2;
  module_.ownSlot = 0;
  bixLanSetState(BIX_LAN_ST_START_AWAITED);
  int frames = 0, started = -1;
  while (bixLanGetState() != BIX_LAN_ST_TO_ISLAND && frames < 300) {
    GxoSystemInfo.frameCount++;
    hobiLANNameUpdate();
    bixLanUtilityConnectCompleted();
    kmStatusFlags &= ~KM_STATUS_FADE;
    frames++;
    if (started < 0 && bixLanGetState() == BIX_LAN_ST_START_BANNER) {
      started = frames;
      EXPECT_EQ(kmhobiIsLANStartOpen(), 1);
      kmhobiOpenLANEnd(3);  // refused while the start banner runs
    }
  }
  ASSERT_GE(started, 0);
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_TO_ISLAND);
  EXPECT_GE(frames - started, 60);
  EXPECT_LE(frames - started, 63);
  EXPECT_EQ(kmhobiIsLANStartOpen(), 0);
  EXPECT_EQ(kmhobiIsLANCntDwnActive(), 1) << "the count-down starts with the play";
  kmhobiStopLANCntDwn();
  kmhobiCloseDialog();
}

}  // namespace
