// The ad-hoc link over loopback UDP: two consoles of this process meet through an in-process hub.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "common/ThreadWait.h"
#include "platform/PlatformAdhoc.h"
#include "platform/PlatformAdhocHub.h"
#include "platform/PlatformAdhocWire.h"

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

// The control handler's events, (event, error), into the list its argument points to.
using ControlEvents = std::vector<std::pair<int, int>>;
void RecordControl(int event, int error, void* events) {
  std::lock_guard<std::mutex> hold(gEventsLock);
  static_cast<ControlEvents*>(events)->push_back({event, error});
}

// A sender of its own on the loopback interface, outside the group.
class Stranger {
 public:
  Stranger() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in own{};
    own.sin_family = AF_INET;
    own.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0) (void)::bind(fd_, reinterpret_cast<sockaddr*>(&own), sizeof own);
  }
  ~Stranger() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A packet of the link's kind from `src` with the value, and a payload.
  void Send(uint16_t port, adhocwire::Kind kind, const uint8_t* src, uint32_t value,
            const std::vector<uint8_t>& payload = {}, const uint8_t* dst = nullptr, uint16_t dstPort = 0) const {
    adhocwire::Header h;
    adhocwire::Fill(&h, kind);
    std::memcpy(h.src, src, 6);
    if (dst) std::memcpy(h.dst, dst, 6);
    h.srcPort = h.dstPort = dstPort;
    h.value = value;
    h.length = uint32_t(payload.size());
    std::vector<uint8_t> bytes(sizeof h);
    std::memcpy(bytes.data(), &h, sizeof h);
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    SendBytes(port, bytes);
  }
  void SendBytes(uint16_t port, const std::vector<uint8_t>& bytes) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    (void)::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  // The next datagram of the link's kind that reaches it within `limitMs`, and its payload.
  bool Receive(int limitMs, adhocwire::Header* h, std::vector<uint8_t>* payload = nullptr) const {
    pollfd p{fd_, POLLIN, 0};
    std::vector<uint8_t> bytes(sizeof *h + adhocwire::kMaxPayload);
    if (::poll(&p, 1, limitMs) <= 0) return false;
    const ssize_t n = ::recv(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT);
    if (n < 0 || !adhocwire::Parse(bytes.data(), size_t(n), h)) return false;
    if (payload) payload->assign(bytes.begin() + sizeof *h, bytes.begin() + n);
    return true;
  }

 private:
  int fd_ = -1;
};

const uint8_t kMacC[6] = {0x02, 0, 0, 0, 0, 0x0c};
const uint8_t kMacD[6] = {0x02, 0, 0, 0, 0, 0x0d};

// A console of the test's own: it joins the group under `mac` from an address of its own, then on a
// thread of its own hands `act` each datagram the hub sends it (null after 20 ms without one) until it
// is destroyed; `act` answers with Send.
class FakeMember {
 public:
  using Act = std::function<void(const FakeMember& self, const adhocwire::Header* got)>;
  FakeMember(const PlatformAdhocHub& hub, const uint8_t mac[6], Act act) : hub_(hub.port()) {
    std::memcpy(mac_, mac, 6);
    const std::vector<uint8_t> group(kGroup, kGroup + 8);
    for (int tries = 0; tries < 40 && !joined_; tries++) {
      socket_.Send(hub_, adhocwire::kJoin, mac_, 0, group);
      adhocwire::Header h;
      std::vector<uint8_t> frame;
      if (socket_.Receive(250, &h, &frame) && h.kind == adhocwire::kJoined && h.value == 0 && frame.size() == 4) {
        std::memcpy(&joinedFrame_, frame.data(), 4);
        joined_ = true;
      }
    }
    thread_ = std::thread([this, act] {
      while (!stop_) {
        adhocwire::Header got;
        const bool any = socket_.Receive(20, &got);
        if (any && got.kind == adhocwire::kFrameGo) releases_++;
        if (any && got.kind == adhocwire::kAlive) alives_++;
        act(*this, any ? &got : nullptr);
      }
    });
  }
  ~FakeMember() {
    stop_ = true;
    thread_.join();
  }
  // Whether the hub took it in, and the frame it had released last then.
  bool joined() const { return joined_; }
  uint32_t joinedFrame() const { return joinedFrame_; }
  // The releases it was sent, answers to its reports included, and the answers to its keep-alives.
  int releases() const { return releases_; }
  int alives() const { return alives_; }
  void Send(adhocwire::Kind kind, uint32_t value) const { socket_.Send(hub_, kind, mac_, value); }

