// The ad-hoc link over loopback UDP: ad-hoc control, PDP sockets and the matching service.
#include "platform/PlatformAdhoc.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/PlatformAdhocWire.h"
#include "platform/PlatformLog.h"
#include "platform/PlatformWlan.h"

using adhocwire::Header;

namespace {

using Clock = std::chrono::steady_clock;

// In microseconds, the unit of Now() and of the matching intervals compared with it.
constexpr int64_t kFrameUs = 33333;  // one released frame of link time
// The longest option data that matching start and target selection accept.
constexpr size_t kMaxOpt = 4096;

// Matching messages: the first payload byte on the matching port.
enum Op : uint8_t { kHello = 1, kRequest, kAccept, kComplete, kDeny, kCancel, kBye, kKeepAlive };

// A matching peer's state as this console sees it.
enum PeerState { kRequestedByPeer, kRequestedByMe, kAcceptedByMe, kEstablished };

// A received PDP message. The bytes are copied because the link thread reuses its receive buffer
// for the next packet.
struct Datagram {
  uint8_t src[6];
  uint16_t port;
  std::vector<uint8_t> bytes;
};

// A PDP socket. queued is the sum of the byte counts in queue: Receive adds to it,
// sceNetAdhocPdpRecv subtracts, and it stays within buffer. Ports are unique within a console.
struct Pdp {
  uint16_t port;
  uint32_t buffer;
  uint32_t queued = 0;
  std::deque<Datagram> queue;
};

// On a parent a peer goes from kRequestedByPeer through kAcceptedByMe to kEstablished; on a child
// it goes from kRequestedByMe straight to kEstablished. A refusal, cancel, goodbye or timeout
// removes the entry instead of giving it a state.
struct Peer {
  uint8_t mac[6];
  PeerState state;
  int64_t heard = 0;  // link time of its last message
  int64_t sent = 0;   // of our last (re)transmission to it
  // Counts transmissions, the first included: sceNetAdhocMatchingSelectTarget sets it to 1.
  int tries = 0;
  std::vector<uint8_t> opt;  // what we send it on retransmission
};

// One matching service, parent or child. It takes part in traffic and timers only while running.
// peers holds at most one entry per address, because entries are added only after FindPeer found
// none.
struct Matching {
  int mode = 0, maxPeers = 0, initCount = 0;
  uint16_t port = 0;
  int64_t hello = 0, keepAlive = 0, rexmt = 0;
  SceNetAdhocMatchingHandler handler = nullptr;
  bool running = false;
  std::vector<uint8_t> opt;
  // Negative means no hello since the start, which makes Timers send one at its next pass.
  int64_t lastHello = -1;
  std::vector<Peer> peers;
};

// A handler call, made after the console's lock is released.
struct Call {
  SceNetAdhocMatchingHandler handler;
  int id, event;
  uint8_t mac[6];
  std::vector<uint8_t> opt;
};

bool SameMac(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 6) == 0; }
bool SameAddr(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// Exactly six conversions must succeed: the seventh, %c, matches only when text follows the
// address, so "1:2:3:4:5:6" passes and "1:2:3:4:5:6x" does not. On failure mac may be partly
// written.
bool ParseMac(const char* text, uint8_t mac[6]) {
  unsigned v[6];
  char tail;
  if (!text || std::sscanf(text, "%x:%x:%x:%x:%x:%x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &tail) != 6)
    return false;
  for (int i = 0; i < 6; i++) {
    if (v[i] > 255) return false;
    mac[i] = uint8_t(v[i]);
  }
  return true;
}

// "127.0.0.1:PORT" or "PORT" on the loopback interface.
bool ParseHub(const std::string& text, sockaddr_in* addr) {
  std::string port = text;
  const size_t colon = text.rfind(':');
  if (colon != std::string::npos) {
    if (text.substr(0, colon) != "127.0.0.1" && text.substr(0, colon) != "localhost") return false;
    port = text.substr(colon + 1);
  }
  // At most five characters, all digits, so strtoul can neither overflow nor accept a sign or
  // spaces. The range test below still refuses 0 and values such as 70000.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long n = std::strtoul(port.c_str(), nullptr, 10);
  if (n == 0 || n > 65535) return false;
  std::memset(addr, 0, sizeof *addr);
  addr->sin_family = AF_INET;
  addr->sin_port = htons(uint16_t(n));
  addr->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return true;
}

}  // namespace

// One console's end of the link. Service calls on the game's threads and the link thread in Run
// share this state under lock, and changed wakes a waiting caller when a join is answered, a frame
// has been handled or the link is lost. The destructor closes the link.
struct PlatformAdhocConsole {
  std::mutex lock;
  std::condition_variable changed;
  uint8_t mac[6] = {};
  bool macGiven = false;
  std::string hub;
  bool hubGiven = false;

  int fd = -1;
  uint16_t localPort = 0;
  sockaddr_in hubAddr{};
  std::thread thread;
  std::atomic<bool> stopping{false};

  // answered says that the hub replied to the current join, even with a refusal; connected says
  // that it accepted. The two differ when joinError is set.
  bool adhocUp = false, ctlUp = false, connected = false, answered = false;
  int joinError = 0;
  SceNetAdhocctlHandler ctlHandler = nullptr;
  void* ctlArg = nullptr;

  // Taken from the hub's answer to the join. When set, link time moves only with released frames,
  // and timers run once per release.
  bool lockstep = false;
  // framesHandled follows framesGone once the handler calls of the release have returned.
  // PlatformAdhocEndFrame waits on framesHandled, so a frame does not start ahead of its events.
  uint32_t framesGone = 0;     // the last frame the hub released
  uint32_t framesHandled = 0;  // the last one whose deliveries and handler calls are done
  uint32_t framesEnded = 0;    // PlatformAdhocEndFrame calls: the frames the console has run
  Clock::time_point hubHeard;  // the last packet from the hub
  Clock::time_point sentLast;  // the last packet to it
  Clock::time_point probed;    // the last unanswered probe
  int probes = 0;              // probes sent since the hub was last heard
  int64_t linkTime = 0;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

  std::map<int, Pdp> pdps;
  // Handles count up from 1 and are not reused after a delete or a reset, so an old handle does
  // not reach a newer socket.
  int nextPdp = 1;
  bool matchingUp = false;
  std::map<int, Matching> matchings;
  int nextMatching = 1;

  // The link thread uses this object, so it has to be joined before the members go.
  ~PlatformAdhocConsole() { Close(); }

  // Microseconds. In lockstep three released frames make 99999, however long the host took, so
  // timeouts fall in the same frame whatever its speed. Otherwise this is real time since the
  // console object was made.
  int64_t Now() const {
    if (lockstep) return linkTime;
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count();
  }

  // Sends header and payload as one datagram to the hub; without a socket it does nothing. The
  // header is taken by value, so filling in the length leaves the caller's copy alone. The result
  // is ignored: a failed send counts as a lost packet, and the messages that matter are repeated
  // by their senders. Callers hold the lock.
  void SendRaw(Header h, const void* payload, size_t length) {
    if (fd < 0) return;
    h.length = uint32_t(length);
    std::vector<uint8_t> out(sizeof h + length);
    std::memcpy(out.data(), &h, sizeof h);
    if (length) std::memcpy(out.data() + sizeof h, payload, length);
    (void)::sendto(fd, out.data(), out.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&hubAddr),
                   sizeof hubAddr);
    sentLast = Clock::now();
  }
  void SendHeader(adhocwire::Kind kind, uint32_t value) {
    Header h;
    adhocwire::Fill(&h, kind);
    std::memcpy(h.src, mac, 6);
    h.value = value;
    SendRaw(h, nullptr, 0);
  }
  // Connected: says it still runs when it has sent nothing for a while and, while the hub says nothing,
  // probes it as often; the link is lost when the hub has answered none of the probes of the silence
  // limit. The probes count the link's own running time, so a host that holds the process still for a
  // while (a loaded machine) does not lose it a link.
  void KeepLink() {
    if (!connected) return;
    const Clock::time_point now = Clock::now();
    const auto alive = std::chrono::milliseconds(adhocwire::kAliveMs);
    // A silent hub is probed even when other data has just gone out, since only these probes count
    // towards losing the link. Testing probed as well spaces them one interval apart.
    if (now - hubHeard >= alive && now - probed >= alive) {
      SendHeader(adhocwire::kAlive, 0);
      probed = now;
      probes++;
    } else if (now - sentLast >= alive) {
      SendHeader(adhocwire::kAlive, 0);
    }
    // Run sets probes back to 0 at each packet from the hub that parses, so the count covers a
    // single unbroken silence.
    if (probes <= adhocwire::kSilenceMs / adhocwire::kAliveMs) return;
    PlatformLog("adhoc: the hub has gone silent: the link is lost\n");
    connected = false;
    // The control handler only notes the event: calling it here, under the lock, is safe.
    if (ctlHandler) ctlHandler(kSceNetAdhocctlEventError, kSceNetAdhocctlErrorLinkLost, ctlArg);
    // Wakes PlatformAdhocEndFrame, which stops waiting once connected is false.
    changed.notify_all();
  }
  void SendData(const uint8_t* dst, uint16_t srcPort, uint16_t dstPort, const std::vector<uint8_t>& payload) {
    Header h;
    adhocwire::Fill(&h, adhocwire::kData);
    std::memcpy(h.src, mac, 6);
    std::memcpy(h.dst, dst, 6);
    h.srcPort = srcPort;
    h.dstPort = dstPort;
    SendRaw(h, payload.data(), payload.size());
  }
  // The operation byte comes first and the option data after it, so 3 option bytes make a payload
  // of 4. The matching port serves as both source and destination, so both ends must use the same
  // one.
  void SendMatching(const Matching& m, const uint8_t* dst, Op op, const std::vector<uint8_t>& opt = {}) {
    std::vector<uint8_t> p(1 + opt.size());
    p[0] = op;
    if (!opt.empty()) std::memcpy(p.data() + 1, opt.data(), opt.size());
    SendData(dst, m.port, m.port, p);
  }

  // Call without holding lock: the link thread takes it on every turn, and the join would wait for
  // ever. The socket is closed only after the join, so the thread never polls a closed descriptor.
  // Clearing stopping lets Open start a new thread, and a second Close does nothing.
  void Close() {
    if (thread.joinable()) {
      stopping = true;
      thread.join();
    }
    if (fd >= 0) ::close(fd);
    fd = -1;
    stopping = false;
  }

  // Opens the socket and starts the link thread: 0, or the link is down.
  int Open() {
    // A hub given by the program wins over the environment.
    if (!hubGiven) {
      const char* env = std::getenv("QUJ_ADHOC_HUB");
      hub = env ? env : "";
    }
    // The address comes from the program if given, then from the environment, then from the WLAN
    // service, which also overwrites a partly parsed one.
    if (!macGiven) {
      if (!ParseMac(std::getenv("QUJ_ADHOC_MAC"), mac)) sceWlanGetEtherAddr(mac);
    }
    if (hub.empty() || !ParseHub(hub, &hubAddr)) {
      if (!hub.empty()) PlatformLog("adhoc: cannot use the hub '%s'\n", hub.c_str());
      return kSceNetAdhocctlErrorNoLink;
    }
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return kSceNetAdhocctlErrorNoLink;
    // The port stays 0, so the system picks a free one and getsockname reads it back. Several
    // consoles can therefore run on one host.
    sockaddr_in own{};
    own.sin_family = AF_INET;
    own.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t ownLength = sizeof own;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&own), &ownLength) != 0) {
      ::close(fd);
      fd = -1;
      return kSceNetAdhocctlErrorNoLink;
    }
    localPort = ntohs(own.sin_port);
    // Started last, because Run uses the socket and the hub address at once.
    thread = std::thread([this] { Run(); });
    return 0;
  }

  void Run();
  // One datagram from the hub: its kind, 0 when it was refused.
  int Take(const uint8_t* bytes, size_t size, std::vector<Call>* calls);
  void Receive(const Header& h, const uint8_t* payload, std::vector<Call>* calls);
  void Matchings(const Header& h, const uint8_t* payload, std::vector<Call>* calls);
  void Timers(std::vector<Call>* calls);
};

