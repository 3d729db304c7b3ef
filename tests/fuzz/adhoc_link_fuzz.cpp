// What reaches a console's ad-hoc link from the hub: the link's datagram reader and, behind it, the
// matching service's input and the PDP sockets' queues. The input is a run of datagrams, each a
// control byte and a 16-bit length before its bytes: the control byte takes the bytes as a whole
// datagram, wraps them as a matching message or a PDP datagram from one of four consoles, or releases
// the next frame (which runs the matching timers). The console is a parent and a child at once; its
// handlers answer requests and hellos the way the game does, so the replies run too.
#include <cstring>
#include <memory>
#include <vector>

#include "platform/PlatformAdhoc.h"
#include "platform/PlatformAdhocWire.h"

namespace {

constexpr uint16_t kMatchingPort = 59677;
constexpr uint16_t kPdpPort = 59634;
const uint8_t kOwn[6] = {0x02, 0, 0, 0, 0, 0x10};
int gCalls = 0;

void Handler(int id, int event, const uint8_t* mac, int optLen, const void* opt) {
  const uint8_t profile[620] = {};
  if (optLen > 0 && !opt) __builtin_trap();
  if (event == kSceNetAdhocMatchingEventRequest) {
    if (gCalls++ % 3 == 2)
      sceNetAdhocMatchingCancelTarget(id, mac);
    else
      sceNetAdhocMatchingSelectTarget(id, mac, sizeof profile, profile);
  } else if (event == kSceNetAdhocMatchingEventHello && gCalls++ % 2 == 0) {
    sceNetAdhocMatchingSelectTarget(id, mac, sizeof profile, profile);
  }
}

std::vector<uint8_t> Wrap(adhocwire::Kind kind, uint8_t from, uint16_t port, const uint8_t* payload, size_t size,
                          uint32_t value) {
  adhocwire::Header h;
  adhocwire::Fill(&h, kind);
  const uint8_t src[6] = {0x02, 0, 0, 0, 0, uint8_t(1 + from % 4)};
  std::memcpy(h.src, src, 6);
  std::memcpy(h.dst, kOwn, 6);
  h.srcPort = port;
  h.dstPort = port;
  h.value = value;
  h.length = uint32_t(size);
  std::vector<uint8_t> out(sizeof h + size);
  std::memcpy(out.data(), &h, sizeof h);
  if (size) std::memcpy(out.data() + sizeof h, payload, size);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 16384) return 0;
  auto console = PlatformAdhocNewConsole(kOwn, "");
  PlatformAdhocUse(console);
  gCalls = 0;
  sceNetAdhocInit();
  sceNetAdhocMatchingInit(0x20000);
  const uint8_t profile[620] = {};
  const int parent = sceNetAdhocMatchingCreate(kSceNetAdhocMatchingModeParent, 5, kMatchingPort, 4096, 4000000, 8000000,
                                               3, 500000, Handler);
  const int child = sceNetAdhocMatchingCreate(kSceNetAdhocMatchingModeChild, 5, kMatchingPort, 4096, 4000000, 8000000,
                                              3, 500000, Handler);
  sceNetAdhocMatchingStart(parent, 17, 8192, 17, 8192, sizeof profile, profile);
  sceNetAdhocMatchingStart(child, 17, 8192, 17, 8192, sizeof profile, profile);
  const int pdp = sceNetAdhocPdpCreate(kOwn, kPdpPort, 15680, 0);
  const std::vector<uint8_t> joined = Wrap(adhocwire::kJoined, 0, 0, nullptr, 0, 0);
  adhocwire::Header* h = reinterpret_cast<adhocwire::Header*>(const_cast<uint8_t*>(joined.data()));
  h->flags = 1;  // lockstep: the link's time moves only with the frames released below
  PlatformAdhocTake(joined.data(), joined.size());

  uint32_t frame = 0;
  while (size >= 3) {
    const uint8_t control = data[0];
    const size_t length = std::min<size_t>(size_t(data[1] | data[2] << 8), size - 3);
    const uint8_t* bytes = data + 3;
    data += 3 + length;
    size -= 3 + length;
    switch (control % 4) {
      case 0: PlatformAdhocTake(bytes, length); break;
      case 1: {
        const auto d = Wrap(adhocwire::kData, control >> 2, kMatchingPort, bytes, length, 0);
        PlatformAdhocTake(d.data(), d.size());
        break;
      }
      case 2: {
        const auto d = Wrap(adhocwire::kData, control >> 2, kPdpPort, bytes, length, 0);
        PlatformAdhocTake(d.data(), d.size());
        break;
      }
      default: {
        frame += 1 + (control >> 2) * 8;  // up to a few seconds of link time at once
        const auto d = Wrap(adhocwire::kFrameGo, 0, 0, nullptr, 0, frame);
        PlatformAdhocTake(d.data(), d.size());
        break;
      }
    }
    uint8_t members[60];
    int membersLength = sizeof members;
    sceNetAdhocMatchingGetMembers(parent, &membersLength, members);
    uint8_t buffer[980], src[6];
    uint16_t port;
    int got = sizeof buffer;
    while (sceNetAdhocPdpRecv(pdp, src, &port, buffer, &got, 0, 1) >= 0) got = sizeof buffer;
  }
  PlatformAdhocUse(nullptr);
  return 0;
}
