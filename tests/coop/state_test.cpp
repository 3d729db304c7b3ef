// The co-op state machine in one process against a scripted link: each test builds the peer table and
// the pad by hand, steps the per-frame procedure, and reads the state, the status bits and the texts.
// There is no hub, so the link's own calls fail as a link that is down does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/coop/bixLanAvatar.h"
#include "game/coop/bixLanIsland.h"
#include "game/coop/bixLanLink.h"
#include "game/coop/bixLanState.h"
#include "game/coop/qujLanAvatar.h"
#include "game/events/bixMain.h"
#include "game/field/qujPad.h"
#include "game/hobi/hobiDialog.h"
#include "game/kmGame.h"
#include "game/state/bixSaveData.h"
#include "game/state/voraEventFlag.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDialog.h"
#include "gxo/GxoSystem.h"
#include "gxo/kmMain.h"
#include "platform/PlatformDialog.h"

namespace {

constexpr uint32_t kBits = KM_STATUS_EVENT | KM_STATUS_LAN | KM_STATUS_LANBUSY;

// The window task is not running: the dialog is stepped here until it has closed.
void CloseDialog() {
  kmhobiCloseDialog();
  for (int i = 0; i < 120 && hobiGetDialogStat() != HOBI_DIALOG_NONE; i++) hobiDialogUpdate();
}

class CoopState : public ::testing::Test {
 protected:
  void SetUp() override {
    bixLanUseModule(&module_);
    bixLanStartUp();
    kmStatusFlags = 0;
    std::memset(&qujPadState, 0, sizeof qujPadState);
    CloseDialog();
    PlatformDialogReset();
    GxoSetUtilType(GXO_UTIL_NONE);
    sceNetGetLocalEtherAddr(ownMac_);
    frame_ = 0;
  }
  void TearDown() override {
    CloseDialog();
    kmStatusFlags = 0;
    bixLanUseModule(nullptr);
  }
  // One co-op frame, with a pad word newly pressed on port 0.
  void Frame(uint32_t pressed = 0) {
    qujPadState.pressed[0] = pressed;
    GxoSystemInfo.frameCount = ++frame_;
    bixLanUtilityConnectCompleted();
    qujPadState.pressed[0] = 0;
    kmStatusFlags &= ~KM_STATUS_FADE;  // no wipe runs without the field
  }
  // A member of the room: its state, joined flag and name; slot 0 is the parent.
  void Member(int32_t slot, int16_t state, int32_t joined, const char* name, const uint8_t* mac = nullptr) {
    PeerInfo& e = module_.peers[slot];
    e.state = state;
    std::memset(e.card.name, 0, sizeof e.card.name);
    std::memcpy(e.card.name, name, std::strlen(name));
    uint8_t other[6] = {0x02, 0, 0, 0, 0x33, uint8_t(slot)};
    std::memcpy(e.mac, mac ? mac : other, 6);
    module_.joined[slot] = joined;
  }
  std::string DialogLine(int i) {
    hobiDialogLayout l;
    hobiGetDialogLayout(&l);
    return i < l.lines && l.line[i] ? l.line[i] : "";
  }

  bixLanModule module_{};
  uint8_t ownMac_[6] = {};
  uint32_t frame_ = 0;
};

TEST_F(CoopState, TheGameHandsTheLinkItsHooks) {
  kmInstallGame();
  const BixModuleHooks& row = bixDefaultModuleTable()[BIX_MODULE_LAN_ISLAND];
  EXPECT_EQ(row.startUp, bixLanStartUp);
  EXPECT_EQ(row.init, bixInitLanIsland);
  EXPECT_EQ(row.frame, bixLanUtilityConnectCompleted);
  EXPECT_EQ(row.exit, bixExitLanIsland);
  std::memset(module_.group, 0, sizeof module_.group);
  row.startUp();
  EXPECT_EQ(std::memcmp(module_.group, "KORIMOSA", 8), 0);
  EXPECT_EQ(std::memcmp(module_.product.data, "ZQPV48213", 9), 0);
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) {
    EXPECT_EQ(module_.avatar[slot], -1);
    EXPECT_EQ(module_.label[slot], -1);
  }
}