namespace {

thread_local std::shared_ptr<PlatformAdhocConsole> tCurrent;
thread_local PlatformAdhocConsole* tLink;  // the console whose link thread this is
std::mutex gOwnLock;
std::shared_ptr<PlatformAdhocConsole> gOwn;

// Picks the console a service call works on: the link thread's own, else the one this thread chose
// with PlatformAdhocUse, else a shared one made at first use. The link thread comes first so that
// a matching handler reaches the console that called it.
PlatformAdhocConsole& Current() {
  if (tLink) return *tLink;
  if (tCurrent) return *tCurrent;
  std::lock_guard<std::mutex> hold(gOwnLock);
  if (!gOwn) gOwn = std::make_shared<PlatformAdhocConsole>();
  return *gOwn;
}

// Copies the address and the option data, because the call is made after the lock is released,
// when the peer entry or the receive buffer may have changed.
void Queue(std::vector<Call>* calls, const Matching& m, int id, int event, const uint8_t* mac,
           const std::vector<uint8_t>& opt = {}) {
  if (!m.handler) return;
  Call c;
  c.handler = m.handler;
  c.id = id;
  c.event = event;
  std::memcpy(c.mac, mac, 6);
  c.opt = opt;
  calls->push_back(std::move(c));
}

// The pointer leads into the vector: adding or erasing a peer makes it invalid.
Peer* FindPeer(Matching& m, const uint8_t* mac) {
  for (Peer& p : m.peers)
    if (SameMac(p.mac, mac)) return &p;
  return nullptr;
}

// An address that is not listed is ignored.
void DropPeer(Matching& m, const uint8_t* mac) {
  for (size_t i = 0; i < m.peers.size(); i++)
    if (SameMac(m.peers[i].mac, mac)) {
      m.peers.erase(m.peers.begin() + long(i));
      return;
    }
}

}  // namespace