 private:
  const Stranger socket_;
  const uint16_t hub_;
  uint8_t mac_[6];
  bool joined_ = false;
  uint32_t joinedFrame_ = 0;
  std::atomic<int> releases_{0}, alives_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// What fake members do. One says it still runs whenever the hub has said nothing for a while; one
// reports the frame it joined in once and then only says it still runs; one reports the frame before
// the one it joined in whenever the hub has said nothing for a while; one reports the frame it joined
// in, answers every release (the answers to its reports included) at once with a report of it, and
// reports the last one again whenever the hub has said nothing for a while.
void KeepsAlive(const FakeMember& self, const adhocwire::Header* got) {
  if (!got) self.Send(adhocwire::kAlive, 0);
}
FakeMember::Act ReportsOnceThenKeepsAlive() {
  return [reported = false](const FakeMember& self, const adhocwire::Header* got) mutable {
    if (reported) return KeepsAlive(self, got);
    self.Send(adhocwire::kFrameDone, self.joinedFrame());
    reported = true;
  };
}
void ReportsAnEarlierFrame(const FakeMember& self, const adhocwire::Header* got) {
  if (!got) self.Send(adhocwire::kFrameDone, self.joinedFrame() - 1);
}
FakeMember::Act AnswersEveryRelease() {
  return [released = -1L](const FakeMember& self, const adhocwire::Header* got) mutable {
    if (released < 0) released = self.joinedFrame();
    if (got && got->kind == adhocwire::kFrameGo) released = got->value;
    if (!got || got->kind == adhocwire::kFrameGo) self.Send(adhocwire::kFrameDone, uint32_t(released));
  };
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
    for (auto* c : {&a_, &b_, &c_, &d_}) {
      if (!*c) continue;
      PlatformAdhocUse(*c);
      sceNetAdhocMatchingTerm();
      sceNetAdhocctlTerm();
      sceNetAdhocTerm();
    }
    PlatformAdhocUse(nullptr);
  }
  // Both consoles end a frame and go on ending frames, each on its own thread, until the hub has
  // released `frames` more (it releases the next when both have ended a frame); true when every frame
  // came. A console whose wait for a release gave up has already reported that frame: when the release
  // comes it waits for the next, and the other's report of the frame between lines them up again.
  bool Step(int frames = 1, int limitMs = 20000) { return Step(*hub_, a_, b_, frames, limitMs); }
  static bool Step(const PlatformAdhocHub& hub, const std::shared_ptr<PlatformAdhocConsole>& a,
                   const std::shared_ptr<PlatformAdhocConsole>& b, int frames = 1, int limitMs = 20000) {
    const uint32_t last = hub.frame() + uint32_t(frames);
    std::atomic<bool> all{true};
    const auto run = [&hub, last, limitMs, &all](const std::shared_ptr<PlatformAdhocConsole>& c) {
      PlatformAdhocUse(c);
      do {
        if (!PlatformAdhocEndFrame(limitMs)) all = false;
      } while (all && hub.frame() < last);
    };
    std::thread other(run, b);
    run(a);
    other.join();
    return all;
  }
  // Both consoles (a_ and b_, or the two given) join the hub, which releases no frame before both have
  // reported one: from the first Step on they go in lockstep, whichever of them ends its first frame
  // first.
  void Start(PlatformAdhocHub& hub) {
    hub_ = &hub;
    Start(hub, &a_, &b_);
  }
  void Start(PlatformAdhocHub& hub, std::shared_ptr<PlatformAdhocConsole>* a,
             std::shared_ptr<PlatformAdhocConsole>* b) {
    hub.HoldUntilMembers(2);
    *a = PlatformAdhocNewConsole(kMacA, hub.address());
    *b = PlatformAdhocNewConsole(kMacB, hub.address());
    Bring(*a);
    Bring(*b);
    ASSERT_EQ(hub.members(), 2);
  }
  // a_ and b_, and c_ and d_ for a test that runs two pairs side by side; TearDown ends what is left.
  std::shared_ptr<PlatformAdhocConsole> a_, b_, c_, d_;
  const PlatformAdhocHub* hub_ = nullptr;
  ControlEvents control_[2];  // the control handler's events of two consoles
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
  hub_ = &hub;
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

// Every release the hub sends is lost; each console gets it again in the answer to its repeated
// report, so the frames go on.
TEST_F(AdhocLink, ALostReleaseComesAgainInTheAnswerToTheRepeatedReport) {
  PlatformAdhocHubFaults faults;
  faults.releaseLossPercent = 100;
  PlatformAdhocHub hub(true, faults);
  Start(hub);
  EXPECT_TRUE(Step(5));
  EXPECT_EQ(hub.frame(), 5u);
}

// B's process ends without a word (its link closed, no leave): the hub drops it once it has been
// silent for the limit, and A's frames go on alone; also while a member of the test's own answers every
// release and every answer to its reports at once, which keeps the hub's socket from ever being empty.
// The two go side by side, each with a hub and a pair of consoles of its own.
TEST_F(AdhocLink, AMemberSilentForTheLimitIsDroppedAndTheOthersGoOn) {
  const auto dropped = [this](bool busy) {
    PlatformAdhocHub hub(true);
    std::shared_ptr<PlatformAdhocConsole>& a = busy ? c_ : a_;
    std::shared_ptr<PlatformAdhocConsole>& b = busy ? d_ : b_;
    Start(hub, &a, &b);
    EXPECT_TRUE(Step(hub, a, b, 2)) << busy;
    std::unique_ptr<FakeMember> answering;
    if (busy) {
      answering = std::make_unique<FakeMember>(hub, kMacC, AnswersEveryRelease());
      ASSERT_TRUE(answering->joined());
    }
    PlatformAdhocUse(b);
    PlatformAdhocReset();
    PlatformAdhocUse(nullptr);
    b.reset();
    PlatformAdhocUse(a);
    EXPECT_TRUE(PlatformAdhocEndFrame(60000)) << busy;
    EXPECT_EQ(hub.members(), busy ? 2 : 1);
    EXPECT_TRUE(PlatformAdhocEndFrame()) << busy;
    EXPECT_EQ(hub.frame(), 4u) << busy;
    PlatformAdhocReset();
    PlatformAdhocUse(nullptr);
    a.reset();
  };
  std::thread busy(dropped, true);
  dropped(false);
  busy.join();
}

// Members of the test's own join the group while A and B play. One that never reports a frame holds
// none of their frames and is sent no release, though it says it still runs (two answers to its
// keep-alives sent after the frames show that everything the hub sent it before has arrived).
TEST_F(AdhocLink, AMemberThatNeverReportsAFrameHoldsNone) {
  PlatformAdhocHub hub(true);
  Start(hub);
  EXPECT_TRUE(Step(2));
  const FakeMember alive(hub, kMacC, KeepsAlive);
  ASSERT_TRUE(alive.joined());
  EXPECT_TRUE(Step(3));
  EXPECT_EQ(hub.frame(), 5u);
  const int alives = alive.alives();
  EXPECT_TRUE(quj_test::WaitOnHost([&] { return alive.alives() >= alives + 2; }));
  EXPECT_EQ(alive.releases(), 0);
}

// One that reported a frame and then stops reporting holds A and B's frames until it has not reported
// the frame released last for the lag limit, though it says it still runs or keeps reporting an
// earlier frame; then the hub drops it and the frames go on.
TEST_F(AdhocLink, AMemberThatStopsReportingFramesIsDroppedAfterTheLagLimit) {
  PlatformAdhocHub hub(true);
  Start(hub);
  EXPECT_TRUE(Step(2));
  const FakeMember alive(hub, kMacC, ReportsOnceThenKeepsAlive());
  const FakeMember behind(hub, kMacD, ReportsAnEarlierFrame);
  ASSERT_TRUE(alive.joined());
  ASSERT_TRUE(behind.joined());
  // Each has reported: the hub answered it.
  EXPECT_TRUE(quj_test::WaitOnHost([&] { return alive.releases() > 0 && behind.releases() > 0; }));
  EXPECT_TRUE(Step(3, 60000));
  EXPECT_EQ(hub.members(), 2);
  EXPECT_EQ(hub.frame(), 5u);
}

// A console whose hub ends, or is started anew on its port (and so knows nothing of the console), has
// lost the link once the hub has been silent for the limit: the control handler gets the error, the
// console is disconnected and its frames no longer wait, in lockstep and running freely. The two go
// side by side, each console with a hub of its own.
TEST_F(AdhocLink, AConsoleThatLosesItsHubIsToldTheLinkIsLost) {
  const auto lost = [this](bool lockstep) {
    std::shared_ptr<PlatformAdhocConsole>& console = lockstep ? a_ : b_;
    auto hub = std::make_unique<PlatformAdhocHub>(lockstep);
    const uint16_t port = hub->port();
    ASSERT_NE(port, 0);
    console = PlatformAdhocNewConsole(lockstep ? kMacA : kMacB, hub->address());
    Bring(console);
    PlatformAdhocUse(console);
    ASSERT_GE(sceNetAdhocctlAddHandler(RecordControl, &control_[lockstep]), 0);
    EXPECT_TRUE(PlatformAdhocEndFrame());
    hub.reset();
    if (lockstep) hub = std::make_unique<PlatformAdhocHub>(true, PlatformAdhocHubFaults{}, port);  // anew
    PlatformAdhocUse(console);
    int state = 1;
    quj_test::WaitOnHost(
        [&] {
          PlatformAdhocEndFrame(100);
          return sceNetAdhocctlGetState(&state) == 0 && state == 0;
        },
        std::chrono::milliseconds(10));
    EXPECT_EQ(state, 0) << "lockstep " << lockstep;
    EXPECT_FALSE(PlatformAdhocEndFrame(5000));
    std::lock_guard<std::mutex> hold(gEventsLock);
    ASSERT_FALSE(control_[lockstep].empty());
    EXPECT_EQ(control_[lockstep].back(),
              std::make_pair(int(kSceNetAdhocctlEventError), int(kSceNetAdhocctlErrorLinkLost)));
  };
  std::thread running(lost, false);
  lost(true);
  running.join();
}

// Packets that speak for a console from anywhere but where it should come from: to a console from
// anyone but its hub, to the hub for a member from another address. Each is refused: the frames go on
// in lockstep, both stay members, and nothing forged is received.
TEST_F(AdhocLink, ForgedPacketsAreRefused) {
  PlatformAdhocHub hub(true);
  Start(hub);
  EXPECT_TRUE(Step(1));  // both have reported a frame: each holds the releases
  PlatformAdhocUse(a_);
  const int pa = sceNetAdhocPdpCreate(kMacA, 59635, 33280, 0);
  const uint16_t portA = PlatformAdhocLocalPort();
  PlatformAdhocUse(b_);
  const int pb = sceNetAdhocPdpCreate(kMacB, 59635, 33280, 0);
  ASSERT_GT(pa, 0);
  ASSERT_GT(pb, 0);
  ASSERT_NE(portA, 0);
  const uint16_t portHub = hub.port();
  const Stranger stranger;
  const std::vector<uint8_t> record(80, 0x15), group(kGroup, kGroup + 8);
  struct Case {
    const char* what;
    uint16_t to;
    adhocwire::Kind kind;
    uint32_t value;
    std::vector<uint8_t> payload;
  };
  const std::vector<Case> cases = {
      {"a release far ahead, to a console", portA, adhocwire::kFrameGo, 1000000, {}},
      {"a refused join, to a console", portA, adhocwire::kJoined, 1, {}},
      {"a record in B's name, to a console", portA, adhocwire::kData, 0, record},
      {"B's leave, to the hub", portHub, adhocwire::kLeave, 0, {}},
      {"B's join, to the hub", portHub, adhocwire::kJoin, 0, group},
      {"B's report far ahead, to the hub", portHub, adhocwire::kFrameDone, 1000000, {}},
      {"a record in B's name, to the hub", portHub, adhocwire::kData, 0, record},
  };
  for (const Case& c : cases) {
    const uint32_t before = hub.frame();
    stranger.Send(c.to, c.kind, kMacB, c.value, c.payload, kMacA, 59635);
    // A alone cannot end a frame: B's forged report did not count.
    PlatformAdhocUse(a_);
    EXPECT_FALSE(PlatformAdhocEndFrame(150)) << c.what;
    EXPECT_EQ(hub.frame(), before) << c.what;
    EXPECT_TRUE(Step(3)) << c.what;
    EXPECT_EQ(hub.frame(), before + 3) << c.what;
    EXPECT_EQ(hub.members(), 2) << c.what;
    int state = 0;
    EXPECT_EQ(sceNetAdhocctlGetState(&state), 0);
    EXPECT_EQ(state, 1) << c.what;
    uint8_t buf[100];
    int len = sizeof buf;
    EXPECT_EQ(sceNetAdhocPdpRecv(pa, nullptr, nullptr, buf, &len, 0, 1), kSceNetAdhocErrorWouldBlock) << c.what;
  }
  // B still speaks from its own address: its record reaches A.
  PlatformAdhocUse(b_);
  EXPECT_EQ(sceNetAdhocPdpSend(pb, kMacA, 59635, record.data(), 80, 0, 1), 80);
  EXPECT_TRUE(Step(1));
  PlatformAdhocUse(a_);
  uint8_t buf[100];
  int len = sizeof buf;
  EXPECT_EQ(sceNetAdhocPdpRecv(pa, nullptr, nullptr, buf, &len, 0, 1), 80);
}

// Bursts of stray datagrams at the hub while the consoles end their frames, far more than its receive
// buffer holds: a frame report lost in them is repeated, so the frames go on.
TEST_F(AdhocLink, FloodsOfStrayDatagramsAtTheHubCostNoFrame) {
  PlatformAdhocHub hub(true);
  Start(hub);
  std::atomic<bool> done{false};
  std::thread flood([&hub, &done] {
    const Stranger stranger;
    const std::vector<uint8_t> junk(1400, 0xee);
    while (!done)
      for (int i = 0; i < 400; i++) stranger.SendBytes(hub.port(), junk);
  });
  const bool stepped = Step(20);
  done = true;
  flood.join();
  EXPECT_TRUE(stepped);
  EXPECT_EQ(hub.frame(), 20u);
  EXPECT_EQ(hub.members(), 2);
}

}  // namespace
