// Co-op play stepped frame by frame, as the room's owner or as a guest, with whatever a peer sends: the
// input sets the role and where the console starts (the room, the start awaited, arriving in play, the
// start question or the wait for the owner's answer), then runs operations (CoopPlayInput.h): frames
// with a pad press, peer tables, player records and matching messages from a peer slot's address or a
// stranger's, raw datagrams of the link as if from the hub (releases with any frame number, join
// answers), field entries, the dialogs answered, the main menu's co-op calls (the leave question, an
// item or the name card held out, a door passed) and the ad-hoc control service's events. Every frame
// runs the co-op state machine and the co-op windows (labels, banner, dialogs) as the game's frame does.
#include <cstring>
#include <memory>
#include <vector>

#include "CoopPlayInput.h"
#include "game/coop/bixLanIsland.h"
#include "game/coop/bixLanLink.h"
#include "game/coop/bixLanPlay.h"
#include "game/coop/bixLanState.h"
#include "game/coop/hobiLanCntDwn.h"
#include "game/coop/hobiLanNameLabel.h"
#include "game/coop/qujLanAvatar.h"
#include "game/field/qujItemObject.h"
#include "game/field/qujPad.h"
#include "game/hobi/hobiChoiceWin.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoSystem.h"
#include "gxo/gxo2d/Gxo2D.h"
#include "gxo/kmMain.h"
#include "platform/PlatformAdhoc.h"
#include "platform/PlatformAdhocWire.h"
#include "platform/PlatformDialog.h"

