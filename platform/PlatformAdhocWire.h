// The datagrams between a console's ad-hoc link and the hub (platform/PlatformAdhoc.h,
// platform/PlatformAdhocHub.h): a 32-byte header, then the payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace adhocwire {

enum Kind : uint8_t {
  kJoin = 1,       // console -> hub: join the group (payload: group name 8 bytes; value: the frames it has run)
  kJoined = 2,     // hub -> console: value 0 joined (payload: the frame released last, 4 bytes), else an
                   // error; flags bit 0: lockstep
  kData = 3,       // a PDP datagram from src (srcPort) to dst (dstPort); dst ff:ff:ff:ff:ff:ff: everybody
  kLeave = 4,      // console -> hub: leaves the group
  kFrameDone = 5,  // console -> hub: frame `value` is done (repeated while the console waits)
  kFrameGo = 6,    // hub -> console: frame `value` may run (also the answer to every report)
  kAlive = 7       // console -> hub, and the hub's answer: the sender still runs
};

struct Header {
  char magic[4];  // "QJAH"
  uint8_t kind;
  uint8_t flags;
  uint16_t srcPort;
  uint16_t dstPort;
  uint16_t pad;
  uint8_t src[6];
  uint8_t dst[6];
  uint32_t value;
  uint32_t length;  // payload bytes that follow
};
static_assert(sizeof(Header) == 32, "the link header is 32 bytes");

constexpr size_t kMaxPayload = 8192;

// The link's host-time rules. A console repeats its frame report while it waits for the release and
// says it still runs when it has sent nothing for a while; the hub answers both. A member the hub has
// not heard for the silence limit is dropped, and a console whose probes (one every kAliveMs while the
// hub says nothing) went unanswered for as long has lost the link. In lockstep the hub also drops a
// member that has not reported the frame released last for the lag limit, which is longer than a
// console's slowest frame on a loaded machine. Both sides count their own running time.
constexpr int kReportRepeatMs = 100;
constexpr int kAliveMs = 250;
constexpr int kSilenceMs = 2000;
constexpr int kLagMs = 10000;
constexpr uint8_t kBroadcast[6] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

inline void Fill(Header* h, Kind kind) {
  std::memset(h, 0, sizeof *h);
  std::memcpy(h->magic, "QJAH", 4);
  h->kind = kind;
}

// A received datagram's header when it is one of ours and whole; else false.
inline bool Parse(const uint8_t* bytes, size_t size, Header* h) {
  if (size < sizeof(Header)) return false;
  std::memcpy(h, bytes, sizeof *h);
  if (std::memcmp(h->magic, "QJAH", 4) != 0 || h->kind < kJoin || h->kind > kAlive) return false;
  return h->length <= kMaxPayload && h->length == size - sizeof(Header);
}

}  // namespace adhocwire