// Every state's effect on the co-op bits, from all three bits set and from none.
TEST_F(CoopState, EachStateSetsAndClearsItsStatusBits) {
  struct Case {
    int32_t state;
    uint32_t set, clear;
  };
  const uint32_t E = KM_STATUS_EVENT, L = KM_STATUS_LAN, B = KM_STATUS_LANBUSY;
  const Case cases[] = {
      {0, 0, E | L | B}, {1, E | B, 0},  {2, 0, 0},      {3, 0, 0},         {4, E, 0},          {5, 0, E | L | B},
      {6, 0, 0},         {7, E, 0},      {8, E | B, 0},  {9, E | L | B, 0}, {10, E | L | B, 0}, {11, E, 0},
      {12, E, 0},        {13, 0, 0},     {14, 0, 0},     {15, E, 0},        {16, E, 0},         {17, E, 0},
      {18, 0, E},        {19, 0, 0},     {20, B, E},     {21, E, 0},        {22, E | B, 0},     {23, E | B, 0},
      {24, 0, 0},        {25, 0, E | B}, {26, 0, 0},     {27, 0, 0},        {28, E | B, 0},     {29, E, 0},
      {30, E, 0},        {31, E | B, 0}, {32, E | B, 0}, {33, 0, 0},        {34, E | B, 0},     {35, E | B, 0},
      {36, E | B, 0},
  };
  for (const Case& c : cases) {
    for (uint32_t before : {0u, kBits}) {
      kmStatusFlags = before | KM_STATUS_MENU;
      bixLanSetState(c.state);
      EXPECT_EQ(bixLanGetState(), c.state);
      EXPECT_EQ(kmStatusFlags & kBits, ((before | c.set) & ~c.clear) & kBits) << "state " << c.state;
      EXPECT_TRUE(kmStatusFlags & KM_STATUS_MENU) << "state " << c.state << " leaves the other bits alone";
      CloseDialog();
    }
  }
  EXPECT_EQ(bixLanIsState(BIX_LAN_ST_ROOM_LOST), 1);
  EXPECT_EQ(bixLanIsState(BIX_LAN_ST_LEAVE_BY_PORTAL), 0);
}

// Without a hub the network start fails: the error goes 28 -> 29 and, in the plaza, on to 31.
TEST_F(CoopState, AFailedNetworkStartShowsItsTextThenQuitsTheRoom) {
  kmwemSetPlayerMapID(BIX_LAN_MAP_PLAZA);
  kmbixLanStartParent();
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_NET_START);
  Frame();
  ASSERT_EQ(bixLanGetState(), BIX_LAN_ST_ERROR_SHOWN);
  EXPECT_TRUE(module_.errorPending);
  Frame();  // the platform's message dialog shows the pending text
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_AFTER_ERROR);
  EXPECT_EQ(module_.errorText, nullptr);
  GxoMsgDialogFrame();
  const PlatformDialogView view = PlatformDialogGetView();
  EXPECT_EQ(view.kind, PlatformDialogView::kMessage);
  EXPECT_EQ(view.text, u"ネットワーク接続できません");
  Frame();
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_AFTER_ERROR) << "waits while the system dialog is up";
  GxoSetUtilType(GXO_UTIL_NONE);
  Frame();
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_QUIT_ROOM);
  Frame();
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_QUIT_DISCONNECTING);
}

// On the co-op island an error (and too few players) ends play with the one-button dialog, then leaves.
TEST_F(CoopState, ErrorsOnTheIslandShowTheirDialogAndLeavePlay) {
  struct Case {
    bool error;
    const char* line0;
    const char* line1;
  };
  const Case cases[] = {
      {true, "通信エラーが発生しました", "集いの広場に戻ります"},
      {false, "協力プレイを続行できません", "集いの広場に戻ります"},
  };
  for (const Case& c : cases) {
    kmwemSetPlayerMapID(BIX_LAN_MAP_ARRIVAL);
    module_.errorPending = 0;
    bixLanSetState(BIX_LAN_ST_PLAY);
    module_.ownSlot = 0;
    Member(0, BIX_PEER_IN_ROOM, 0, "ME", ownMac_);
    if (c.error) {
      Member(1, BIX_PEER_IN_ROOM, 0, "YOU");
      bixLanSetError("通信エラーが発生しました。");
      ASSERT_EQ(bixLanGetState(), BIX_LAN_ST_ERROR_SHOWN);
      Frame();
      GxoSetUtilType(GXO_UTIL_NONE);
    } else {
      Frame();  // alone in the room
      EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_TOO_FEW);
    }
    ASSERT_EQ(bixLanGetState(), c.error ? BIX_LAN_ST_AFTER_ERROR : BIX_LAN_ST_TOO_FEW);
    Frame();
    EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_LEAVING_PLAY);
    EXPECT_EQ(DialogLine(0), c.line0);
    EXPECT_EQ(DialogLine(1), c.line1);
    CloseDialog();
    Frame();
    EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_PORTAL_HOME) << "without the co-op bit nothing is left to disconnect";
    for (int i = 0; i < 12 && bixLanGetState() == BIX_LAN_ST_PORTAL_HOME; i++) Frame();
    EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_LEAVE_BY_PORTAL);
    EXPECT_TRUE(kmStatusFlags & KM_STATUS_EVENT);
  }
}

