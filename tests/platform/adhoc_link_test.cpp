// The ad-hoc link over loopback UDP: two consoles of this process meet through an in-process hub.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/PlatformAdhoc.h"
#include "platform/PlatformAdhocHub.h"

namespace {

const uint8_t kMacA[6] = {0x02, 0, 0, 0, 0, 0x0a};
const uint8_t kMacB[6] = {0x02, 0, 0, 0, 0, 0x0b};
const uint8_t kGroup[8] = {'K', 'O', 'R', 'I', 'M', 'O', 'S', 'A'};

struct Event {
  uint8_t console;  // last byte of the address of the console that got it
  int event;
  uint8_t from;  // last byte of the peer's address
  std::vector<uint8_t> opt;
};
std::mutex gEventsLock;
std::vector<Event> gEvents;

void Record(int, int event, const uint8_t* mac, int optLen, const void* opt) {
  uint8_t own[6];
  sceNetGetLocalEtherAddr(own);
  const auto* bytes = static_cast<const uint8_t*>(opt);
  std::lock_guard<std::mutex> hold(gEventsLock);
  gEvents.push_back(Event{own[5], event, mac[5], std::vector<uint8_t>(bytes, bytes + (opt ? optLen : 0))});
}

std::vector<Event> TakeEvents() {
  std::lock_guard<std::mutex> hold(gEventsLock);
  std::vector<Event> out;
  out.swap(gEvents);
  return out;
}

class AdhocLink : public ::testing::Test {
 protected:
  void Bring(const std::shared_ptr<PlatformAdhocConsole>& c) {
    PlatformAdhocUse(c);
    ASSERT_EQ(sceNetAdhocInit(), 0);
    const SceNetAdhocctlAdhocId product{0, {'Z', 'Q', 'P', 'V', '4', '8', '2', '1', '3'}, {}};
    ASSERT_EQ(sceNetAdhocctlInit(8192, 16, &product), 0);
    ASSERT_EQ(PlatformAdhocConnect(kGroup), 0);
    int state = -1;
    ASSERT_EQ(sceNetAdhocctlGetState(&state), 0);
    EXPECT_EQ(state, 1);
  }
  void SetUp() override { TakeEvents(); }
  void TearDown() override {
    for (auto* c : {&a_, &b_}) {
      if (!*c) continue;
      PlatformAdhocUse(*c);
      sceNetAdhocMatchingTerm();
      sceNetAdhocctlTerm();
      sceNetAdhocTerm();
    }
    PlatformAdhocUse(nullptr);
  }
  // Both consoles end a frame; the hub releases the next when both have.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; i++) {
      std::thread other([this] {
        PlatformAdhocUse(b_);
        PlatformAdhocEndFrame();
      });
      PlatformAdhocUse(a_);
      PlatformAdhocEndFrame();
      other.join();
    }
  }
  void Start(PlatformAdhocHub& hub) {
    a_ = PlatformAdhocNewConsole(kMacA, hub.address());
    b_ = PlatformAdhocNewConsole(kMacB, hub.address());
    Bring(a_);
    Bring(b_);
    ASSERT_EQ(hub.members(), 2);
  }
  std::shared_ptr<PlatformAdhocConsole> a_, b_;
};

TEST_F(AdhocLink, WithoutAHubTheLinkIsDown) {
  a_ = PlatformAdhocNewConsole(kMacA, "");
  PlatformAdhocUse(a_);
  ASSERT_EQ(sceNetAdhocInit(), 0);
  const SceNetAdhocctlAdhocId product{};
  EXPECT_EQ(sceNetAdhocctlInit(8192, 16, &product), kSceNetAdhocctlErrorNoLink);
  EXPECT_EQ(PlatformAdhocConnect(kGroup), kSceNetAdhocctlErrorNoLink);
  for (const char* bad : {"127.0.0.2:5000", "0", "70000", "port", "127.0.0.1:"}) {
    auto c = PlatformAdhocNewConsole(kMacB, bad);
    PlatformAdhocUse(c);
    ASSERT_EQ(sceNetAdhocInit(), 0);
    EXPECT_EQ(sceNetAdhocctlInit(8192, 16, &product), kSceNetAdhocctlErrorNoLink) << bad;
  }
  PlatformAdhocUse(a_);
}

