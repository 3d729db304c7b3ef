// Co-op island play between consoles of this process over an in-process hub in lockstep: each console
// has its own link, module record, belongings and place on the map; a frame ends on every console at
// once, then each runs its co-op frame (the player records sent and received, the own action's step).
// The hand-overs are checked by counting the items on every side, also through a hub that loses,
// doubles and reorders the records and with a console killed in the middle of a hand-over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "coop/LockstepFrame.h"
#include "game/coop/bixLanAvatar.h"
#include "game/coop/bixLanIsland.h"
#include "game/coop/bixLanLink.h"
#include "game/coop/bixLanPlay.h"
#include "game/coop/bixLanRock.h"
#include "game/coop/bixLanState.h"
#include "game/events/bixUtil.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujPad.h"
#include "game/field/qujPlayer.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/state/bixSaveData.h"
#include "game/state/hobiBottleMail.h"
#include "game/state/wemGameData.h"
#include "game/state/wemItem.h"
#include "game/state/wemPlayData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoMem.h"
#include "gxo/GxoSystem.h"
#include "gxo/gxo3d/Gxo3DObject.h"
#include "gxo/kmMain.h"
#include "platform/PlatformAdhoc.h"
#include "platform/PlatformAdhocHub.h"

namespace {

constexpr int32_t kItem = 3;  // an item of the sample item table

struct Console {
  std::shared_ptr<PlatformAdhocConsole> link;
  std::unique_ptr<bixLanModule> module;
  std::vector<uint8_t> save;  // the belongings and the rest of the game data
  uint8_t mac[6];
  K5WVector pos{};
  float rot = 0.0f;
  uint32_t pad = 0;     // pressed on the next frame
  uint32_t status = 0;  // the console's kmStatusFlags
  bool killed = false;
  std::string messages;  // every message window text, one a line
};

class CoopPlay : public ::testing::Test {
 protected:
  // The consoles run without the program's 3D layer, as in a new process: the objects, model cache and
  // memory sections an earlier test's field built are let go, so no item object gets a model that
  // only frames would free.
  void SetUp() override {
    Gxo3DObjectStartUp();
    GxoReleaseMemSections();
  }
  void TearDown() override {
    for (auto& c : consoles_) {
      if (c->killed) continue;
      Use(*c);
      bixLanPdpDelete(1);
      bixLanAdhocDisconnect();
      bixLanNetTerm();
    }
    PlatformAdhocUse(nullptr);
    bixLanUseModule(nullptr);
    kmStatusFlags = 0;
  }
  void Use(Console& c) {
    PlatformAdhocUse(c.link);
    bixLanUseModule(c.module.get());
  }
  // The blocks of game data each console has its own of: the belongings, the money, the play counts,
  // the mini events' record and the rest.
  static std::vector<std::pair<uint8_t*, size_t>> Blocks() {
    std::vector<std::pair<uint8_t*, size_t>> blocks;
    for (void* (*get)(int32_t*) : {kmwemGetSaveGameData, kmwemGetSavePlayerItem, kmwemGetSavePlayerItemHidden,
                                   kmwemGetSavePlayerData, kmwemGetSavePlayData, kmbixGetSaveData}) {
      int32_t size = 0;
      auto* data = static_cast<uint8_t*>(get(&size));
      blocks.emplace_back(data, size_t(size));
    }
    return blocks;
  }
  void Load(Console& c) {
    size_t at = 0;
    for (auto [data, size] : Blocks()) {
      std::memcpy(data, c.save.data() + at, size);
      at += size;
    }
  }
  void Store(Console& c) {
    c.save.clear();
    for (auto [data, size] : Blocks()) c.save.insert(c.save.end(), data, data + size);
  }
  // `n` consoles in play on map 91, each holding `items` of the item.
  template <class Hub>
  void Start(Hub& hub, int n, int32_t items) {
    for (int i = 0; i < n; i++) {
      auto c = std::make_unique<Console>();
      const uint8_t mac[6] = {0x02, 0, 0, 0, 0, uint8_t(0x20 + i)};
      std::memcpy(c->mac, mac, 6);
      c->link = PlatformAdhocNewConsole(mac, hub.address());
      c->module = std::make_unique<bixLanModule>();
      c->pos = K5WVector{100.0f * float(i), 0.0f, 400.0f, 1.0f};  // apart
      consoles_.push_back(std::move(c));
    }
    for (int i = 0; i < n; i++) {
      Console& c = *consoles_[i];
      Use(c);
      bixLanStartUp();
      sceNetTerm();  // the network library is process-wide: each console starts it anew
      ASSERT_EQ(net_init(), 0);
      ASSERT_EQ(PlatformAdhocConnect(c.module->group), 0);
      bixLanModule* m = c.module.get();
      for (int s = 0; s < n; s++) {
        PeerInfo& e = m->peers[s];
        e.state = BIX_PEER_IN_ROOM;
        std::memcpy(e.mac, consoles_[s]->mac, 6);
        e.card.name[0] = 'P';
        e.card.name[1] = char('0' + s);
      }
      std::memcpy(m->ownMac, c.mac, 6);
      m->ownSlot = i;
      m->child = i > 0;
      m->state = BIX_LAN_ST_ARRIVING;
      while (kmwemCountPlayerItem(kItem) > 0) kmwemDelPlayerItemOne(kItem);
      for (int k = 0; k < items; k++) kmwemAddPlayerItemOne(kItem);
      Store(c);
      bixLanBeginPlay();
      bixLanSetState(BIX_LAN_ST_PLAY);
    }
  }
  void Place(Console& c, float x, float z, float rot) {
    c.pos = K5WVector{x, 0.0f, z, 1.0f};
    c.rot = rot;
  }
  // Two consoles face to face, 40 units apart, away from the others.
  void FaceToFace(Console& a, Console& b, float x) {
    for (float rot : {0.0f, 3.1416f}) {
      const K5WVector pa{x, 0.0f, 0.0f, 1.0f}, pb{x, 0.0f, 40.0f, 1.0f};
      const K5WVector ra{0.0f, rot, 0.0f, 0.0f}, rb{0.0f, rot + 3.1416f, 0.0f, 0.0f};
      if (kmbixIsInFrontOf(&pa, &ra, &pb, 64.0f) && kmbixIsInFrontOf(&pb, &rb, &pa, 64.0f)) {
        Place(a, pa.x, pa.z, rot);
        Place(b, pb.x, pb.z, rot + 3.1416f);
        return;
      }
    }
    ADD_FAILURE() << "no facing rotation";
  }
  // Every console ends the frame; then each runs its co-op frame with its own belongings and place.
  void Step(int frames = 1) {
    RunLockstepFrames(consoles_, &frame_, frames, [this](Console& c) {
      Use(c);
      Load(c);
      qujPadState.pressed[0] = c.pad;
      c.pad = 0;
      kmStatusFlags = c.status;
      c.module->message[0] = 0;
      // The play state's frame. The partners' figures share the test's one stand-in character with the
      // player (no field is loaded), so the player is placed after they have moved.
      bixLanExchangePlayers();
      qujPlayerSetPosNow(&c.pos);
      qujPlayerSetRotY(c.rot);
      bixLanIslandProc();
      bixLanUpdateLeaving();
      // The windows are the process's own: each console's texts are noted, its dialogs closed.
      if (c.module->message[0]) c.messages.append(c.module->message).append("\n");
      CloseDialogs();
      qujPadState.pressed[0] = 0;
      c.status = kmStatusFlags;
      Store(c);
    });
  }
  static void CloseDialogs() {
    kmhobiCloseDialog2();
    for (int i = 0; i < 60 && hobiGetDialogStat() != HOBI_DIALOG_NONE; i++) hobiDialogUpdate();
  }
  int32_t Items(Console& c) {
    Load(c);
    return kmwemCountPlayerItem(kItem);
  }
  int32_t Action(Console& c) { return c.module->action; }