// The network configuration dialog, still up, reports the error itself: the text is dropped.
TEST_F(CoopState, AnErrorWhileTheConfigurationDialogRunsIsNumberZero) {
  bixLanSetError("通信エラーが発生しました。");
  ASSERT_EQ(bixLanNetconfStart(kSceNetconfActionConnectAdhoc, module_.group), 0);
  for (int i = 0; i < 10 && sceUtilityNetconfGetStatus() != 2; i++) sceUtilityNetconfUpdate(1);
  ASSERT_EQ(sceUtilityNetconfGetStatus(), 2);
  Frame();
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_ERROR_SHOWN);
  EXPECT_EQ(module_.errorText, nullptr);
  EXPECT_EQ(module_.errorNumber, 0);
}

TEST_F(CoopState, ReadinessMustHoldOnMoreThanTenFrames) {
  module_.ownSlot = 0;
  Member(0, BIX_PEER_IN_ROOM, 2, "P", ownMac_);
  Member(1, BIX_PEER_IN_ROOM, 2, "G");
  for (int i = 0; i < 10; i++) EXPECT_EQ(bixLanIsAllReady(), 0) << i;
  EXPECT_EQ(bixLanIsAllReady(), 1);
  // One frame without it starts the count again.
  module_.joined[1] = 1;
  EXPECT_EQ(bixLanIsAllReady(), 0);
  module_.joined[1] = 2;
  for (int i = 0; i < 10; i++) EXPECT_EQ(bixLanIsAllReady(), 0) << i;
  EXPECT_EQ(bixLanIsAllReady(), 1);
  // A member still established (not in the room), or a lone member, is never ready.
  struct Case {
    int16_t guest;
    int32_t ownSlot;
  } cases[] = {{BIX_PEER_ESTABLISHED, 0}, {BIX_PEER_FREE, 0}, {BIX_PEER_IN_ROOM, -1}};
  for (const Case& c : cases) {
    module_.peers[1].state = c.guest;
    module_.ownSlot = c.ownSlot;
    for (int i = 0; i < 20; i++) EXPECT_EQ(bixLanIsAllReady(), 0);
  }
}

// The parent waits for its guests' goodbyes: every 61 button-free frames those not ready are dropped,
// and the start goes on with the others.
TEST_F(CoopState, TheParentDropsGuestsNotReadyEverySixtyOneFrames) {
  Member(0, BIX_PEER_IN_ROOM, 2, "P", ownMac_);
  Member(1, BIX_PEER_IN_ROOM, 2, "READY");
  Member(2, BIX_PEER_IN_ROOM, 1, "SILENT");
  bixLanSetState(BIX_LAN_ST_START_AWAITED);
  for (int i = 0; i < 60; i++) Frame();
  EXPECT_EQ(module_.peers[2].state, BIX_PEER_IN_ROOM);
  Frame();
  // Its avatar is hidden at once and released, with its entry, in the next frame.
  EXPECT_EQ(module_.leaveState[2], BIX_LAN_LEAVE_RELEASING);
  EXPECT_FALSE(qujLanAvatarIsUsed(module_.avatar[2]) && qujCharaIsVisible(qujLanAvatarTable[module_.avatar[2]].body));
  Frame();
  EXPECT_EQ(module_.peers[2].state, BIX_PEER_FREE) << "left at the end of the next frame";
  EXPECT_EQ(module_.avatar[2], -1);
  EXPECT_EQ(module_.joined[2], 0);
  EXPECT_EQ(module_.waitCount, 1) << "counted afresh from the drop";
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_START_AWAITED);
  for (int i = 0; i < 11; i++) Frame();
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_START_BANNER) << "the two ready members start";
}

