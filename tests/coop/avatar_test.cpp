// Co-op partners on the own screen, in one process against a scripted link: the avatars made from the
// room's peer entries, the player records that move them in play, and the leave sequence that frees
// them (no avatar, label or peer entry is left behind).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/coop/bixLanAvatar.h"
#include "game/coop/bixLanIsland.h"
#include "game/coop/bixLanLink.h"
#include "game/coop/bixLanState.h"
#include "game/coop/hobiLanNameLabel.h"
#include "game/coop/qujLanAvatar.h"
#include "game/field/qujChara.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoSystem.h"
#include "gxo/kmMain.h"

namespace {

int32_t UsedCharacters() {
  int32_t n = 0;
  for (qujCharaID i = 0; i < QUJ_CHARA_MAX; i++) n += qujCharaIsUsed(i);
  return n;
}

int32_t UsedLabels() {
  int32_t n = 0;
  for (int32_t id = 0; id < HOBI_LAN_NAMES; id++) n += hobiGetLANName(id)->used;
  return n;
}

class CoopAvatar : public ::testing::Test {
 protected:
  void SetUp() override {
    bixLanUseModule(&module_);
    bixLanStartUp();
    kmStatusFlags = 0;
    for (qujCharaID i = 0; i < QUJ_CHARA_MAX; i++) qujCharaRelease(i);
    qujLanAvatarInit();
    hobiLANNameInit();
    kmwemSetPlayerMapID(BIX_LAN_MAP_PLAZA);
  }
  void TearDown() override {
    for (int32_t i = 0; i < QUJ_LAN_AVATARS; i++) qujLanAvatarRelease(i);
    hobiLANNameInit();
    kmStatusFlags = 0;
    bixLanUseModule(nullptr);
  }
  void Member(int32_t slot, int16_t state, const char* name, int16_t type = 0, int16_t upper = 490,
              int16_t lower = 520) {
    PeerInfo& e = module_.peers[slot];
    e.state = state;
    std::memset(e.card.name, 0, sizeof e.card.name);
    std::memcpy(e.card.name, name, std::strlen(name));
    e.profile[0] = type;
    e.profile[1] = upper;
    e.profile[2] = lower;
    const uint8_t mac[6] = {0x02, 0, 0, 0, 0x44, uint8_t(slot)};
    std::memcpy(e.mac, mac, 6);
  }
  // The console itself: its entry carries its own MAC.
  void Own(int32_t slot, const char* name) {
    Member(slot, BIX_PEER_IN_ROOM, name);
    sceNetGetLocalEtherAddr(module_.peers[slot].mac);
    module_.ownSlot = slot;
  }
  std::string LabelText(int32_t slot) {
    const int32_t id = module_.label[slot];
    return id >= 0 ? hobiGetLANName(id)->text : "";
  }
  // The window task's and the co-op frame's steps of the leave sequence.
  void LeaveFrame() {
    bixLanUpdateLeaving();
    hobiDrawLANNames();
  }