  // Two consoles face to face, the first about to give; the hub is the test's.
  void StartPair(PlatformAdhocHub& hub, int32_t items) {
    ASSERT_NE(hub.port(), 0);
    Start(hub, 2, items);
    FaceToFace(*consoles_[0], *consoles_[1], 0.0f);
    Use(*consoles_[0]);
    Load(*consoles_[0]);
  }

  std::vector<std::unique_ptr<Console>> consoles_;
  uint32_t frame_ = 0;
};

// The giver holds the item out, the taker comes up and presses circle, the giver says yes: one item
// leaves the giver and one reaches the taker, and each is told.
TEST_F(CoopPlay, AnItemIsHandedOverFaceToFace) {
  PlatformAdhocHub hub(true);
  StartPair(hub, 3);
  Console& giver = *consoles_[0];
  Console& taker = *consoles_[1];
  kmbixLanGiveItem(kItem);
  Step(12);
  EXPECT_EQ(Action(giver), BIX_LAN_ACT_ITEM_HELD_OUT);
  // Both consoles draw the item the giver holds out, and nothing in the taker's hands.
  for (Console* c : {&giver, &taker}) {
    const int32_t held = c->module->heldObject[0];
    ASSERT_GE(held, 0);
    EXPECT_EQ(kmtezItemObjectGetVisibleFlag(held), 1);
    EXPECT_EQ(c->module->heldObject[1], -1);
  }
  taker.pad = QUJ_PAD_CIRCLE;
  Step(30);
  EXPECT_EQ(Action(taker), BIX_LAN_ACT_ITEM_TAKER_WAIT) << taker.messages;
  EXPECT_EQ(Action(giver), BIX_LAN_ACT_ITEM_CONFIRM);
  giver.pad = QUJ_PAD_CIRCLE;  // yes
  // The taker takes the giver's item object over once it sees the item given: the item leaves the
  // giver's hands and is in the taker's, until the taker puts it away.
  bool takenOver = false;
  for (int f = 0; f < 60; f++) {
    const int32_t before = taker.module->heldObject[0];
    Step();
    if (before >= 0 && taker.module->heldObject[0] == -1 && taker.module->heldObject[1] == before) takenOver = true;
  }
  EXPECT_TRUE(takenOver);
  for (Console* c : {&giver, &taker})
    for (int slot = 0; slot < 2; slot++) EXPECT_EQ(c->module->heldObject[slot], -1) << "put away";
  EXPECT_EQ(Items(giver), 2) << giver.messages;
  EXPECT_EQ(Items(taker), 4) << taker.messages;
  const std::string name = bixLanItemName(kItem);
  EXPECT_NE(giver.messages.find("P1さんに<n>" + name + "を渡しました"), std::string::npos) << giver.messages;
  EXPECT_NE(taker.messages.find("P0さんから<n>" + name + "を受け取りました"), std::string::npos) << taker.messages;
  EXPECT_EQ(Action(giver), BIX_LAN_ACT_FREE);
  EXPECT_EQ(Action(taker), BIX_LAN_ACT_FREE);
}

// The same with the own name card: the taker keeps the giver's card among its received cards.
TEST_F(CoopPlay, ANameCardIsHandedOverAndKept) {
  PlatformAdhocHub hub(true);
  StartPair(hub, 0);
  Console& giver = *consoles_[0];
  Console& taker = *consoles_[1];
  const int32_t cards = kmhobiGetNCBNum();
  kmbixLanGiveNameCard();
  Step(12);
  taker.pad = QUJ_PAD_CIRCLE;
  Step(30);
  giver.pad = QUJ_PAD_CIRCLE;
  Step(60);
  ASSERT_EQ(kmhobiGetNCBNum(), cards + 1);
  EXPECT_STREQ(kmhobiGetNCBName(cards), "P0");
  EXPECT_NE(giver.messages.find("P1さんに名刺を渡しました"), std::string::npos) << giver.messages;
  EXPECT_NE(taker.messages.find("P0さんから<n>名刺を受け取りました"), std::string::npos) << taker.messages;
}

// Five consoles through a hub that loses a fifth of the records, doubles some and reorders them; pair
// after pair tries a hand-over. Every item is counted on every side after each try: one leaves the
// giver exactly when one reaches the taker. One taker is killed while the giver's question is up: the
// giver keeps its item, and the others go on handing items over.
TEST_F(CoopPlay, HandOversHappenExactlyOnceThroughALossyLinkAndAKill) {
  PlatformAdhocHubFaults faults;
  faults.seed = 11;
  faults.lossPercent = 20;
  faults.duplicatePercent = 5;
  faults.reorder = true;
  PlatformAdhocHub hub(true, faults);
  ASSERT_NE(hub.port(), 0);
  Start(hub, 5, 4);
  const int kKillRound = 5;
  int handed = 0;
  for (int round = 0; round < 10; round++) {
    std::vector<Console*> alive;
    for (auto& c : consoles_)
      if (!c->killed) alive.push_back(c.get());
    Console& giver = *alive[size_t(round) % alive.size()];
    Console& taker = *alive[size_t(round + 1) % alive.size()];
    for (size_t i = 0; i < alive.size(); i++) Place(*alive[i], 100.0f * float(i), 400.0f, 0.0f);
    FaceToFace(giver, taker, 100.0f);
    std::vector<int32_t> before;
    for (Console* c : alive) before.push_back(Items(*c));
    Use(giver);
    Load(giver);
    kmbixLanGiveItem(kItem);
    Store(giver);
    bool killed = false;
    for (int f = 0; f < 240; f++) {
      if (f > 10 && Action(giver) == 0 && Action(taker) == 0 && giver.module->dealTaker < 0) break;
      if (Action(taker) == 0 && f % 8 == 0) taker.pad = QUJ_PAD_CIRCLE;
      if (Action(giver) == 9) {
        if (round == kKillRound && !killed) {
          hub.Kill(taker.mac);
          taker.killed = killed = true;
        }
        giver.pad = QUJ_PAD_CIRCLE;
      }
      Step();
    }
    // Apart again; the giver's offer settles (a killed taker times out).
    Place(giver, 300.0f, 250.0f, 0.0f);
    for (int f = 0; f < 400 && (giver.module->dealTaker >= 0 || Action(giver) != 0); f++) {
      if (Action(giver) == 5 && f % 8 == 0) giver.pad = QUJ_PAD_CROSS;  // the offer withdrawn
      Step();
    }
    ASSERT_EQ(giver.module->dealTaker, -1) << "round " << round;
    std::vector<int32_t> after;
    for (Console* c : alive) after.push_back(Items(*c));
    int32_t lost = 0, got = 0;
    for (size_t i = 0; i < alive.size(); i++) {
      const int32_t d = after[i] - before[i];
      if (alive[i] == &giver) {
        lost = -d;
      } else if (alive[i] == &taker) {
        got = d;
      } else {
        EXPECT_EQ(d, 0) << "round " << round << " console " << i;
      }
    }
    if (round == kKillRound) {
      EXPECT_EQ(lost, 0) << "the giver keeps the item its killed taker never took";
    } else {
      EXPECT_EQ(lost, got) << "round " << round;
      EXPECT_TRUE(lost == 0 || lost == 1) << "round " << round;
      handed += lost;
    }
  }
  EXPECT_GE(handed, 5) << "most tries hand the item over";
}

// The taker is cut off (nothing to or from it; both consoles still run) before the exchange and then
// at every other frame of it, from the giver's question to after the taker has put the item away. Each
// side settles on its own once the other has timed out, and the items are counted on both sides: the
// item is never on both. It stays with the giver when the cut came before the giver saw the taker take
// it up, and reaches the taker once the taker saw it given; only a cut between those two (a record's
// way) loses it.
TEST_F(CoopPlay, ACutAtAnyStepOfAHandOverNeverDoublesTheItem) {
  int kept = 0, handed = 0, lost = 0;
  for (int cut = 0; cut <= 40; cut += cut < 16 ? 16 : 2) {
    PlatformAdhocHub hub(true);
    StartPair(hub, 3);
    Console& giver = *consoles_[0];
    Console& taker = *consoles_[1];
    kmbixLanGiveItem(kItem);
    Store(giver);
    Step(12);
    taker.pad = QUJ_PAD_CIRCLE;
    for (int f = 0; f < 330; f++) {
      if (f == cut) hub.Partition(taker.mac, true);
      if (Action(giver) == BIX_LAN_ACT_ITEM_CONFIRM) giver.pad = QUJ_PAD_CIRCLE;  // yes
      Step();
    }
    ASSERT_EQ(giver.module->dealTaker, -1) << "cut " << cut << ": the giver's offer settled";
    // Both start with three.
    const int32_t g = Items(giver), t = Items(taker);
    ASSERT_FALSE(g == 3 && t == 4) << "cut " << cut << ": the item on both sides\n"
                                   << giver.messages << "--\n"
                                   << taker.messages;
    if (g == 3 && t == 3)
      kept++;
    else if (g == 2 && t == 4)
      handed++;
    else if (g == 2 && t == 3)
      lost++;
    else
      ADD_FAILURE() << "cut " << cut << ": giver " << g << ", taker " << t;
    TearDown();
    consoles_.clear();
  }
  EXPECT_GT(kept, 0);
  EXPECT_GT(handed, 0);
  EXPECT_LE(lost, 2) << "only within a record's way";
}

// The owner started without a guest its table no longer holds (dropped before the start: its goodbye
// never came), while another guest started from an earlier table that still holds it. The owner's
// records say the owner has lost it, so that guest lets it go at once, told it went back to the plaza,
// instead of waiting for records that never come and calling the link to it cut.
TEST_F(CoopPlay, APlayerTheOwnerDroppedBeforeTheStartIsGoneForEveryone) {
  PlatformAdhocHub hub(true);
  Start(hub, 3, 0);
  Console& owner = *consoles_[0];
  Console& guest = *consoles_[1];
  Console& dropped = *consoles_[2];
  hub.Kill(dropped.mac);
  dropped.killed = true;
  Use(owner);
  DelPeerInfo(2);
  Step(40);
  EXPECT_NE(guest.messages.find("P2さんは<n>集いの広場に帰りました"), std::string::npos) << guest.messages;
  EXPECT_EQ(guest.messages.find("通信が切れました"), std::string::npos) << guest.messages;
  EXPECT_EQ(guest.module->peers[2].state, BIX_PEER_FREE);
  EXPECT_EQ(guest.module->peers[0].state, BIX_PEER_IN_ROOM) << "the owner stays";
  EXPECT_EQ(owner.messages, "");
}

// Two players hit the rock of area 1 (strength 5, reward 100): three hits and two. When the records
// carry the sum to the strength, both see it broken and each is paid its share (60 and 40) with the
// message.
TEST_F(CoopPlay, ARockBrokenTogetherPaysEachItsShare) {
  PlatformAdhocHub hub(true);
  ASSERT_NE(hub.port(), 0);
  Start(hub, 2, 0);
  const int32_t hits[2] = {3, 2};
  std::vector<int32_t> money, rocks, broken;
  for (int i = 0; i < 2; i++) {
    Console& c = *consoles_[size_t(i)];
    Use(c);
    Load(c);
    kmwemSetPlayerMapID(BIX_LAN_MAP_FIRST_AREA + 1);
    money.push_back(kmwemGetPlayerMoney());
    rocks.push_back(kmbixGetRockCount());
    broken.push_back(kmwemGetPlayCounter(WEM_PLAY_COUNT_ROCK));
    Store(c);
    c.module->peers[0].rockKind[1] = 1;
    c.module->peers[0].rockStrength[1] = 5;
    c.module->peers[0].rockReward[1] = 100;
    c.module->players[i].hits[1] = uint8_t(hits[i]);
  }
  Step(30);
  const int32_t share[2] = {60, 40};
  for (int i = 0; i < 2; i++) {
    Console& c = *consoles_[size_t(i)];
    Use(c);
    Load(c);
    EXPECT_EQ(c.module->players[i].broken[1], 1) << i;
    EXPECT_EQ(kmwemGetPlayerMoney() - money[size_t(i)], share[i]) << i;
    EXPECT_EQ(kmbixGetRockCount() - rocks[size_t(i)], 1) << i;  // each island counts the rock once
    EXPECT_EQ(kmwemGetPlayCounter(WEM_PLAY_COUNT_ROCK) - broken[size_t(i)], 1) << i;
    EXPECT_NE(c.messages.find("岩を破壊した<n>" + std::to_string(share[i]) + "ｚを得た"), std::string::npos)
        << c.messages;
  }
}

}  // namespace