TEST_F(AdhocLink, PdpDatagramsArriveAtTheNextFrameInLockstep) {
  PlatformAdhocHub hub(true);
  Start(hub);
  PlatformAdhocUse(a_);
  const int sa = sceNetAdhocPdpCreate(kMacA, 59635, 33280, 0);
  ASSERT_GT(sa, 0);
  EXPECT_EQ(sceNetAdhocPdpCreate(kMacA, 59635, 100, 0), kSceNetAdhocErrorPortInUse);
  PlatformAdhocUse(b_);
  const int sb = sceNetAdhocPdpCreate(kMacB, 59635, 160, 0);
  ASSERT_GT(sb, 0);

  PlatformAdhocUse(a_);
  const uint8_t record[80] = {1, 2, 3};
  EXPECT_EQ(sceNetAdhocPdpSend(sa, kMacB, 59635, record, 80, 0, 1), 80);
  EXPECT_EQ(sceNetAdhocPdpSend(sa, kMacB, 59635, record, 80, 0, 1), 80);
  EXPECT_EQ(sceNetAdhocPdpSend(sa, kMacB, 59635, record, 80, 0, 1), 80);  // beyond B's 160-byte buffer
  PlatformAdhocUse(b_);
  uint8_t buf[100];
  int len = 80;
  uint8_t src[6];
  uint16_t port = 0;
  EXPECT_EQ(sceNetAdhocPdpRecv(sb, src, &port, buf, &len, 0, 1), kSceNetAdhocErrorWouldBlock);
  Step();
  PlatformAdhocUse(b_);
  for (int i = 0; i < 2; i++) {
    len = 100;
    ASSERT_EQ(sceNetAdhocPdpRecv(sb, src, &port, buf, &len, 0, 1), 80);
    EXPECT_EQ(len, 80);
    EXPECT_EQ(std::memcmp(src, kMacA, 6), 0);
    EXPECT_EQ(port, 59635);
    EXPECT_EQ(buf[2], 3);
  }
  len = 100;
  EXPECT_EQ(sceNetAdhocPdpRecv(sb, src, &port, buf, &len, 0, 1), kSceNetAdhocErrorWouldBlock);
  EXPECT_EQ(sceNetAdhocPdpDelete(sb, 0), 0);
  EXPECT_EQ(sceNetAdhocPdpRecv(sb, src, &port, buf, &len, 0, 1), kSceNetAdhocErrorInvalidId);
}

TEST_F(AdhocLink, MatchingTakesAChildIntoTheParentsRoom) {
  PlatformAdhocHub hub(true);
  Start(hub);
  std::vector<uint8_t> profileA(620, 0xa1), profileB(620, 0xb2);
  PlatformAdhocUse(a_);
  ASSERT_EQ(sceNetAdhocMatchingInit(0x20000), 0);
  const int ma = sceNetAdhocMatchingCreate(1, 5, 59677, 4096, 4000000, 8000000, 3, 500000, Record);
  ASSERT_GT(ma, 0);
  ASSERT_EQ(sceNetAdhocMatchingStart(ma, 17, 8192, 17, 8192, 620, profileA.data()), 0);
  PlatformAdhocUse(b_);
  ASSERT_EQ(sceNetAdhocMatchingInit(0x20000), 0);
  const int mb = sceNetAdhocMatchingCreate(2, 5, 59677, 4096, 4000000, 8000000, 3, 500000, Record);
  ASSERT_GT(mb, 0);
  ASSERT_EQ(sceNetAdhocMatchingStart(mb, 17, 8192, 17, 8192, 620, profileB.data()), 0);

  Step(2);
  std::vector<Event> ev = TakeEvents();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].console, 0x0b);
  EXPECT_EQ(ev[0].event, kSceNetAdhocMatchingEventHello);
  EXPECT_EQ(ev[0].opt, profileA);
  // Hellos come every 4 s: 120 frames.
  Step(118);
  EXPECT_TRUE(TakeEvents().empty());
  Step(3);
  EXPECT_EQ(TakeEvents().size(), 1u);

  PlatformAdhocUse(b_);
  ASSERT_EQ(sceNetAdhocMatchingSelectTarget(mb, kMacA, 620, profileB.data()), 0);
  Step(2);
  ev = TakeEvents();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].console, 0x0a);
  EXPECT_EQ(ev[0].event, kSceNetAdhocMatchingEventRequest);
  EXPECT_EQ(ev[0].from, 0x0b);
  EXPECT_EQ(ev[0].opt, profileB);

  PlatformAdhocUse(a_);
  ASSERT_EQ(sceNetAdhocMatchingSelectTarget(ma, kMacB, 620, profileA.data()), 0);
  Step(3);
  ev = TakeEvents();
  std::vector<std::pair<int, int>> seen;
  for (const Event& e : ev) seen.push_back({e.console, e.event});
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0x0b, kSceNetAdhocMatchingEventAccept},
                                                    {0x0b, kSceNetAdhocMatchingEventEstablished},
                                                    {0x0a, kSceNetAdhocMatchingEventEstablished}}));
  int len = 0;
  ASSERT_EQ(sceNetAdhocMatchingGetMembers(ma, &len, nullptr), 0);
  EXPECT_EQ(len, 24);
  SceNetAdhocMatchingMember members[5];
  ASSERT_EQ(sceNetAdhocMatchingGetMembers(ma, &len, members), 0);
  EXPECT_EQ(std::memcmp(members[0].mac, kMacA, 6), 0);
  EXPECT_EQ(std::memcmp(members[1].mac, kMacB, 6), 0);

  // The child leaves matching: the parent hears its bye.
  PlatformAdhocUse(b_);
  ASSERT_EQ(sceNetAdhocMatchingTerm(), 0);
  Step(2);
  ev = TakeEvents();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].console, 0x0a);
  EXPECT_EQ(ev[0].event, kSceNetAdhocMatchingEventBye);
}

