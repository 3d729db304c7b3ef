// The ad-hoc hub: routing, lockstep frames and seeded faults.
#include "platform/PlatformAdhocHub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "platform/PlatformAdhoc.h"
#include "platform/PlatformAdhocWire.h"

using adhocwire::Header;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRoundDatagrams = 64;  // taken in one round of the hub's loop at most

struct Member {
  uint8_t mac[6];
  sockaddr_in addr;  // where it joined from: only packets from there speak for it
  uint8_t group[8];
  int64_t done = -1;      // last frame reported done
  bool reported = false;  // lockstep: it reported a frame since it joined, and so holds the releases
  bool cut = false;
  int64_t silentUs = 0;   // the hub's running time since its last packet
  int64_t laggingUs = 0;  // lockstep: since it joined or last reported the frame released last
};

struct Pending {
  uint32_t due;  // the frame before whose release it is delivered
  uint8_t from[6], to[6];
  std::vector<uint8_t> bytes;
};

struct ScheduledCut {
  uint32_t frame;
  uint8_t mac[6];
  bool cut;
};

bool SameMac(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 6) == 0; }
bool SameAddr(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

}  // namespace

struct PlatformAdhocHub::State {
  bool lockstep;
  PlatformAdhocHubFaults faults;
  std::mt19937 rng;
  int fd = -1;
  uint16_t port = 0;
  std::thread thread;
  std::atomic<bool> stopping{false};
  mutable std::mutex lock;
  mutable std::condition_variable changed;
  std::vector<Member> members;
  std::vector<Pending> pending;
  std::vector<ScheduledCut> cuts;
  uint32_t frame = 0;      // the frame released last
  size_t holdMembers = 0;  // no frame released before this many members joined
  uint64_t delivered = 0, dropped = 0;