namespace {

using namespace coopfuzz;

constexpr int kFrameBudget = 4000;  // frames an input may run

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Word() {
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v |= uint32_t(Byte()) << (8 * i);
    return v;
  }
  // `n` bytes, zero where the input has ended.
  std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> out(n, 0);
    for (size_t i = 0; i < n && at_ < size_; i++) out[i] = data_[at_++];
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void SlotMac(uint8_t sender, uint8_t out[6]) {
  std::memcpy(out, kSlotMac, 6);
  out[5] = sender < 5 ? uint8_t(kSlotMac[5] + sender) : sender;
}

// A datagram of the link as the hub sends it, taken by the console.
void Take(adhocwire::Kind kind, const uint8_t* src, uint16_t port, uint32_t value, uint8_t flags,
          const std::vector<uint8_t>& payload) {
  adhocwire::Header h;
  adhocwire::Fill(&h, kind);
  std::memcpy(h.src, src, 6);
  sceNetGetLocalEtherAddr(h.dst);
  h.srcPort = h.dstPort = port;
  h.value = value;
  h.flags = flags;
  h.length = uint32_t(payload.size());
  std::vector<uint8_t> bytes(sizeof h);
  std::memcpy(bytes.data(), &h, sizeof h);
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  PlatformAdhocTake(bytes.data(), bytes.size());
}

struct Console {
  std::shared_ptr<PlatformAdhocConsole> link;
  std::unique_ptr<bixLanModule> module = std::make_unique<bixLanModule>();
  uint32_t linkFrame = 0;
  int frames = 0;
};

void CloseWindows() {
  kmhobiCloseDialog();
  kmhobiCloseDialog2();
  kmhobiCloseChoiceWin();
  kmhobiCloseMsgWin();
  for (int i = 0; i < 60 && hobiGetDialogStat() != HOBI_DIALOG_NONE; i++) hobiDialogUpdate();
  PlatformDialogReset();
  GxoSetUtilType(GXO_UTIL_NONE);
}

// A member of the table the start state begins with.
void Member(bixLanModule* m, int32_t slot, int16_t state, int32_t joined) {
  PeerInfo& e = m->peers[slot];
  e.state = state;
  SlotMac(uint8_t(slot), e.mac);
  e.card.name[0] = 'P';
  e.card.name[1] = char('0' + slot);
  m->joined[slot] = joined;
}

void Setup(Console& c, uint8_t setup) {
  const bool guest = setup & 1;
  const int start = (setup >> 1) & 3;
  const int guests = 1 + ((setup >> 3) & 3);
  const int own = guest ? 1 + ((setup >> 5) & 3) % guests : 0;
  uint8_t mac[6];
  SlotMac(uint8_t(own), mac);
  c.link = PlatformAdhocNewConsole(mac, "");
  PlatformAdhocUse(c.link);
  bixLanUseModule(c.module.get());
  bixLanDrainMatchingEvents();  // what an earlier input left queued for this address
  bixLanStartUp();
  kmStatusFlags = 0;
  std::memset(&qujPadState, 0, sizeof qujPadState);
  CloseWindows();
  Gxo2DExit();
  hobiLANNameInit();
  kmhobiStopLANCntDwn();
  qujLanAvatarInit();
  qujItemObjectTaskInit();
  kmwemSetPlayerMapID(BIX_LAN_MAP_PLAZA);
  GxoSystemInfo.frameCount = 1000;

  // The console has joined the group through its hub, in lockstep.
  sceNetAdhocInit();
  const uint8_t hub[6] = {};
  const uint32_t frame = c.linkFrame;
  Take(adhocwire::kJoined, hub, 0, 0, 1,
       std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&frame), reinterpret_cast<const uint8_t*>(&frame) + 4));
  bixLanModule* m = c.module.get();
  m->child = guest ? 1 : 0;
  sceNetGetLocalEtherAddr(m->ownMac);
  if (bixLanMatchingInit() < 0) return;
  bixLanPdpCreate(0);
  m->ownSlot = own;
  if (start == kStartRoom) {
    bixLanSetState(guest ? BIX_LAN_ST_CHOOSE_ROOM : BIX_LAN_ST_WAIT_GUESTS);
    return;
  }
  const bool confirmed = start != kStartAnswered;
  Member(m, 0, confirmed ? BIX_PEER_IN_ROOM : BIX_PEER_ESTABLISHED, confirmed ? 2 : 1);
  for (int32_t slot = 1; slot <= guests; slot++) Member(m, slot, BIX_PEER_IN_ROOM, 1);
  if (guest) {
    m->profiles[0] = m->ownProfile;  // the room's owner, as its hello gave it
    m->chosenRoom = 0;
  }
  if (start == kStartAwaited) {
    bixLanSetState(BIX_LAN_ST_START_AWAITED);
  } else if (start == kStartAnswered) {
    bixLanSetState(guest ? BIX_LAN_ST_WAIT_ANSWER : BIX_LAN_ST_ASK_START);
  } else {
    bixLanPdpDelete(0);
    bixLanMatchingTerm();
    bixLanSetState(BIX_LAN_ST_ARRIVING);
    kmwemSetPlayerMapID(BIX_LAN_MAP_ARRIVAL);
    bixInitLanIsland();
  }
}

void Frame(Console& c, uint32_t pad) {
  static const uint32_t kPad[8] = {QUJ_PAD_CIRCLE, QUJ_PAD_CROSS, QUJ_PAD_TRIANGLE, QUJ_PAD_SQUARE,
                                   QUJ_PAD_UP,     QUJ_PAD_DOWN,  QUJ_PAD_LEFT,     QUJ_PAD_RIGHT};
  uint32_t pressed = 0;
  for (int i = 0; i < 8; i++)
    if (pad & (1u << i)) pressed |= kPad[i];
  const uint8_t hub[6] = {};
  Take(adhocwire::kFrameGo, hub, 0, ++c.linkFrame, 0, {});
  GxoSystemInfo.frameCount++;
  qujPadState.pressed[0] = pressed;
  bixLanUtilityConnectCompleted();
  qujPadState.pressed[0] = 0;
  hobiLANNameUpdate();
  hobiDialogUpdate();
  hobiMsgWinUpdate();
  hobiChoiceWinUpdate();
  kmStatusFlags &= ~KM_STATUS_FADE;
  c.frames++;
}