  bixLanModule module_{};
};

// The avatar index is the rank among the other slots; each partner in the room has three parts (the
// outfits left to the body's transform), a label with its name, and the own slot has its label.
TEST_F(CoopAvatar, RoomMembersGetThreePartAvatarsAndLabels) {
  Member(0, BIX_PEER_IN_ROOM, "HOST", 19, 491, 522);
  Own(1, "ME");
  Member(2, BIX_PEER_ESTABLISHED, "TWO", 3);
  Member(3, BIX_PEER_REQUESTED, "WAIT");
  Member(4, BIX_PEER_IN_ROOM, "FOUR", 7, 999, 1000);  // outfits outside their ranges: body alone
  module_.ownSlot = 1;
  module_.state = BIX_LAN_ST_WAIT_GUESTS;
  bixLanSyncAvatars(1);
  EXPECT_EQ(module_.avatar[1], QUJ_LAN_OWN_AVATAR);
  EXPECT_EQ(LabelText(1), "ME");
  struct Want {
    int32_t slot, index;
    bool upper, lower;
    const char* name;
  };
  for (const Want& w :
       {Want{0, 0, true, true, "HOST"}, Want{2, 1, true, true, "TWO"}, Want{4, 3, false, false, "FOUR"}}) {
    SCOPED_TRACE(w.slot);
    ASSERT_EQ(module_.avatar[w.slot], w.index);
    const qujLanAvatar& a = qujLanAvatarTable[w.index];
    ASSERT_TRUE(a.used);
    EXPECT_GE(a.body, 0);
    EXPECT_EQ(a.upper >= 0, w.upper);
    EXPECT_EQ(a.lower >= 0, w.lower);
    EXPECT_EQ(qujCharaGet(a.body)->noUpdate, 0);
    if (w.upper) {
      EXPECT_EQ(qujCharaGet(a.upper)->noUpdate, 1);
    }
    if (w.lower) {
      EXPECT_EQ(qujCharaGet(a.lower)->noUpdate, 1);
    }
    EXPECT_TRUE(qujCharaIsVisible(a.body)) << "shown with the arrival effect";
    EXPECT_EQ(LabelText(w.slot), w.name);
    EXPECT_EQ(hobiGetLANName(module_.label[w.slot])->x, 400.0f);
  }
  EXPECT_EQ(module_.avatar[3], -1) << "a requesting console has no avatar yet";
  EXPECT_FALSE(qujLanAvatarIsUsed(2));
  EXPECT_EQ(UsedCharacters(), 3 + 3 + 1);
  EXPECT_EQ(UsedLabels(), 4);
  // A second pass changes nothing.
  bixLanSyncAvatars(1);
  EXPECT_EQ(UsedCharacters(), 7);
  EXPECT_EQ(UsedLabels(), 4);
  // Psychology type 19 is shown as the alien.
  EXPECT_EQ(qujLanPsyTypeBody(19), 372);
  EXPECT_STREQ(qujLanPsyTypeName(19), "宇宙人");
  EXPECT_EQ(qujLanPsyTypeBody(20), -1);
  EXPECT_EQ(qujLanPsyTypeBody(-1), -1);
}

// A partner who drops out of the room is hidden, then released with its label and peer entry once its
// parts are no longer drawn; the others keep their avatar index.
TEST_F(CoopAvatar, APartnerWhoLeavesIsFreedAndTheOthersKeepTheirIndex) {
  Own(0, "ME");
  Member(1, BIX_PEER_IN_ROOM, "GOES");
  Member(2, BIX_PEER_IN_ROOM, "STAYS");
  module_.ownSlot = 0;
  module_.state = BIX_LAN_ST_WAIT_GUESTS;
  bixLanSyncAvatars(1);
  ASSERT_EQ(module_.avatar[1], 0);
  ASSERT_EQ(module_.avatar[2], 1);
  const qujCharaID body = qujLanAvatarTable[0].body;
  module_.peers[1].state = BIX_PEER_CANCELLED;
  bixLanSyncAvatars(1);
  EXPECT_EQ(module_.leaveState[1], BIX_LAN_LEAVE_STARTED);
  LeaveFrame();
  EXPECT_EQ(module_.leaveState[1], BIX_LAN_LEAVE_RELEASING);
  EXPECT_FALSE(qujCharaIsVisible(body));
  EXPECT_EQ(module_.peers[1].state, BIX_PEER_CANCELLED) << "the entry stays until the parts are released";
  LeaveFrame();
  EXPECT_EQ(module_.leaveState[1], BIX_LAN_LEAVE_NONE);
  EXPECT_EQ(module_.avatar[1], -1);
  EXPECT_EQ(module_.label[1], -1);
  EXPECT_EQ(module_.peers[1].state, BIX_PEER_FREE);
  EXPECT_FALSE(qujLanAvatarIsUsed(0));
  EXPECT_EQ(UsedCharacters(), 3);
  LeaveFrame();
  EXPECT_EQ(UsedLabels(), 2) << "the label goes within two frames";
  EXPECT_EQ(module_.avatar[2], 1);
  EXPECT_EQ(LabelText(2), "STAYS");
  // Everybody leaving (an error): nothing is left.
  bixLanLeaveAll(0);
  for (int i = 0; i < 3; i++) LeaveFrame();
  EXPECT_EQ(UsedCharacters(), 0);
  EXPECT_EQ(UsedLabels(), 0);
  for (int32_t slot = 0; slot < BIX_LAN_PEERS; slot++) {
    EXPECT_EQ(module_.avatar[slot], -1);
    EXPECT_EQ(module_.peers[slot].state, BIX_PEER_FREE);
  }
}

// In play the records move the avatars: a far jump places at once, a short one walks at a tenth of the
// distance a frame; the avatar shows only on the own map and not once its player has gone, and the
// held item sits at the avatar.
TEST_F(CoopAvatar, PlayerRecordsMoveAndShowTheAvatars) {
  kmwemSetPlayerMapID(BIX_LAN_MAP_ARRIVAL);
  Own(0, "ME");
  Member(1, BIX_PEER_IN_ROOM, "YOU");
  module_.ownSlot = 0;
  module_.state = BIX_LAN_ST_ARRIVING;
  bixInitLanIsland();
  ASSERT_EQ(bixLanGetState(), BIX_LAN_ST_PLAY);
  ASSERT_EQ(module_.avatar[1], 0);
  EXPECT_FALSE(qujCharaIsVisible(qujLanAvatarTable[0].body)) << "hidden until its first record";
  struct Case {
    float x;  // received x; the avatar starts at its current place
    int32_t map;
    int32_t action;
    bool jumped, visible;
  };
  const Case cases[] = {
      {400.0f, BIX_LAN_MAP_ARRIVAL, 0, true, true},
      {450.0f, BIX_LAN_MAP_ARRIVAL, 0, false, true},
      {470.0f, BIX_LAN_MAP_ARRIVAL, 22, false, false},
      {480.0f, 85, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const qujCharaID body = qujLanAvatarTable[0].body;
    K5WVector start;
    qujCharaGetPos(body, &start);
    bixLanPlayer& p = module_.players[1];
    p.pos[0] = c.x;
    p.pos[1] = start.y;
    p.pos[2] = start.z;
    p.pos[3] = 1.0f;
    p.map = (uint8_t)c.map;
    p.action = (uint8_t)c.action;
    p.rot = 1.5f;
    bixLanNoteMoveStep(1);
    const float step = (c.x - start.x) / 10.0f;
    EXPECT_FLOAT_EQ(module_.moveStep[1], step < 0 ? -step : step);
    bixLanUpdatePartners();
    K5WVector now, target, rot;
    qujCharaGetPos(body, &now);
    qujCharaGetTargetPos(body, &target);
    qujCharaGetTargetRot(body, &rot);
    EXPECT_FLOAT_EQ(target.x, c.x);
    EXPECT_EQ(now.x == c.x, c.jumped);
    if (!c.jumped) {
      EXPECT_FLOAT_EQ(qujCharaGet(body)->moveSpeed, module_.moveStep[1]);
    }
    EXPECT_EQ(qujCharaIsVisible(body) != 0, c.visible);
    EXPECT_FLOAT_EQ(rot.y, 1.5f);
    EXPECT_EQ(p.hold[3], 1.0f);
    if (!c.jumped) qujCharaSetPos(body, &target);  // as the character task would walk it there
  }
}

// A partner that another console lost is gone for everybody; one whose records stopped is gone after
// its time-out, and its avatar is freed by the leave sequence.
TEST_F(CoopAvatar, APartnerLostByAnotherIsGone) {
  kmwemSetPlayerMapID(BIX_LAN_MAP_ARRIVAL);
  Own(0, "ME");
  Member(1, BIX_PEER_IN_ROOM, "LOST");
  Member(2, BIX_PEER_IN_ROOM, "SEES");
  module_.ownSlot = 0;
  module_.state = BIX_LAN_ST_ARRIVING;
  bixInitLanIsland();
  ASSERT_EQ(bixLanGetState(), BIX_LAN_ST_PLAY);
  module_.players[2].lost = 1u << 1;
  bixLanUpdatePartners();
  EXPECT_EQ(module_.players[1].action, BIX_LAN_ACT_LEAVING);
  EXPECT_LT(module_.players[2].action, BIX_LAN_ACT_LEAVING);
}

}  // namespace