TEST_F(AdhocLink, HubFaultsDropCutAndReleaseAKilledConsole) {
  PlatformAdhocHubFaults faults;
  faults.lossPercent = 100;
  faults.onlyPort = 59634;
  PlatformAdhocHub hub(true, faults);
  Start(hub);
  PlatformAdhocUse(a_);
  const int s0 = sceNetAdhocPdpCreate(kMacA, 59634, 15680, 0);
  const int s1 = sceNetAdhocPdpCreate(kMacA, 59635, 15680, 0);
  PlatformAdhocUse(b_);
  const int r0 = sceNetAdhocPdpCreate(kMacB, 59634, 15680, 0);
  const int r1 = sceNetAdhocPdpCreate(kMacB, 59635, 15680, 0);
  const uint8_t bytes[8] = {};
  PlatformAdhocUse(a_);
  sceNetAdhocPdpSend(s0, kMacB, 59634, bytes, 8, 0, 1);  // lost: every datagram on this port
  sceNetAdhocPdpSend(s1, kMacB, 59635, bytes, 8, 0, 1);
  Step();
  PlatformAdhocUse(b_);
  uint8_t buf[8];
  int len = 8;
  EXPECT_EQ(sceNetAdhocPdpRecv(r0, nullptr, nullptr, buf, &len, 0, 1), kSceNetAdhocErrorWouldBlock);
  len = 8;
  EXPECT_EQ(sceNetAdhocPdpRecv(r1, nullptr, nullptr, buf, &len, 0, 1), 8);
  EXPECT_EQ(hub.dropped(), 1u);

  hub.Partition(kMacA, true);
  PlatformAdhocUse(a_);
  sceNetAdhocPdpSend(s1, kMacB, 59635, bytes, 8, 0, 1);
  Step();
  PlatformAdhocUse(b_);
  len = 8;
  EXPECT_EQ(sceNetAdhocPdpRecv(r1, nullptr, nullptr, buf, &len, 0, 1), kSceNetAdhocErrorWouldBlock);

  // B is killed: A's frames go on without it.
  hub.Kill(kMacB);
  const uint32_t before = hub.frame();
  PlatformAdhocUse(a_);
  for (int i = 0; i < 5; i++) PlatformAdhocEndFrame();
  EXPECT_EQ(hub.frame(), before + 5);
}

TEST_F(AdhocLink, AHeldHubReleasesNoFrameBeforeEnoughConsolesJoinedAndThenNoLongerHolds) {
  PlatformAdhocHub hub(true);
  hub.HoldUntilMembers(2);
  a_ = PlatformAdhocNewConsole(kMacA, hub.address());
  Bring(a_);
  PlatformAdhocUse(a_);
  PlatformAdhocEndFrame(300);  // the first alone: its frame is done but the next is not released
  EXPECT_EQ(hub.frame(), 0u);
  b_ = PlatformAdhocNewConsole(kMacB, hub.address());
  Bring(b_);
  Step(3);
  EXPECT_EQ(hub.frame(), 3u);
  // the hold is over once reached: a console killed later does not stop the other's frames
  hub.Kill(kMacB);
  PlatformAdhocUse(a_);
  for (int i = 0; i < 4; i++) PlatformAdhocEndFrame();
  EXPECT_EQ(hub.frame(), 7u);
}

}  // namespace