void PlatformAdhocConsole::Run() {
  tLink = this;  // a handler's calls go to its own console
  // One byte more than the largest packet, so an oversized datagram arrives visibly too long
  // instead of being cut to a legal size.
  std::vector<uint8_t> buf(sizeof(Header) + adhocwire::kMaxPayload + 1);
  while (!stopping) {
    pollfd p{fd, POLLIN, 0};
    // The 20 ms limit keeps the loop turning when nothing arrives: it bounds how long Close waits
    // and how late KeepLink and the timers run.
    const int ready = ::poll(&p, 1, 20);
    std::vector<Call> calls;
    {
      std::unique_lock<std::mutex> hold(lock);
      if (ready > 0) {
        for (;;) {
          sockaddr_in from{};
          socklen_t fromLength = sizeof from;
          const ssize_t n =
              ::recvfrom(fd, buf.data(), buf.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
          if (n < 0) break;
          if (!SameAddr(from, hubAddr)) continue;  // only the hub speaks to a console
          const int kind = Take(buf.data(), size_t(n), &calls);
          // Only packets that parse prove that the hub is alive; damaged ones do not end a
          // silence.
          if (kind != 0) {
            hubHeard = Clock::now();
            probes = 0;
          }
          // Later packets stay in the socket until the next turn, so they are not mixed into the
          // released frame before framesHandled is raised.
          if (kind == adhocwire::kFrameGo) break;  // the frame's calls come first
        }
      }
      KeepLink();
      // In lockstep the timers run from Receive instead, once for each released frame.
      if (!lockstep && connected) Timers(&calls);
    }
    // Made without the lock, because a handler may call matching services that take it, and the
    // mutex is not recursive.
    for (const Call& c : calls)
      c.handler(c.id, c.event, c.mac, int(c.opt.size()), c.opt.empty() ? nullptr : c.opt.data());
    if (!calls.empty() || ready > 0) {
      std::lock_guard<std::mutex> hold(lock);
      // Set after the handlers have returned: raising it earlier would let the game start its
      // frame while they still run.
      framesHandled = framesGone;
      changed.notify_all();
    }
  }
}

// The caller holds the lock and makes the collected calls after releasing it.
int PlatformAdhocConsole::Take(const uint8_t* bytes, size_t size, std::vector<Call>* calls) {
  Header h;
  if (!adhocwire::Parse(bytes, size, &h)) return 0;  // not ours, or damaged
  Receive(h, bytes + sizeof h, calls);
  return h.kind;
}

void PlatformAdhocConsole::Receive(const Header& h, const uint8_t* payload, std::vector<Call>* calls) {
  switch (h.kind) {
    case adhocwire::kJoined:
      // A join is repeated until answered, so the hub may answer more than once. Only the first
      // answer changes the state and calls the handler.
      if (answered) break;  // the answer to a repeated join
      answered = true;
      joinError = int(h.value);
      connected = h.value == 0;
      lockstep = (h.flags & 1) != 0;
      // In lockstep the console ends the frame the hub released last next.
      if (connected && lockstep && h.length == 4) {
        // A console that joins late starts from the hub's frame number; starting from 0 would make
        // it report the wrong frame.
        std::memcpy(&framesGone, payload, 4);
        framesHandled = framesGone;
      }
      if (ctlHandler) {
        // The control handler only notes the event: calling it here, under the lock, is safe.
        if (connected)
          ctlHandler(kSceNetAdhocctlEventConnect, 0, ctlArg);
        else
          ctlHandler(kSceNetAdhocctlEventError, joinError, ctlArg);
      }
      break;
    case adhocwire::kFrameGo:
      // With frame 7 already released, a repeated 7 is ignored and 8 moves the link on. Without
      // this test a repeated release would advance link time and the timers twice.
      if (connected && h.value > framesGone) {
        framesGone = h.value;
        linkTime += kFrameUs;
        Timers(calls);
      }
      break;
    case adhocwire::kData: {
      if (!connected) break;
      // Running matchings are tried before PDP sockets, so a port used by both belongs to the
      // matching until it stops.
      for (auto& [id, m] : matchings)
        if (m.running && h.dstPort == m.port) {
          Matchings(h, payload, calls);
          return;
        }
      for (auto& [id, pdp] : pdps)
        if (pdp.port == h.dstPort) {
          // With a buffer of 1000 and 900 bytes queued, a message of 100 is kept and one of 101 is
          // dropped. The sender is not told.
          if (pdp.queued + h.length > pdp.buffer) return;  // the socket's buffer is full: dropped
          Datagram d;
          std::memcpy(d.src, h.src, 6);
          d.port = h.srcPort;
          d.bytes.assign(payload, payload + h.length);
          pdp.queued += h.length;
          pdp.queue.push_back(std::move(d));
          return;
        }
      break;
    }
    default: break;
  }
}

// Advances the handshake for each running matching on the destination port: hello, request,
// accept, complete. Any message can arrive twice or not at all, so a repeat leads to the same
// answer again but not to a second handshake event. Handler calls are only queued here.
void PlatformAdhocConsole::Matchings(const Header& h, const uint8_t* payload, std::vector<Call>* calls) {
  if (h.length < 1) return;
  const Op op = Op(payload[0]);
  const std::vector<uint8_t> opt(payload + 1, payload + h.length);
  for (auto& [id, m] : matchings) {
    if (!m.running || h.dstPort != m.port) continue;
    Peer* peer = FindPeer(m, h.src);
    // Any message counts as a sign of life, which is why a keep-alive needs no handling of its own
    // below.
    if (peer) peer->heard = Now();
    const bool parent = m.mode == kSceNetAdhocMatchingModeParent;
    switch (op) {
      case kHello:
        // A hello creates no peer entry; a child gets one when it selects the parent.
        if (!parent) Queue(calls, m, id, kSceNetAdhocMatchingEventHello, h.src, opt);
        break;
      case kRequest:  // a child asks to join
        if (!parent) break;
        if (peer && peer->state == kEstablished) break;  // a repeat of one already in
        // A repeated request still waiting for the game's decision matches neither branch, so the
        // handler is not asked twice.
        if (!peer) {
          Peer p{};
          std::memcpy(p.mac, h.src, 6);
          p.state = kRequestedByPeer;
          p.heard = Now();
          m.peers.push_back(p);
          Queue(calls, m, id, kSceNetAdhocMatchingEventRequest, h.src, opt);
        } else if (peer->state == kAcceptedByMe) {
          SendMatching(m, h.src, kAccept, peer->opt);  // our answer was lost
        }
        break;
      case kAccept:  // the parent took our request
        // An established child still answers a repeated accept, because the parent repeats it when
        // the complete was lost. The events are raised only on the first accept.
        if (parent || !peer || (peer->state != kRequestedByMe && peer->state != kEstablished)) break;
        SendMatching(m, h.src, kComplete);
        if (peer->state == kRequestedByMe) {
          peer->state = kEstablished;
          Queue(calls, m, id, kSceNetAdhocMatchingEventAccept, h.src, opt);
          Queue(calls, m, id, kSceNetAdhocMatchingEventEstablished, h.src);
        }
        break;
      case kComplete:
        // Counts only after this parent's own accept, so a stray complete cannot let a peer in.
        if (parent && peer && peer->state == kAcceptedByMe) {
          peer->state = kEstablished;
          Queue(calls, m, id, kSceNetAdhocMatchingEventEstablished, h.src);
        }
        break;
      case kDeny:
        if (!parent && peer) {
          DropPeer(m, h.src);
          Queue(calls, m, id, kSceNetAdhocMatchingEventDeny, h.src);
        }
        break;
      case kCancel:
        if (peer) {
          const bool wasIn = peer->state == kEstablished;
          DropPeer(m, h.src);
          // The same message is a withdrawn request or departure to a parent, and a parent's
          // cancellation to a child, so each side gets its own event.
          Queue(calls, m, id, parent ? kSceNetAdhocMatchingEventCancel : kSceNetAdhocMatchingEventLeave, h.src);
          (void)wasIn;
        }
        break;
      case kBye:
        if (peer) DropPeer(m, h.src);
        // A parent reports only peers it had listed. A child also reports the goodbye of a room it
        // had merely heard of, so the game can take it off its list.
        if (peer || !parent) Queue(calls, m, id, kSceNetAdhocMatchingEventBye, h.src);
        break;
      case kKeepAlive:
      default: break;
    }
  }
}

// Sends what is due and drops peers that have stopped answering. Runs under the lock, on every
// turn of the link thread or, in lockstep, once per released frame. A peer in kRequestedByPeer is
// left alone, since it waits for the game rather than the network.
void PlatformAdhocConsole::Timers(std::vector<Call>* calls) {
  const int64_t now = Now();
  for (auto& [id, m] : matchings) {
    if (!m.running) continue;
    if (m.mode == kSceNetAdhocMatchingModeParent && (m.lastHello < 0 || now - m.lastHello >= m.hello)) {
      SendMatching(m, adhocwire::kBroadcast, kHello, m.opt);
      m.lastHello = now;
    }
    // The index advances only when the entry stays; after an erase the next peer has moved into
    // its place.
    for (size_t i = 0; i < m.peers.size();) {
      Peer& p = m.peers[i];
      const bool waiting = p.state == kRequestedByMe || p.state == kAcceptedByMe;
      if (waiting && now - p.sent >= m.rexmt) {
        // With initCount 3 the count starts at 1, so two retransmissions follow, and the third
        // interval without an answer ends in a timeout.
        if (p.tries >= m.initCount) {  // no answer after every retransmission
          // Copied first, because the erase makes p refer to something else and the event still
          // needs the address.
          const Peer gone = p;
          m.peers.erase(m.peers.begin() + long(i));
          Queue(calls, m, id, kSceNetAdhocMatchingEventTimeout, gone.mac);
          continue;
        }
        SendMatching(m, p.mac, p.state == kRequestedByMe ? kRequest : kAccept, p.opt);
        p.sent = now;
        p.tries++;
      }
      if (p.state == kEstablished) {
        if (now - p.sent >= m.keepAlive) {
          SendMatching(m, p.mac, kKeepAlive);
          p.sent = now;
        }
        // With keepAlive at 1000000 and initCount 3, a peer is dropped after more than 3 seconds
        // of silence, so single lost keep-alives do no harm.
        if (now - p.heard > m.keepAlive * m.initCount) {
          const Peer gone = p;
          m.peers.erase(m.peers.begin() + long(i));
          Queue(calls, m, id, kSceNetAdhocMatchingEventTimeout, gone.mac);
          continue;
        }
      }
      i++;
    }
  }
}

// The services.

int sceNetAdhocInit() {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  c.adhocUp = true;
  return 0;
}
int sceNetAdhocTerm() {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  // Closes every socket and discards the messages still queued.
  c.pdps.clear();
  c.adhocUp = false;
  return 0;
}

int sceNetAdhocctlInit(int, int, const SceNetAdhocctlAdhocId* product) {
  PlatformAdhocConsole& c = Current();
  if (!product) return kSceNetAdhocErrorInvalidArg;
  {
    std::lock_guard<std::mutex> hold(c.lock);
    if (!c.adhocUp) return kSceNetAdhocErrorNotInitialized;
    if (c.ctlUp) return 0;
  }
  // An open socket is kept. ctlUp is set only after this succeeds, so a failed start can simply be
  // tried again.
  const int r = c.fd >= 0 ? 0 : c.Open();
  if (r != 0) return r;
  std::lock_guard<std::mutex> hold(c.lock);
  c.ctlUp = true;
  return 0;
}
int sceNetAdhocctlTerm() {
  PlatformAdhocConsole& c = Current();
  // Comes first, while the socket and the handler still exist: the leave message needs the one and
  // the disconnect event the other. Close then runs outside the lock, as it must.
  sceNetAdhocctlDisconnect();
  {
    std::lock_guard<std::mutex> hold(c.lock);
    c.ctlUp = false;
    c.ctlHandler = nullptr;
  }
  c.Close();
  return 0;
}
// There is a single slot: a new handler replaces the old one, and its id is 0, the one
// sceNetAdhocctlDelHandler accepts. It is called with the lock held, so it must not call these
// services.
int sceNetAdhocctlAddHandler(SceNetAdhocctlHandler handler, void* arg) {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  if (!handler) return kSceNetAdhocErrorInvalidArg;
  c.ctlHandler = handler;
  c.ctlArg = arg;
  return 0;
}
int sceNetAdhocctlDelHandler(int id) {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  if (id != 0) return kSceNetAdhocErrorInvalidId;
  c.ctlHandler = nullptr;
  return 0;
}
// Only a connected console sends the leave message and raises the event, so a second call is
// silent. The socket and link thread stay up for another join.
int sceNetAdhocctlDisconnect() {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  if (c.connected) {
    Header h;
    adhocwire::Fill(&h, adhocwire::kLeave);
    std::memcpy(h.src, c.mac, 6);
    c.SendRaw(h, nullptr, 0);
    c.connected = false;
    if (c.ctlHandler) c.ctlHandler(kSceNetAdhocctlEventDisconnect, 0, c.ctlArg);
  }
  return 0;
}
int sceNetAdhocctlGetState(int* state) {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  if (!state) return kSceNetAdhocErrorInvalidArg;
  *state = c.connected ? 1 : 0;
  return 0;
}
int sceNetGetLocalEtherAddr(uint8_t* mac) {
  PlatformAdhocConsole& c = Current();
  if (!mac) return kSceNetAdhocErrorInvalidArg;
  std::lock_guard<std::mutex> hold(c.lock);
  // Before the socket is opened the address is not settled, so the same choice as in Open is made
  // here and both give the same answer.
  if (!c.macGiven && c.fd < 0 && !ParseMac(std::getenv("QUJ_ADHOC_MAC"), c.mac)) sceWlanGetEtherAddr(c.mac);
  std::memcpy(mac, c.mac, 6);
  return 0;
}

// Joins a group and waits for the answer. Waiting releases the lock, which lets the link thread
// receive the reply and set connected and joinError. Returns 0, the hub's error, or the no-link
// error when no answer came.
int PlatformAdhocConnect(const uint8_t groupName[8]) {
  PlatformAdhocConsole& c = Current();
  std::unique_lock<std::mutex> hold(c.lock);
  if (!c.ctlUp || c.fd < 0) return kSceNetAdhocctlErrorNoLink;
  Header h;
  adhocwire::Fill(&h, adhocwire::kJoin);
  std::memcpy(h.src, c.mac, 6);
  // Tells the hub how many frames this console has already run.
  h.value = c.framesEnded;
  // Must be cleared before sending: otherwise Receive would take the new answer for a repeat of an
  // earlier one.
  c.answered = false;
  // The join goes out again while no answer came, for at most 10 s.
  for (int tries = 0; !c.answered && tries < 10000 / adhocwire::kAliveMs; tries++) {
    c.SendRaw(h, groupName, 8);
    c.changed.wait_for(hold, std::chrono::milliseconds(adhocwire::kAliveMs), [&c] { return c.answered; });
  }
  if (!c.answered) return kSceNetAdhocctlErrorNoLink;
  if (c.connected) {
    // Starts the silence count afresh, so quiet time before the join does not count against the
    // link.
    c.hubHeard = Clock::now();
    c.probes = 0;
    PlatformTrace("adhoc joined from port %u in link frame %u after %u frames\n", unsigned(c.localPort),
                  unsigned(c.framesGone), unsigned(c.framesEnded));
  }
  return c.connected ? 0 : (c.joinError ? c.joinError : kSceNetAdhocctlErrorNoLink);
}

int sceNetAdhocPdpCreate(const uint8_t* mac, uint16_t port, uint32_t bufferSize, int) {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  if (!c.adhocUp) return kSceNetAdhocErrorNotInitialized;
  if (!mac || port == 0 || bufferSize == 0) return kSceNetAdhocErrorInvalidArg;
  // Receive delivers to the first socket with the port, so a second one on it would get nothing.
  for (const auto& [id, pdp] : c.pdps)
    if (pdp.port == port) return kSceNetAdhocErrorPortInUse;
  const int id = c.nextPdp++;
  Pdp& pdp = c.pdps[id];
  pdp.port = port;
  pdp.buffer = bufferSize;
  return id;
}
int sceNetAdhocPdpDelete(int id, int) {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  return c.pdps.erase(id) ? 0 : kSceNetAdhocErrorInvalidId;
}
// The packet carries the socket's own port as its source, so the receiver can answer. A length of
// 0 sends an empty message. The returned length means handed over, not delivered.
int sceNetAdhocPdpSend(int id, const uint8_t* dstMac, uint16_t port, const void* data, int length, uint32_t, int) {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  auto it = c.pdps.find(id);
  if (it == c.pdps.end()) return kSceNetAdhocErrorInvalidId;
  if (!dstMac || length < 0 || (length > 0 && !data)) return kSceNetAdhocErrorInvalidArg;
  if (size_t(length) > adhocwire::kMaxPayload) return kSceNetAdhocErrorTooLong;
  if (!c.connected) return kSceNetAdhocErrorNotConnected;
  const auto* bytes = static_cast<const uint8_t*>(data);
  c.SendData(dstMac, it->second.port, port, std::vector<uint8_t>(bytes, bytes + length));
  return length;
}
// Does not wait: an empty queue gives the would-block error whatever the last arguments say.
int sceNetAdhocPdpRecv(int id, uint8_t* srcMac, uint16_t* port, void* buffer, int* length, uint32_t, int) {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  auto it = c.pdps.find(id);
  if (it == c.pdps.end()) return kSceNetAdhocErrorInvalidId;
  if (!length || *length < 0 || (*length > 0 && !buffer)) return kSceNetAdhocErrorInvalidArg;
  Pdp& pdp = it->second;
  if (pdp.queue.empty()) return kSceNetAdhocErrorWouldBlock;
  Datagram d = std::move(pdp.queue.front());
  pdp.queue.pop_front();
  pdp.queued -= uint32_t(d.bytes.size());
  // A message that does not fit is cut and its rest is lost: 100 bytes read into 60 return 60. The
  // whole message is already gone from the queue and its count.
  const int n = std::min(*length, int(d.bytes.size()));
  if (n > 0) std::memcpy(buffer, d.bytes.data(), size_t(n));
  *length = n;
  if (srcMac) std::memcpy(srcMac, d.src, 6);
  if (port) *port = d.port;
  return n;
}

int sceNetAdhocMatchingInit(int poolSize) {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  if (poolSize <= 0) return kSceNetAdhocErrorInvalidArg;
  c.matchingUp = true;
  return 0;
}
int sceNetAdhocMatchingTerm() {
  PlatformAdhocConsole& c = Current();
  std::vector<int> ids;
  {
    std::lock_guard<std::mutex> hold(c.lock);
    // Ids are collected first because the delete takes the lock itself and erases from this map,
    // which must not happen while iterating over it.
    for (const auto& [id, m] : c.matchings) ids.push_back(id);
  }
  for (int id : ids) sceNetAdhocMatchingDelete(id);
  std::lock_guard<std::mutex> hold(c.lock);
  c.matchingUp = false;
  return 0;
}
// Only records the settings; nothing is sent until sceNetAdhocMatchingStart. The three intervals
// are microseconds, as Now() counts them.
int sceNetAdhocMatchingCreate(int mode, int maxPeers, uint16_t port, int rxBufferLength, uint32_t helloInterval,
                              uint32_t keepAliveInterval, int initCount, uint32_t rexmtInterval,
                              SceNetAdhocMatchingHandler handler) {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  if (!c.matchingUp) return kSceNetAdhocErrorNotInitialized;
  if ((mode != kSceNetAdhocMatchingModeParent && mode != kSceNetAdhocMatchingModeChild) || maxPeers < 2 || port == 0 ||
      rxBufferLength <= 0 || initCount <= 0 || !handler)
    return kSceNetAdhocErrorInvalidArg;
  Matching m;
  m.mode = mode;
  m.maxPeers = maxPeers;
  m.port = port;
  m.hello = helloInterval;
  m.keepAlive = keepAliveInterval;
  m.initCount = initCount;
  m.rexmt = rexmtInterval;
  m.handler = handler;
  const int id = c.nextMatching++;
  c.matchings[id] = std::move(m);
  return id;
}
int sceNetAdhocMatchingStart(int id, int, int, int, int, int optLen, const void* opt) {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  auto it = c.matchings.find(id);
  if (it == c.matchings.end()) return kSceNetAdhocErrorInvalidId;
  if (optLen < 0 || size_t(optLen) > kMaxOpt || (optLen > 0 && !opt)) return kSceNetAdhocErrorInvalidArg;
  if (it->second.running) return kSceNetAdhocMatchingErrorBusy;
  const auto* bytes = static_cast<const uint8_t*>(opt);
  it->second.opt.assign(bytes, bytes + optLen);
  it->second.running = true;
  it->second.lastHello = -1;
  return 0;
}
// Says goodbye, forgets the peers and keeps the record, so the matching can be started again.
// Stopping one that is not running sends nothing and returns 0. No event is raised on this side.
int sceNetAdhocMatchingStop(int id) {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  auto it = c.matchings.find(id);
  if (it == c.matchings.end()) return kSceNetAdhocErrorInvalidId;
  Matching& m = it->second;
  // A goodbye is never answered, so it goes out three times: one lost datagram does not leave the
  // others waiting for a peer that has gone. A repeat finds the peer already dropped.
  for (int copy = 0; copy < 3; copy++) {
    if (m.running && m.mode == kSceNetAdhocMatchingModeParent) {
      c.SendMatching(m, adhocwire::kBroadcast, kBye);  // the room closes for everyone who saw it
    } else if (m.running) {
      for (const Peer& p : m.peers) c.SendMatching(m, p.mac, kBye);
    }
  }
  m.peers.clear();
  m.running = false;
  return 0;
}
int sceNetAdhocMatchingDelete(int id) {
  // Called before taking the lock, which it takes itself. It also ensures that peers hear a
  // goodbye before the record goes.
  const int r = sceNetAdhocMatchingStop(id);
  if (r != 0) return r;
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  c.matchings.erase(id);
  return 0;
}
// Does two jobs by mode: a parent accepts a peer that has asked to join, and a child asks a parent
// to let it in. Either way the message goes out at once, and Timers repeats it until it is
// answered or given up.
int sceNetAdhocMatchingSelectTarget(int id, const uint8_t* mac, int optLen, const void* opt) {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  auto it = c.matchings.find(id);
  if (it == c.matchings.end() || !it->second.running) return kSceNetAdhocErrorInvalidId;
  if (!mac || optLen < 0 || size_t(optLen) > kMaxOpt || (optLen > 0 && !opt)) return kSceNetAdhocErrorInvalidArg;
  Matching& m = it->second;
  const auto* bytes = static_cast<const uint8_t*>(opt);
  std::vector<uint8_t> data(bytes, bytes + optLen);
  Peer* p = FindPeer(m, mac);
  if (m.mode == kSceNetAdhocMatchingModeParent) {
    if (!p || p->state != kRequestedByPeer) return kSceNetAdhocMatchingErrorUnknownTarget;
    p->state = kAcceptedByMe;
  } else {
    // The child already has an entry for this parent, pending or established, so asking again is
    // refused.
    if (p) return kSceNetAdhocMatchingErrorBusy;
    for (const Peer& other : m.peers)
      if (other.state != kEstablished) return kSceNetAdhocMatchingErrorBusy;  // one request at a time
    Peer fresh{};
    std::memcpy(fresh.mac, mac, 6);
    fresh.state = kRequestedByMe;
    m.peers.push_back(fresh);
    p = &m.peers.back();
  }
  // Kept with the peer, so each retransmission carries the same option data.
  p->opt = std::move(data);
  p->sent = c.Now();
  p->heard = c.Now();
  p->tries = 1;
  c.SendMatching(m, mac, m.mode == kSceNetAdhocMatchingModeParent ? kAccept : kRequest, p->opt);
  return 0;
}
// A parent denies a request it has not accepted; otherwise the message is a cancel. The entry is
// dropped at once without a local event, and the message is not repeated.
int sceNetAdhocMatchingCancelTarget(int id, const uint8_t* mac) {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  auto it = c.matchings.find(id);
  if (it == c.matchings.end() || !it->second.running) return kSceNetAdhocErrorInvalidId;
  if (!mac) return kSceNetAdhocErrorInvalidArg;
  Matching& m = it->second;
  Peer* p = FindPeer(m, mac);
  if (!p) return kSceNetAdhocMatchingErrorUnknownTarget;
  const bool refuse = m.mode == kSceNetAdhocMatchingModeParent && p->state == kRequestedByPeer;
  c.SendMatching(m, mac, refuse ? kDeny : kCancel);
  DropPeer(m, mac);
  return 0;
}
int sceNetAdhocMatchingGetMembers(int id, int* length, void* buffer) {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  auto it = c.matchings.find(id);
  if (it == c.matchings.end() || !it->second.running) return kSceNetAdhocErrorInvalidId;
  if (!length || *length < 0) return kSceNetAdhocErrorInvalidArg;
  // The first entry is this console itself, so the list is never empty. Peers still in the
  // handshake are left out.
  std::vector<SceNetAdhocMatchingMember> list(1);
  std::memset(list.data(), 0, sizeof list[0]);
  std::memcpy(list[0].mac, c.mac, 6);
  for (const Peer& p : it->second.peers)
    if (p.state == kEstablished) {
      SceNetAdhocMatchingMember mm{};
      std::memcpy(mm.mac, p.mac, 6);
      list.push_back(mm);
    }
  const int all = int(list.size() * sizeof list[0]);
  // Without a buffer the call only reports the bytes needed.
  if (!buffer) {
    *length = all;
    return 0;
  }
  // Rounds down to whole entries: room for two and a half members returns two.
  const int n = std::min(*length, all) / int(sizeof list[0]) * int(sizeof list[0]);
  std::memcpy(buffer, list.data(), size_t(n));
  *length = n;
  return 0;
}

// Takes effect the next time the link is opened; an open link keeps its hub.
void PlatformAdhocSetHub(const std::string& hub) {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  c.hub = hub;
  c.hubGiven = true;
}

bool PlatformAdhocHubIsValid(const std::string& hub) {
  sockaddr_in addr;
  return ParseHub(hub, &addr);
}

bool PlatformAdhocMacIsValid(const std::string& mac) {
  uint8_t bytes[6];
  return ParseMac(mac.c_str(), bytes);
}

// Reports the console's frame as finished and, in lockstep, waits for the hub to release the next.
// True means the game may go on in step; false means there is no link, it was lost, or limitMs ran
// out.
bool PlatformAdhocEndFrame(int limitMs) {
  PlatformAdhocConsole& c = Current();
  std::unique_lock<std::mutex> hold(c.lock);
  // Counted even without a link, because a later join reports the number.
  c.framesEnded++;
  if (!c.connected) return false;
  if (!c.lockstep) return true;
  // With frame 7 released last, the console reports 7 and waits until frame 8 has been handled.
  // The value is fixed here so that repeated reports name the same frame.
  const uint32_t frame = c.framesGone;
  const Clock::time_point limit = Clock::now() + std::chrono::milliseconds(limitMs);
  // The report goes out again until the release comes: a lost report or a lost release costs a repeat.
  for (;;) {
    c.SendHeader(adhocwire::kFrameDone, frame);
    // The shorter of the two times, so the last wait ends at the limit rather than a full repeat
    // interval later.
    const Clock::time_point repeat =
        std::min(limit, Clock::now() + std::chrono::milliseconds(adhocwire::kReportRepeatMs));
    if (c.changed.wait_until(hold, repeat, [&c, frame] { return c.framesHandled > frame || !c.connected; }))
      return c.framesHandled > frame;
    if (Clock::now() >= limit) break;
  }
  PlatformLog("adhoc: the hub did not release frame %u\n", frame + 1);
  return false;
}

// Puts one packet through the same path as the link thread, on the caller's thread and without a
// socket. It does not raise framesHandled or count as hearing the hub. Handlers run after the lock
// is released, as they do in Run.
void PlatformAdhocTake(const uint8_t* bytes, size_t size) {
  PlatformAdhocConsole& c = Current();
  std::vector<Call> calls;
  {
    std::lock_guard<std::mutex> hold(c.lock);
    c.Take(bytes, size, &calls);
  }
  for (const Call& call : calls)
    call.handler(call.id, call.event, call.mac, int(call.opt.size()), call.opt.empty() ? nullptr : call.opt.data());
}

void PlatformAdhocReset() {
  PlatformAdhocConsole& c = Current();
  // Before the lock is taken, since it waits for the link thread, which needs that lock.
  c.Close();
  std::lock_guard<std::mutex> hold(c.lock);
  c.pdps.clear();
  c.matchings.clear();
  c.adhocUp = c.ctlUp = c.connected = c.matchingUp = c.lockstep = false;
  c.ctlHandler = nullptr;
  // The old texts may stay in place, but with these flags cleared the next Open chooses hub and
  // address anew.
  c.hubGiven = c.macGiven = false;
  c.framesGone = c.framesHandled = c.framesEnded = 0;
  c.linkTime = 0;
}

// Only stores the settings: the socket is opened by sceNetAdhocctlInit, called on a thread that
// has selected this console with PlatformAdhocUse.
std::shared_ptr<PlatformAdhocConsole> PlatformAdhocNewConsole(const uint8_t mac[6], const std::string& hub) {
  auto c = std::make_shared<PlatformAdhocConsole>();
  std::memcpy(c->mac, mac, 6);
  c->macGiven = true;
  c->hub = hub;
  c->hubGiven = true;
  return c;
}

// Applies to the calling thread alone; an empty pointer returns it to the shared console. The
// thread's share in the ownership keeps the console alive while it is selected.
void PlatformAdhocUse(const std::shared_ptr<PlatformAdhocConsole>& console) { tCurrent = console; }

uint16_t PlatformAdhocLocalPort() {
  PlatformAdhocConsole& c = Current();
  std::lock_guard<std::mutex> hold(c.lock);
  return c.fd >= 0 ? c.localPort : 0;
}