// A guest stops answering while the parent awaits the start: the parent goes back to waiting for
// guests, and takes its confirmation back with it (its own entry is established again), so that the
// guests still in the room wait for the next confirmation instead of starting from the table of this
// one, without whoever joins next.
TEST_F(CoopState, AParentWaitingForGuestsAgainTakesItsConfirmationBack) {
  std::memcpy(module_.ownMac, ownMac_, 6);
  Member(0, BIX_PEER_IN_ROOM, 2, "P", ownMac_);
  Member(1, BIX_PEER_IN_ROOM, 1, "G1");
  Member(2, BIX_PEER_IN_ROOM, 1, "G2");
  bixLanSetState(BIX_LAN_ST_START_AWAITED);
  Frame();
  bixLanParentMatchingHandler(module_.matchingId, kSceNetAdhocMatchingEventTimeout, module_.peers[2].mac, 0, nullptr);
  Frame();
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_WAIT_GUESTS);
  EXPECT_EQ(module_.peers[0].state, BIX_PEER_ESTABLISHED);
  EXPECT_EQ(module_.peers[1].state, BIX_PEER_IN_ROOM);
}

TEST_F(CoopState, WithNoGuestReadyTheStartFails) {
  Member(0, BIX_PEER_IN_ROOM, 2, "P", ownMac_);
  Member(1, BIX_PEER_IN_ROOM, 1, "G1");
  bixLanSetState(BIX_LAN_ST_START_AWAITED);
  for (int i = 0; i < 60; i++) Frame();
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_START_AWAITED);
  Frame();
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_ERROR_SHOWN);
  EXPECT_STREQ(module_.errorText, "通信エラーが発生しました。\n協力プレイを開始できません。");
}

TEST_F(CoopState, TheTimeLimitIsFivePlusAScaledMeanAffinity) {
  struct Case {
    float a0[4], a1[4];
    int16_t state1;
    int32_t minutes;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 0, 0, 0}, BIX_PEER_IN_ROOM, 5},           // no positive value: a mean of 0
      {{100, 0, 0, 0}, {100, 0, 0, 0}, BIX_PEER_IN_ROOM, 20},      // 5 + 15 x 100 / 100
      {{50, -20, 0, 0}, {70, 0, 0, 0}, BIX_PEER_ESTABLISHED, 14},  // mean 60 over the positive ones: 5 + 9
      {{10, 0, 0, 0}, {16, 0, 0, 0}, BIX_PEER_IN_ROOM, 6},         // 5 + 1.95 cut
      {{90, 0, 0, 0}, {10000, 0, 0, 0}, BIX_PEER_REQUESTED, 18},   // a guest not in the room does not count
      {{10000, 0, 0, 0}, {10000, 0, 0, 0}, BIX_PEER_IN_ROOM, 99},
      // a peer's table may carry any finite value: far beyond the int range, and a sum beyond the float's
      {{1e30f, 0, 0, 0}, {1e30f, 0, 0, 0}, BIX_PEER_IN_ROOM, 99},
      {{3e38f, 3e38f, 3e38f, 3e38f}, {3e38f, 3e38f, 3e38f, 3e38f}, BIX_PEER_IN_ROOM, 99},
  };
  for (const Case& c : cases) {
    Member(0, BIX_PEER_IN_ROOM, 0, "P");
    Member(1, c.state1, 0, "G");
    std::memcpy(module_.peers[0].affinity, c.a0, sizeof c.a0);
    std::memcpy(module_.peers[1].affinity, c.a1, sizeof c.a1);
    EXPECT_EQ(bixLanCalcTimeLimit(), c.minutes) << c.a0[0] << " " << c.a1[0];
  }
}

// A partner whose records stop (a lost goodbye, a killed console) is gone after 210 frames: the
// message, the leave sequence frees its entry, and with too few left play ends back to the plaza.
TEST_F(CoopState, APartnerWhoseRecordsStopLeavesNoGhost) {
  kmwemSetPlayerMapID(BIX_LAN_MAP_ARRIVAL);
  Member(0, BIX_PEER_IN_ROOM, 2, "P", ownMac_);
  Member(1, BIX_PEER_IN_ROOM, 2, "GONE");
  module_.ownSlot = 0;
  bixLanSetState(BIX_LAN_ST_ARRIVING);
  bixInitLanIsland();
  ASSERT_EQ(bixLanGetState(), BIX_LAN_ST_PLAY);
  EXPECT_TRUE(kmStatusFlags & KM_STATUS_LAN);
  EXPECT_EQ(module_.avatar[1], 0);
  int frames = 0;
  while (bixLanGetState() == BIX_LAN_ST_PLAY && frames < 400) {
    Frame();
    frames++;
  }
  EXPECT_GT(frames, 210);
  EXPECT_LT(frames, 260);
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_TOO_FEW);
  EXPECT_EQ(module_.peers[1].state, BIX_PEER_FREE);
  EXPECT_EQ(module_.avatar[1], -1);
  EXPECT_EQ(module_.label[1], -1);
  EXPECT_EQ(module_.joined[1], 0);
  // Then home through the portal: no state is left waiting.
  GxoSetUtilType(GXO_UTIL_NONE);
  Frame();
  CloseDialog();
  for (int i = 0; i < 40 && bixLanGetState() != BIX_LAN_ST_LEAVE_BY_PORTAL; i++) Frame();
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_LEAVE_BY_PORTAL);
}

