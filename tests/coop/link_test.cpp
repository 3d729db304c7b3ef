// Co-op connection and matching between consoles of this process over an in-process hub in lockstep:
// each console has its own link and its own module record; a frame ends on every console at once,
// then each drains its matching events and runs the room's steps on the main thread.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "coop/LockstepFrame.h"
#include "game/coop/bixLanAvatar.h"
#include "game/coop/bixLanLink.h"
#include "game/coop/bixLanState.h"
#include "gxo/GxoSystem.h"
#include "platform/PlatformAdhoc.h"
#include "platform/PlatformAdhocHub.h"

namespace {

struct Console {
  std::shared_ptr<PlatformAdhocConsole> link;
  std::unique_ptr<bixLanModule> module;
  uint8_t mac[6];
  int32_t tables = 0;   // peer tables taken (child)
  bool killed = false;  // the hub removed it: it no longer ends frames
};

// The hub program, started with its options; its standard input steers it and ends it when closed.
class HubProgram {
 public:
  explicit HubProgram(const std::vector<std::string>& options) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      std::vector<char*> argv{const_cast<char*>(QUJ_ADHOC_HUB_PROGRAM)};
      for (const std::string& o : options) argv.push_back(const_cast<char*>(o.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    steer_ = fdopen(in[1], "w");
    FILE* port = fdopen(out[0], "r");
    unsigned n = 0;
    if (port && std::fscanf(port, "%u", &n) == 1) port_ = uint16_t(n);
    if (port) std::fclose(port);
  }
  ~HubProgram() {
    if (steer_) std::fclose(steer_);
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
  uint16_t port() const { return port_; }
  void Say(const std::string& line) {
    std::fprintf(steer_, "%s\n", line.c_str());
    std::fflush(steer_);
  }

 private:
  pid_t pid_ = -1;
  FILE* steer_ = nullptr;
  uint16_t port_ = 0;
};

class CoopLink : public ::testing::Test {
 protected:
  void TearDown() override {
    for (auto& c : consoles_) {
      Use(*c);
      bixLanMatchingTerm();
      bixLanPdpDelete(0);
      bixLanAdhocDisconnect();
      bixLanNetTerm();
    }
    PlatformAdhocUse(nullptr);
    bixLanUseModule(nullptr);
  }
  void Use(Console& c) {
    PlatformAdhocUse(c.link);
    bixLanUseModule(c.module.get());
  }
  // A console brought up to matching: a parent waits for guests, a child looks for rooms.
  template <class Hub>
  Console& Add(Hub& hub, bool child) {
    auto c = std::make_unique<Console>();
    const uint8_t mac[6] = {0x02, 0, 0, 0, 0, uint8_t(0x10 + consoles_.size())};
    std::memcpy(c->mac, mac, 6);
    c->link = PlatformAdhocNewConsole(mac, hub.address());
    c->module = std::make_unique<bixLanModule>();
    Use(*c);
    bixLanStartUp();
    c->module->child = child ? 1 : 0;
    sceNetTerm();  // the network library is process-wide: each console of the test starts it anew
    EXPECT_EQ(net_init(), 0);
    EXPECT_EQ(PlatformAdhocConnect(c->module->group), 0);
    EXPECT_EQ(bixLanMatchingInit(), 0);
    EXPECT_GT(bixLanPdpCreate(0), 0);
    bixLanSetState(child ? BIX_LAN_ST_CHOOSE_ROOM : BIX_LAN_ST_WAIT_GUESTS);
    consoles_.push_back(std::move(c));
    return *consoles_.back();
  }
  // Every console ends the frame; then each runs its co-op frame.
  void Step(int frames = 1) {
    RunLockstepFrames(consoles_, &frame_, frames, [this](Console& c) {
      Use(c);
      bixLanDrainMatchingEvents();
      bixLanUpdateLeaving();
      bixLanModule* m = c.module.get();
      if (m->matchingId == 0) return;
      if (!m->child) {
        bixLanCancelDenied();
        for (int32_t s = 1; s < BIX_LAN_PEERS; s++) {
          if (m->peers[s].state == BIX_PEER_REQUESTED) bixLanSelectGuest(s, &m->ownProfile);
          if (m->peers[s].state == BIX_PEER_ESTABLISHED) m->peers[s].state = BIX_PEER_IN_ROOM;
        }
      } else if (bixLanGetState() == BIX_LAN_ST_CHOOSE_ROOM) {
        bixLanAgeRooms();
      }
      if (bixLanSyncPeerTable() == 1 && frame_ % 10 == 0 && m->missCount == 0) c.tables++;
    });
  }
  std::vector<std::unique_ptr<Console>> consoles_;
  uint32_t frame_ = 0;
};

TEST_F(CoopLink, ChildSeesTheRoomJoinsItAndReceivesThePeerTable) {
  PlatformAdhocHub hub(true);
  ASSERT_NE(hub.port(), 0);
  Console& parent = Add(hub, false);
  Console& child = Add(hub, true);
  Step(3);
  // The parent's hello carried its 620-byte profile: the child lists the room under the owner's name.
  bixLanModule* cm = child.module.get();
  ASSERT_EQ(cm->rooms[0].used, 1);
  EXPECT_EQ(std::memcmp(cm->rooms[0].mac, parent.mac, 6), 0);
  EXPECT_EQ(std::memcmp(&cm->rooms[0].profile, &parent.module->ownProfile, sizeof(bixLanProfile)), 0);
  EXPECT_EQ(cm->rooms[1].used, 0);

  Use(child);
  bixLanSelectRoom(0);
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_WAIT_ANSWER);
  Step(6);
  // The parent took the request into slot 1, accepted it, and both ends see the link established.
  bixLanModule* pm = parent.module.get();
  EXPECT_EQ(std::memcmp(pm->peers[1].mac, child.mac, 6), 0);
  EXPECT_EQ(pm->peers[1].state, BIX_PEER_IN_ROOM);
  EXPECT_EQ(pm->peers[0].state, BIX_PEER_ESTABLISHED);
  EXPECT_EQ(pm->joined[1], 1);
  EXPECT_EQ(std::memcmp(&pm->profiles[1], &cm->ownProfile, sizeof(bixLanProfile)), 0);
  for (Console* c : {&parent, &child}) {
    Use(*c);
    int length = 0;
    ASSERT_EQ(sceNetAdhocMatchingGetMembers(c->module->matchingId, &length, nullptr), 0);
    EXPECT_EQ(length, 24) << "both members listed";
  }

  // The parent sends its table every 30 frames, the child reads every 10 and takes each one.
  Step(120);
  EXPECT_GE(child.tables, 3);
  EXPECT_LT(cm->missCount, 30);
  EXPECT_EQ(std::memcmp(cm->peers, pm->peers, sizeof cm->peers), 0);
  EXPECT_EQ(cm->refused, 0u);
  Use(child);
  EXPECT_EQ(bixLanGetOwnSlot(), 1);
}

TEST_F(CoopLink, FiveConsolesFillARoomAndASixthIsRefused) {
  PlatformAdhocHub hub(true);
  ASSERT_NE(hub.port(), 0);
  Console& parent = Add(hub, false);
  std::vector<Console*> guests;
  for (int i = 0; i < 5; i++) guests.push_back(&Add(hub, true));
  Step(3);
  for (int i = 0; i < 4; i++) {
    Use(*guests[i]);
    bixLanSelectRoom(0);
    Step(6);
  }
  bixLanModule* pm = parent.module.get();
  for (int32_t s = 1; s < BIX_LAN_PEERS; s++) {
    EXPECT_EQ(pm->peers[s].state, BIX_PEER_IN_ROOM) << s;
    EXPECT_EQ(std::memcmp(pm->peers[s].mac, guests[s - 1]->mac, 6), 0) << s;
  }
  Console& sixth = *guests[4];
  Use(sixth);
  bixLanSelectRoom(0);
  ASSERT_EQ(bixLanGetState(), BIX_LAN_ST_WAIT_ANSWER);
  Step(6);
  // The full room refused it: the guest is back to choosing a room and its room entry is free.
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_CHOOSE_ROOM);
  EXPECT_EQ(sixth.module->peers[0].state, BIX_PEER_FREE);
  EXPECT_EQ(pm->denyPending, 0);
  for (int32_t s = 1; s < BIX_LAN_PEERS; s++) EXPECT_NE(std::memcmp(pm->peers[s].mac, sixth.mac, 6), 0) << s;
  Step(60);
  for (int i = 0; i < 4; i++) EXPECT_GE(guests[i]->tables, 1) << i;
}

// A hello or a request whose profile is not a sound 620-byte record is dropped and counted.
TEST_F(CoopLink, UnsoundProfilesAreDroppedAndCounted) {
  PlatformAdhocHub hub(true);
  ASSERT_NE(hub.port(), 0);
  Console& child = Add(hub, true);
  Use(child);
  bixLanModule* m = child.module.get();
  bixLanProfile good = m->ownProfile;
  bixLanProfile unterminated = good;
  std::memset(unterminated.card.nickname, 'A', sizeof unterminated.card.nickname);
  bixLanProfile badSign = good;
  badSign.horoscope = 12;
  const uint8_t room[6] = {0x02, 0, 0, 0, 0, 0x77};
  struct Case {
    const void* opt;
    int length;
  } cases[] = {{&good, 619}, {&good, 0}, {nullptr, 620}, {&unterminated, 620}, {&badSign, 620}};
  for (const Case& c : cases)
    bixLanChildMatchingHandler(m->matchingId, kSceNetAdhocMatchingEventHello, room, c.length, c.opt);
  bixLanDrainMatchingEvents();
  EXPECT_EQ(m->rooms[0].used, 0);
  EXPECT_EQ(m->refused, 5u);
  bixLanChildMatchingHandler(m->matchingId, kSceNetAdhocMatchingEventHello, room, 620, &good);
  bixLanDrainMatchingEvents();
  EXPECT_EQ(m->rooms[0].used, 1);
  EXPECT_EQ(m->refused, 5u);
}

// Through the hub program, with duplicated and reordered datagrams: the guest joins; then the parent is
// killed and the guest, waiting for the start, reports that the room stopped answering and goes back to
// looking for rooms.
TEST_F(CoopLink, AHubProgramWithFaultsCarriesTheRoomAndAKilledParentIsReported) {
  HubProgram hub({"--lockstep", "--seed", "7", "--duplicate", "30", "--reorder"});
  ASSERT_NE(hub.port(), 0);
  Console& parent = Add(hub, false);
  Console& child = Add(hub, true);
  Step(3);
  Use(child);
  bixLanSelectRoom(0);
  Step(10);
  ASSERT_EQ(parent.module->peers[1].state, BIX_PEER_IN_ROOM);
  Step(60);
  EXPECT_GE(child.tables, 1);
  bixLanModule* cm = child.module.get();
  EXPECT_EQ(cm->refused, 0u) << "duplicates are whole tables from the owner";

  Use(child);
  bixLanSetState(BIX_LAN_ST_START_AWAITED);
  hub.Say("kill 02:00:00:00:00:10");
  parent.killed = true;
  for (int i = 0; i < 2000 && bixLanGetState() == BIX_LAN_ST_START_AWAITED; i++) {
    Step();
    Use(child);
  }
  EXPECT_EQ(bixLanGetState(), BIX_LAN_ST_ROOM_LOST);
  EXPECT_EQ(cm->rooms[0].used, 0);
}

}  // namespace
