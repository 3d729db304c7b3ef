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

#include "platform/PlatformAdhocWire.h"

using adhocwire::Header;

namespace {

struct Member {
  uint8_t mac[6];
  sockaddr_in addr;
  uint8_t group[8];
  int64_t done = -1;  // last frame reported done
  bool cut = false;
};

struct Pending {
  uint32_t due;  // the frame before whose release it is delivered
  sockaddr_in to;
  std::vector<uint8_t> bytes;
};

bool SameMac(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 6) == 0; }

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
  uint32_t frame = 0;      // the frame released last
  size_t holdMembers = 0;  // no frame released before this many members joined
  uint64_t delivered = 0, dropped = 0;

  Member* Find(const uint8_t* mac) {
    for (Member& m : members)
      if (SameMac(m.mac, mac)) return &m;
    return nullptr;
  }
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
        pending.push_back(Pending{frame + 1 + delay, to.addr, bytes});
      }
    }
  }

  // Releases the next frame once every member has finished the current one.
  void MaybeRelease() {
    if (!lockstep || members.empty()) return;
    if (members.size() < holdMembers) return;
    holdMembers = 0;
    for (const Member& m : members)
      if (m.done < int64_t(frame)) return;
    const uint32_t next = frame + 1;
    std::vector<Pending> now, later;
    for (Pending& p : pending) (p.due <= next ? now : later).push_back(std::move(p));
    pending = std::move(later);
    if (faults.reorder) std::shuffle(now.begin(), now.end(), rng);
    for (const Pending& p : now) {
      SendTo(p.to, p.bytes);
      delivered++;
    }
    frame = next;
    for (const Member& m : members) SendHeader(m.addr, adhocwire::kFrameGo, frame, 0);
  }

  void Handle(const uint8_t* bytes, size_t size, const sockaddr_in& from) {
    Header h;
    if (!adhocwire::Parse(bytes, size, &h)) return;  // not ours, or damaged
    Member* m = Find(h.src);
    switch (h.kind) {
      case adhocwire::kJoin: {
        if (h.length != 8) return;
        if (!m) {
          members.push_back(Member{});
          m = &members.back();
          std::memcpy(m->mac, h.src, 6);
        }
        m->addr = from;
        std::memcpy(m->group, bytes + sizeof h, 8);
        m->done = int64_t(frame) - 1;  // it joins the lockstep in the current frame
        SendHeader(from, adhocwire::kJoined, 0, lockstep ? 1 : 0);
        if (lockstep) SendHeader(from, adhocwire::kFrameGo, frame, 0);
        break;
      }
      case adhocwire::kLeave:
        if (m) members.erase(members.begin() + (m - members.data()));
        MaybeRelease();
        break;
      case adhocwire::kData:
        // A console speaks only for itself: its address and port must be the one that joined.
        if (!m || m->addr.sin_port != from.sin_port) return;
        Route(*m, h, std::vector<uint8_t>(bytes, bytes + size));
        break;
      case adhocwire::kFrameDone:
        if (!m || m->addr.sin_port != from.sin_port) return;
        m->done = std::max(m->done, int64_t(h.value));
        MaybeRelease();
        break;
      default: break;
    }
  }

  void Run() {
    std::vector<uint8_t> buf(sizeof(Header) + adhocwire::kMaxPayload + 1);
    while (!stopping) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      std::lock_guard<std::mutex> hold(lock);
      for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n =
            ::recvfrom(fd, buf.data(), buf.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) break;
        Handle(buf.data(), size_t(n), from);
      }
      changed.notify_all();
    }
  }
};

PlatformAdhocHub::PlatformAdhocHub(bool lockstep, const PlatformAdhocHubFaults& faults) : state_(new State) {
  State& s = *state_;
  s.lockstep = lockstep;
  s.faults = faults;
  s.rng.seed(faults.seed);
  s.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s.fd < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
void PlatformAdhocHub::Kill(const uint8_t mac[6]) {
  std::lock_guard<std::mutex> hold(state_->lock);
  if (Member* m = state_->Find(mac)) state_->members.erase(state_->members.begin() + (m - state_->members.data()));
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