// The leave question: no clears the event bit; yes in the plaza opens the portal home.
TEST_F(CoopState, TheLeaveQuestionInThePlaza) {
  kmwemSetPlayerMapID(BIX_LAN_MAP_PLAZA);
  bixLanSetState(BIX_LAN_ST_IN_PLAZA);
  kmbixLanAskLeave();
  EXPECT_EQ(DialogLine(0), "吉吉島に戻りますか？");
  EXPECT_EQ(kmhobiGetDialog2Select(), 1) << "the cursor starts on no";
  Frame();
  EXPECT_TRUE(kmStatusFlags & KM_STATUS_EVENT) << "held while the question is up";
  Frame(QUJ_PAD_CIRCLE);
  EXPECT_FALSE(kmStatusFlags & KM_STATUS_EVENT);
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_IN_PLAZA);
  EXPECT_EQ(module_.leaveQuestion, 0);

  CloseDialog();
  kmbixLanAskLeave();
  kmhobiSetDialog2Select(1);  // yes
  Frame(QUJ_PAD_CIRCLE);
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_PORTAL_HOME);
}

// At the start a partner's island passes on what the own one lacks: a tree seed and a fruit from an
// island of another sex or blood type, a butterfly from one of another star sign. Back in the plaza the
// three messages come one at a time, each after the last one closed, before the plaza's script.
TEST_F(CoopState, APartnersIslandPassesOnASeedAFruitAndAButterfly) {
  module_.ownSlot = 0;
  Member(0, BIX_PEER_IN_ROOM, 2, "ME", ownMac_);
  Member(1, BIX_PEER_IN_ROOM, 2, "YOU");
  PeerInfo& own = module_.peers[0];
  PeerInfo& other = module_.peers[1];
  own.card.sex = 0;
  own.card.blood = 0;
  own.card.horoscope = 3;
  other.card.sex = 1;
  other.card.blood = 2;
  other.card.horoscope = 7;
  other.profile[3] = 5;  // tree kind: blood type 2 x 2 + sex 1
  other.profile[4] = 7;  // star sign
  other.profile[5] = 6;  // extra fruit kind
  kmbixSetTreeKindFlag(5, 0);
  kmvoraSetFruitFlagValue(6, 0);
  kmbixSetDempaFlag(7, 0);
  bixLanChooseDempa();
  EXPECT_EQ(kmbixGetTreeKindFlag(5), 1);
  EXPECT_EQ(kmvoraGetFruitFlag(6), 1);
  EXPECT_EQ(kmbixGetDempaFlag(7), 1);
  const std::string fruit = bixLanItemName(9);
  const std::string lines[3][2] = {{"YOUの島から", "新たな育つ木の種が飛んできた！"},
                                   {"YOUの島から", fruit + "が伝わった！"},
                                   {"YOUの島から", "新種の蝶々が飛んできた！"}};
  kmwemSetPlayerMapID(BIX_LAN_MAP_PLAZA);
  bixLanSetState(BIX_LAN_ST_PLAZA_ARRIVED);
  Frame();  // the wipe opens
  for (const auto& want : lines) {
    Frame();
    EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_PLAZA_ARRIVED);
    EXPECT_EQ(DialogLine(0), want[0]);
    EXPECT_EQ(DialogLine(1), want[1]);
    CloseDialog();
  }
  // Passed on once: a second start with the same partner brings nothing new.
  bixLanChooseDempa();
  EXPECT_EQ(module_.dempaTree, 0);
  EXPECT_EQ(module_.dempaFruit, -1);
  EXPECT_EQ(module_.dempaButterfly, 0);
}

}  // namespace