  Member* Find(const uint8_t* mac) {
    for (Member& m : members)
      if (SameMac(m.mac, mac)) return &m;
    return nullptr;
  }
  void Drop(const Member* m) { members.erase(members.begin() + (m - members.data())); }
  void SendTo(const sockaddr_in& to, const std::vector<uint8_t>& bytes) {
    (void)::sendto(fd, bytes.data(), bytes.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  void SendHeader(const sockaddr_in& to, adhocwire::Kind kind, uint32_t value, uint8_t flags) {
    Header h;
    adhocwire::Fill(&h, kind);
    h.value = value;
    h.flags = flags;
    std::vector<uint8_t> out(sizeof h);
    std::memcpy(out.data(), &h, sizeof h);
    SendTo(to, out);
  }
  bool Draw(int percent) { return percent > 0 && int(rng() % 100) < percent; }
  bool Cut(const uint8_t* mac) {
    const Member* m = Find(mac);
    return m && m->cut;
  }

  // A data datagram from `from` to its addressees, through the faults.
  void Route(const Member& from, const Header& h, const std::vector<uint8_t>& bytes) {
    const bool faulty = faults.onlyPort == 0 || faults.onlyPort == h.dstPort;
    for (Member& to : members) {
      if (&to == &from || std::memcmp(to.group, from.group, 8) != 0) continue;
      if (!SameMac(h.dst, adhocwire::kBroadcast) && !SameMac(h.dst, to.mac)) continue;
      if (from.cut || to.cut || (faulty && Draw(faults.lossPercent))) {
        dropped++;
        continue;
      }
      const int copies = faulty && Draw(faults.duplicatePercent) ? 2 : 1;
      for (int i = 0; i < copies; i++) {
        if (!lockstep) {
          SendTo(to.addr, bytes);
          delivered++;
          continue;
        }
        uint32_t delay = 0;
        if (faulty && faults.delayFrames > 0) delay = rng() % uint32_t(faults.delayFrames + 1);
        Pending p{frame + 1 + delay, {}, {}, bytes};
        std::memcpy(p.from, from.mac, 6);
        std::memcpy(p.to, to.mac, 6);
        pending.push_back(std::move(p));
      }
    }
  }

  // Releases the next frame once every member has finished the current one: the cuts due then, the
  // datagrams due (none to or from a console cut off, none to one that has gone), then the release.
  // Only members that have reported a frame hold the releases (and are sent them): one that joined
  // holds none until its first report, which is answered with the frame released last.
  void MaybeRelease() {
    if (!lockstep) return;
    size_t holding = 0;
    for (const Member& m : members) holding += m.reported ? 1 : 0;
    if (holding == 0 || holding < holdMembers) return;
    holdMembers = 0;
    for (const Member& m : members)
      if (m.reported && m.done < int64_t(frame)) return;
    const uint32_t next = frame + 1;
    for (const ScheduledCut& c : cuts)
      if (c.frame == next)
        if (Member* m = Find(c.mac)) m->cut = c.cut;
    std::vector<Pending> now, later;
    for (Pending& p : pending) (p.due <= next ? now : later).push_back(std::move(p));
    pending = std::move(later);
    if (faults.reorder) std::shuffle(now.begin(), now.end(), rng);
    for (const Pending& p : now) {
      const Member* to = Find(p.to);
      if (!to || to->cut || Cut(p.from)) {
        dropped++;
        continue;
      }
      SendTo(to->addr, p.bytes);
      delivered++;
    }
    frame = next;
    for (const Member& m : members)
      if (m.reported && !Draw(faults.releaseLossPercent)) SendHeader(m.addr, adhocwire::kFrameGo, frame, 0);
  }

  void Join(Member* m, const Header& h, const uint8_t* payload, const sockaddr_in& from) {
    if (h.length != 8) return;
    // An address a live member joined from is that member's; another's join for it is refused.
    if (m && !SameAddr(m->addr, from)) {
      SendHeader(from, adhocwire::kJoined, uint32_t(kSceNetAdhocctlErrorAddressInUse), 0);
      return;
    }
    for (const Member& other : members)
      if (&other != m && SameAddr(other.addr, from)) {
        Drop(&other);  // the console at that address joins under another name now
        m = Find(h.src);
        break;
      }
    if (!m) {
      // The first console's frames are the lockstep's: a frame of consoles started together is then
      // the same number on the hub as on each console.
      if (lockstep && members.empty() && frame == 0 && delivered == 0) frame = h.value;
      members.push_back(Member{});
      m = &members.back();
      std::memcpy(m->mac, h.src, 6);
    }
    m->addr = from;
    m->silentUs = m->laggingUs = 0;
    std::memcpy(m->group, payload, 8);
    m->done = int64_t(frame) - 1;  // it joins the lockstep in the current frame
    m->reported = false;
    // The answer carries the frame released last: the console ends that frame next.
    Header answer;
    adhocwire::Fill(&answer, adhocwire::kJoined);
    answer.flags = lockstep ? 1 : 0;
    answer.length = 4;
    std::vector<uint8_t> out(sizeof answer + 4);
    std::memcpy(out.data(), &answer, sizeof answer);
    std::memcpy(out.data() + sizeof answer, &frame, 4);
    SendTo(from, out);
  }

  void Handle(const uint8_t* bytes, size_t size, const sockaddr_in& from) {
    Header h;
    if (!adhocwire::Parse(bytes, size, &h)) return;  // not ours, or damaged
    Member* m = Find(h.src);
    if (h.kind == adhocwire::kJoin) {
      Join(m, h, bytes + sizeof h, from);
      return;
    }
    // Everything else speaks for a member: it must come from where that member joined.
    if (!m || !SameAddr(m->addr, from)) return;
    m->silentUs = 0;
    switch (h.kind) {
      case adhocwire::kLeave:
        Drop(m);
        MaybeRelease();
        break;
      case adhocwire::kData: Route(*m, h, std::vector<uint8_t>(bytes, bytes + size)); break;
      case adhocwire::kFrameDone: {
        m->done = std::max(m->done, int64_t(h.value));
        m->reported = true;
        if (h.value >= frame) m->laggingUs = 0;
        const uint32_t before = frame;
        const sockaddr_in to = m->addr;
        MaybeRelease();
        // Not released now: the frame released last again (lost, or the others are not done yet).
        if (lockstep && frame == before) SendHeader(to, adhocwire::kFrameGo, frame, 0);
        break;
      }
      case adhocwire::kAlive: SendHeader(m->addr, adhocwire::kAlive, 0, 0); break;
      default: break;
    }
  }

  // Members not heard for the silence limit are dropped, as if they had left (a killed process). In
  // lockstep so is one that has not reported the frame released last for the lag limit since it joined
  // or last did: its keep-alives do not count, so a member that joined and never reports, or stopped
  // reporting, holds up nobody for long, while a console still working on a slow frame (whose link says
  // it still runs) keeps holding the release that long. Both count the hub's own running time, a round
  // of its loop at most 100 ms, so a host that holds the hub still for a while (a loaded machine) does
  // not drop the members whose packets wait in its socket meanwhile.
  void DropSilent(int64_t elapsedUs) {
    const int64_t counted = std::min<int64_t>(elapsedUs, 100000);
    bool any = false;
    for (size_t i = 0; i < members.size();) {
      Member& m = members[i];
      m.silentUs += counted;
      m.laggingUs += counted;
      if (m.silentUs > int64_t(adhocwire::kSilenceMs) * 1000 ||
          (lockstep && m.laggingUs > int64_t(adhocwire::kLagMs) * 1000)) {
        members.erase(members.begin() + long(i));
        any = true;
      } else {
        i++;
      }
    }
    if (any) MaybeRelease();
  }

  void Run() {
    std::vector<uint8_t> buf(sizeof(Header) + adhocwire::kMaxPayload + 1);
    Clock::time_point last = Clock::now();
    while (!stopping) {
      pollfd p{fd, POLLIN, 0};
      const int ready = ::poll(&p, 1, 20);
      std::lock_guard<std::mutex> hold(lock);
      // A round takes a bounded number of datagrams, so that silences are counted however busy the
      // socket is (a flood, or a member that answers every answer at once).
      for (int taken = 0; ready > 0 && taken < kRoundDatagrams; taken++) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n =
            ::recvfrom(fd, buf.data(), buf.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) break;
        Handle(buf.data(), size_t(n), from);
      }
      const Clock::time_point now = Clock::now();
      DropSilent(std::chrono::duration_cast<std::chrono::microseconds>(now - last).count());
      last = now;
      changed.notify_all();
    }
  }
};

PlatformAdhocHub::PlatformAdhocHub(bool lockstep, const PlatformAdhocHubFaults& faults, uint16_t port)
    : state_(new State) {
  State& s = *state_;
  s.lockstep = lockstep;
  s.faults = faults;
  s.rng.seed(faults.seed);
  s.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s.fd < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  // Room for bursts: a frame report lost to a full buffer is repeated, but each repeat costs time.
  const int room = 1 << 20;
  (void)::setsockopt(s.fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
  socklen_t len = sizeof addr;
  if (::bind(s.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::getsockname(s.fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(s.fd);
    s.fd = -1;
    return;
  }
  s.port = ntohs(addr.sin_port);
  s.thread = std::thread([&s] { s.Run(); });
}

PlatformAdhocHub::~PlatformAdhocHub() {
  state_->stopping = true;
  if (state_->thread.joinable()) state_->thread.join();
  if (state_->fd >= 0) ::close(state_->fd);
}

uint16_t PlatformAdhocHub::port() const { return state_->port; }
std::string PlatformAdhocHub::address() const { return "127.0.0.1:" + std::to_string(state_->port); }

void PlatformAdhocHub::Partition(const uint8_t mac[6], bool cut) {
  std::lock_guard<std::mutex> hold(state_->lock);
  if (Member* m = state_->Find(mac)) m->cut = cut;
}
void PlatformAdhocHub::PartitionAt(const uint8_t mac[6], uint32_t frame, bool cut) {
  std::lock_guard<std::mutex> hold(state_->lock);
  ScheduledCut c{frame, {}, cut};
  std::memcpy(c.mac, mac, 6);
  state_->cuts.push_back(c);
}
void PlatformAdhocHub::Kill(const uint8_t mac[6]) {
  std::lock_guard<std::mutex> hold(state_->lock);
  if (Member* m = state_->Find(mac)) state_->Drop(m);
  state_->MaybeRelease();
}
void PlatformAdhocHub::HoldUntilMembers(int n) {
  std::lock_guard<std::mutex> hold(state_->lock);
  state_->holdMembers = n > 0 ? size_t(n) : 0;
  state_->MaybeRelease();
}
int PlatformAdhocHub::members() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  return int(state_->members.size());
}
uint32_t PlatformAdhocHub::frame() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  return state_->frame;
}
uint64_t PlatformAdhocHub::delivered() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  return state_->delivered;
}
uint64_t PlatformAdhocHub::dropped() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  return state_->dropped;
}
bool PlatformAdhocHub::WaitMembers(int n, int limitMs) const {
  std::unique_lock<std::mutex> hold(state_->lock);
  return state_->changed.wait_for(hold, std::chrono::milliseconds(limitMs),
                                  [this, n] { return int(state_->members.size()) >= n; });
}