// The main menu's co-op calls, and the events the ad-hoc control service reports (any event number,
// the error codes with texts of their own and others).
void Menu(uint8_t call, uint8_t argument) {
  static const int32_t kCodes[4] = {BIX_ADHOC_ERROR_CHANNEL, BIX_ADHOC_ERROR_SWITCH_OFF, kSceNetAdhocctlErrorLinkLost,
                                    0x12345};
  switch (call % 6) {
    case 0: kmbixLanAskLeave(); break;
    case 1: kmbixLanGiveItem(argument); break;
    case 2: kmbixLanGiveNameCard(); break;
    case 3: kmbixLanDoorCallBack(BIX_LAN_MAP_FIRST_AREA + argument % 10); break;
    case 4: kmbixLanAskGoIsland(); break;
    default: bixLanAdhocctlHandler(argument % 6 - 1, kCodes[(argument / 6) % 4], nullptr); break;
  }
}

void Run(Console& c, Reader& in) {
  while (in.More() && c.frames < kFrameBudget) {
    const uint8_t op = in.Byte() % kOps;
    switch (op) {
      case kFrames: {
        const int n = 1 + in.Byte() % 32;
        const uint8_t pad = in.Byte();
        for (int i = 0; i < n; i++) Frame(c, i == 0 ? pad : 0);
        break;
      }
      case kTable:
      case kRecord: {
        uint8_t src[6];
        SlotMac(in.Byte(), src);
        const bool table = op == kTable;
        const std::vector<uint8_t> bytes = in.Bytes(table ? BIX_LAN_PEER_TABLE_SIZE : sizeof(bixLanPlayer));
        Take(adhocwire::kData, src, table ? kTablePort : kRecordPort, 0, 0, bytes);
        break;
      }
      case kMatching: {
        uint8_t src[6];
        SlotMac(in.Byte(), src);
        std::vector<uint8_t> payload{in.Byte()};
        if (in.Byte() != 0) {
          const std::vector<uint8_t> profile = in.Bytes(BIX_LAN_PROFILE_SIZE);
          payload.insert(payload.end(), profile.begin(), profile.end());
        }
        Take(adhocwire::kData, src, kMatchingPort, 0, 0, payload);
        break;
      }
      case kLink: {
        const uint8_t kind = in.Byte();
        const uint32_t value = in.Word();
        const uint8_t flags = in.Byte();
        const std::vector<uint8_t> payload = in.Bytes(in.Byte());
        const uint8_t hub[6] = {};
        Take(adhocwire::Kind(kind), hub, 0, value, flags, payload);
        if (kind == adhocwire::kFrameGo && value > c.linkFrame) c.linkFrame = value;
        break;
      }
      case kField: {
        const uint8_t b = in.Byte() % 12;
        kmwemSetPlayerMapID(b == 11 ? 22 : BIX_LAN_MAP_FIRST_AREA + b);
        bixInitLanIsland();
        break;
      }
      case kDialogs: CloseWindows(); break;
      default: {
        const uint8_t call = in.Byte();
        Menu(call, in.Byte());
        break;
      }
    }
  }
}

void Teardown(Console& c) {
  bixLanMatchingTerm();
  bixLanPdpDelete(0);
  bixLanPdpDelete(1);
  bixLanDrainMatchingEvents();
  for (int32_t i = 0; i < 4; i++) qujLanAvatarRelease(i);
  kmhobiStopLANCntDwn();
  CloseWindows();
  kmStatusFlags = 0;
  PlatformAdhocReset();
  PlatformAdhocUse(nullptr);
  bixLanUseModule(nullptr);
  c.link.reset();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 32768) return 0;
  Reader in(data, size);
  Console c;
  Setup(c, in.Byte());
  Run(c, in);
  Teardown(c);
  return 0;
}
