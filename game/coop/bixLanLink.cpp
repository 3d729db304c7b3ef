// Co-op connection and matching: set-up and tear-down of the link, the matching handlers and their
// queue, the peer table, the child's rooms and the parent's peer-table exchange.
#include "game/coop/bixLanLink.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "game/coop/bixLanAvatar.h"
#include "game/coop/bixLanState.h"
#include "game/coop/hobiLanCntDwn.h"
#include "game/hobi/hobiChoiceWin.h"
#include "game/hobi/hobiDialog.h"
#include "game/hobi/hobiMsgWin.h"
#include "game/state/hobiBottleMail.h"
#include "game/state/tezRoom.h"
#include "game/state/voraEventFlag.h"
#include "game/state/voraPsyData.h"
#include "game/state/wemPlayer.h"
#include "gxo/GxoDebug.h"
#include "gxo/GxoSystem.h"
#include "platform/PlatformSavedata.h"

namespace {

// Stands in for any thread that has not picked a module through bixLanUseModule.
bixLanModule gOwnModule{};
// The choice holds only for the thread that made it. Events from the link's thread are therefore
// tied to a console by the MAC that queueEvent stamps on them.
thread_local bixLanModule* tModule = nullptr;

// The queue of matching events, shared by the consoles of a process (each event names its console).
std::mutex gQueueLock;
// Entries 0 to gQueued - 1 are live and in order of arrival. Everything here, the two counters
// included, is touched only under gQueueLock.
bixLanMatchingEvent gQueue[BIX_LAN_EVENT_QUEUE];
int32_t gQueued = 0;
// Counts events dropped on a full queue as well as profiles that failed the check. It is not split
// by console: whichever drains first adds the whole count to its refused total.
uint32_t gQueueOverflow = 0;

// m->errorText keeps a pointer to the text and no copy, so an error text has to live as long as
// the program does.
const char kErrorStart[] = "通信エラーが発生しました。\n協力プレイを開始できません。";
const char kErrorGeneric[] = "通信エラーが発生しました。";
const char kErrorChannel[] = "対戦相手とチャネル設定が不整合になっています。";
const char kErrorSwitchOff[] = "通信エラーが発生しました。\nワイヤレスLANスイッチがオフになりました。";

bool sameMac(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 6) == 0; }

// The states in which a parent takes requests and lets guests leave. BIX_LAN_ST_START_AWAITED is
// left out, so the timeout and bye cases in parentEvent test for it themselves.
bool roomState(int32_t s) {
  return s == BIX_LAN_ST_ASK_START || s == BIX_LAN_ST_ASK_CLOSE_ROOM || s == BIX_LAN_ST_WAIT_GUESTS ||
         s == BIX_LAN_ST_ASK_LEAVE_ROOM;
}

// A message with the name put in for %s.
void message(const char* format, const char* name) {
  // A longer result is cut to 255 bytes and still terminated. The format is used as it stands, so
  // it must hold one %s and no other conversion.
  char text[256];
  std::snprintf(text, sizeof text, format, name);
  kmhobiSetMsgWinText(text);
}
void dialog(const char* format, const char* name) {
  char text[256];
  std::snprintf(text, sizeof text, format, name);
  kmhobiOpenDialog1(text);
}

// The pointer goes into the live profile, which DelPeerInfo zeroes, so a text with the name has to
// be built before the slot is cleared.
const char* peerName(const bixLanModule* m, int32_t slot) { return m->profiles[slot].card.nickname; }

// Every partner leaves, with or without the leave effect.
void everyoneLeaves(int32_t effect) { bixLanLeaveAll(effect); }

}  // namespace

bixLanModule* bixLanGetModule() { return tModule ? tModule : &gOwnModule; }
// Null puts the calling thread back on gOwnModule.
void bixLanUseModule(bixLanModule* module) { tModule = module; }

// Set-up and tear-down.

void bixLanStartUp() {
  bixLanModule* m = bixLanGetModule();
  std::memset(&m->product, 0, sizeof m->product);
  m->product.type = 0;
  // Exactly the nine characters are copied, without a terminator; the bytes after them are zero
  // from the memset above.
  std::memcpy(m->product.data, "ZQPV48213", 9);
  // Eight bytes with no terminator, the same length bixLanNetconfStart copies into the dialog's
  // parameters.
  std::memcpy(m->group, "KORIMOSA", 8);
  // Handler ids from 0 up are taken as valid by bixLanNetTerm, so only a negative value can mean
  // that none is registered.
  m->ctlHandlerId = -1;
  for (int32_t i = 0; i < BIX_LAN_PEERS; i++) {
    m->avatar[i] = -1;
    m->label[i] = -1;
    m->joined[i] = 0;
    m->leaveShown[i] = 0;
  }
  // The value bixLanFindPeerByMac gives for an address it does not know. bixLanClearPeerInfo puts
  // 0 here once matching is set up.
  m->ownSlot = -1;
  m->plazaObject = -1;
  m->portal = -1;
  m->dempaName[0] = 0;
  m->dempaTree = 0;
  m->dempaFruit = -1;
  m->dempaButterfly = 0;
}

int32_t net_init() {
  bixLanModule* m = bixLanGetModule();
  int32_t r = sceNetInit(0x20000, 16, 4096, 16, 4096);
  // Replaced after each call, so it names the last step that ran. If sceNetAdhocInit fails, r is
  // negative, the later blocks are skipped and the text printed below is still that of
  // sceNetAdhocInit.
  const char* failed = "sceNetInit() failed. ret = 0x%x\n";
  if (r >= 0) {
    r = sceNetAdhocInit();
    failed = "sceNetAdhocInit() failed. ret = 0x%x\n";
  }
  if (r >= 0) {
    r = sceNetAdhocctlInit(8192, 16, &m->product);
    failed = "sceNetAdhocctlInit() failed. ret = 0x%x\n";
  }
  if (r >= 0) {
    // Cleared before the handler is registered, because it may run from that moment on and an
    // event it records must not be wiped.
    m->ctlEvents = 0;
    m->ctlError = 0;
    r = sceNetAdhocctlAddHandler(bixLanAdhocctlHandler, nullptr);
    failed = "sceNetAdhocctlAddHandler() failed. ret = 0x%x\n";
    if (r >= 0) m->ctlHandlerId = r;
  }
  if (r >= 0) return 0;
  GxoPrintf(failed, (unsigned)r);
  GxoPrintf("===--- ERROR! at net_init().\n");
  // The failing path takes down whatever was set up, so the caller has nothing to undo after -1.
  bixLanNetTerm();
  return -1;
}

void bixLanNetTerm() {
  bixLanModule* m = bixLanGetModule();
  // The handler goes first, while the library that calls it is still up. Setting the id back to -1
  // keeps a second call from deleting it again.
  if (m->ctlHandlerId >= 0) {
    sceNetAdhocctlDelHandler(m->ctlHandlerId);
    m->ctlHandlerId = -1;
  }
  // The libraries end in the reverse of the order net_init started them, since each builds on the
  // one after it here.
  sceNetAdhocctlTerm();
  sceNetAdhocTerm();
  sceNetTerm();
}

int32_t bixLanNetconfStart(int32_t action, const uint8_t* group) {
  bixLanModule* m = bixLanGetModule();
  // Both blocks live in the module and not on the stack, because the utility works on them until
  // its dialog has ended. They must not be cleared while a dialog is still running.
  std::memset(&m->netconf, 0, sizeof m->netconf);
  std::memset(&m->netconfAdhoc, 0, sizeof m->netconfAdhoc);
  m->netconf.base.size = sizeof m->netconf;
  // Thread priorities, where a lower number is more urgent on the PSP: sound at 16 comes before
  // graphics at 17, fonts at 18 and access at 19.
  m->netconf.base.graphicsThread = 17;
  m->netconf.base.accessThread = 19;
  m->netconf.base.fontThread = 18;
  m->netconf.base.soundThread = 16;
  m->netconf.action = action;
  // Eight bytes are read whatever the text's length, so the group must be at least that long. With
  // a null group the name stays all zero.
  if (group) std::memcpy(m->netconfAdhoc.name, group, 8);
  m->netconf.adhocparam = &m->netconfAdhoc;
  const int32_t r = sceUtilityNetconfInitStart(&m->netconf);
  if (r != 0) GxoPrintf("sceUtilityNetconfInitStart failed - 0x%x\n", (unsigned)r);
  return r;
}

int32_t bixLanUtilityAdhocConnect() {
  const int32_t r = bixLanNetconfStart(kSceNetconfActionConnectAdhoc, bixLanGetModule()->group);
  if (r < 0) GxoPrintf("bixLanUtilityAdhocConnect() failed. ret = 0x%x\n", (unsigned)r);
  return r;
}

int32_t bixLanUtilityAdhocConnectStat() {
  // Meant to be polled: 1 is connected, 0 is still under way, and a negative value is a failure.
  const int32_t status = sceUtilityNetconfGetStatus();
  if (status < 0) {
    GxoPrintf("bixLanUtilityAdhocConnect:0x%x\n", (unsigned)status);
    return status;
  }
  switch (status) {
    case kSceUtilityStatusNone: {
      // The result is read only at this status, after the dialog has been shut down; before that
      // it is not final.
      const int32_t result = bixLanGetModule()->netconf.base.result;
      if (result != 0) {
        GxoPrintf("bixLanUtilityAdhocConnect:result = 0x%x\n", (unsigned)result);
        return -1;
      }
      GxoPrintf("bixLanUtilityAdhocConnect:Success\n");
      return 1;
    }
    case kSceUtilityStatusQuit: {
      // The dialog has finished but stays loaded until it is told to shut down. Returning 0 keeps
      // the caller polling until the status falls back to none and the result can be read.
      const int32_t r = sceUtilityNetconfShutdownStart();
      if (r < 0) GxoPrintf("sceUtilityNetconfShutdownStart() failed. ret = 0x%x\n", (unsigned)r);
      return r < 0 ? r : 0;
    }
    default: return 0;
  }
}

void kmbixLanNetconfUpdate() {
  // The utility takes updates only while its dialog is visible, so in any other status the call
  // does nothing.
  if (sceUtilityNetconfGetStatus() != kSceUtilityStatusVisible) return;
  const int32_t r = sceUtilityNetconfUpdate(2);
  if (r < 0) GxoPrintf("sceUtilityNetconfUpdate() failed. ret = 0x%x\n", (unsigned)r);
}

int32_t bixLanAdhocDisconnect() {
  // A failure is only logged and 0 is returned regardless. Whether the link is really down has to
  // be asked through bixLanIsAdhocDisconnected.
  const int32_t r = sceNetAdhocctlDisconnect();
  if (r < 0) GxoPrintf("sceNetAdhocctlDisconnect() failed. ret = 0x%x\n", (unsigned)r);
  return 0;
}

int32_t bixLanIsAdhocDisconnected() {
  int state = 0;
  const int32_t r = sceNetAdhocctlGetState(&state);
  GxoPrintf("sceNetAdhocctlGetState(): %x ret = %x\n", (unsigned)state, (unsigned)r);
  if (r < 0) return r;
  // State 0 is disconnected. Any other state gives -1, so a caller sees a negative value both for
  // "not yet" and for a failed query, and 0 only when the link is down.
  return state != 0 ? -1 : r;
}

int32_t bixLanMatchingInit() {
  bixLanModule* m = bixLanGetModule();
  // The tables are emptied before the parent writes itself into entry 0 further down; the other
  // way round, its own entry would be lost.
  bixLanClearPeerInfo();
  bixLanClearRooms();
  m->chosenRoom = -1;
  m->missCount = 0;
  m->denyPending = 0;
  // Has to be known before the parent's entry is filled, before bixLanPdpCreate binds a socket to
  // it, and before the drain picks this console's events by it.
  sceNetGetLocalEtherAddr(m->ownMac);
  // Starts at 1 with a maximum of 1, so it works as a lock that is free at first.
  const SceUID sema = sceKernelCreateSema("PeerInfo_Sema", 0, 1, 1, nullptr);
  if (sema <= 0) {
    GxoPrintf("sceKernelCreaeSema() failed. ret = 0x%x\n", (unsigned)sema);
    // An id of 0 counts as a failure too, and is turned into -1 because callers test for a
    // negative value.
    return sema < 0 ? sema : -1;
  }
  m->sema = sema;
  int32_t r = sceNetAdhocMatchingInit(0x20000);
  if (r < 0) {
    GxoPrintf("sceNetAdhocMatchingInit() failed. ret = 0x%x\n", (unsigned)r);
    return r;
  }

  // The own profile: the six values, the affinity data and the refreshed own name card.
  bixLanProfile* p = &m->ownProfile;
  std::memset(p, 0, sizeof *p);
  // The largest deviation above zero wins. On a tie the lower type stays, since the test is
  // strict: 0.5, 1.2, 1.2 gives type 1. If none is above zero, the type is 19.
  float best = 0.0f;
  int32_t type = 19;
  for (int32_t t = 0; t < 20; t++) {
    const float d = kmvoraGetPsyTestDeviation(t);
    if (d > best) {
      best = d;
      type = t;
    }
  }
  p->psyType = (int16_t)type;
  p->clothUpper = (int16_t)kmqujGetClothUpperItem();
  p->clothLower = (int16_t)kmqujGetClothLowerItem();
  // Two values in one: blood 3 and sex 1 give 7, and 7 / 2 and 7 % 2 give them back. This holds
  // only while the sex is 0 or 1.
  p->bloodSex = (int16_t)(kmwemGetPlayerBlood() * 2 + kmwemGetPlayerSex());
  p->horoscope = (int16_t)kmwemGetPlayerHoroscope();
  p->fruit = (int16_t)kmvoraGetIslandFruit();
  kmvoraMakeAffinityData(&p->affinity);
  p->card = *kmhobiUpdateNameCard();

  SceNetAdhocMatchingHandler handler;
  int32_t mode;
  if (m->child == 0) {
    GxoPrintf("[PARENT MODE] Matching Create...\n");
    // Entry 0 is the room's owner on both sides. A parent fills it with itself here; a child fills
    // it with the chosen room's owner in bixLanSelectRoom.
    std::memcpy(m->peers[0].mac, m->ownMac, 6);
    m->profiles[0] = *p;
    bixLanSetPeerFromProfile(&m->peers[0], p);
    mode = kSceNetAdhocMatchingModeParent;
    handler = bixLanParentMatchingHandler;
  } else {
    GxoPrintf("[CHILD MODE] Matching Create...\n");
    mode = kSceNetAdhocMatchingModeChild;
    handler = bixLanChildMatchingHandler;
  }
  r = sceNetAdhocMatchingCreate(mode, BIX_LAN_PEERS, BIX_LAN_MATCHING_PORT, 4096, 4000000, 8000000, 3, 500000, handler);
  if (r <= 0) {
    GxoPrintf("sceNetAdhocMatchingCreate() failed. ret = 0x%x\n", (unsigned)r);
    return r < 0 ? r : -1;
  }
  m->matchingId = r;
  // The own profile goes along as the option data, which is what a child's handler reads out of a
  // hello. Events can arrive from here on, so the tables and the id are already in place.
  r = sceNetAdhocMatchingStart(m->matchingId, 17, 8192, 17, 8192, BIX_LAN_PROFILE_SIZE, p);
  if (r < 0) {
    GxoPrintf("sceNetAdhocMatchingStart() failed. ret = 0x%x\n", (unsigned)r);
    return r;
  }
  return 0;
}

void bixLanMatchingTerm() {
  bixLanModule* m = bixLanGetModule();
  // Only a context that was really created is stopped and deleted. With the id back at 0, events
  // still queued from it no longer match and are dropped by bixLanDrainMatchingEvents.
  if (m->matchingId > 0) {
    int32_t r = sceNetAdhocMatchingStop(m->matchingId);
    if (r < 0) GxoPrintf("sceNetAdhocMatchingStop() failed. ret = 0x%x\n", (unsigned)r);
    r = sceNetAdhocMatchingDelete(m->matchingId);
    if (r < 0) GxoPrintf("sceNetAdhocMatchingDelete() failed. ret = 0x%x\n", (unsigned)r);
    m->matchingId = 0;
  }
  const int32_t r = sceNetAdhocMatchingTerm();
  if (r < 0) GxoPrintf("sceNetAdhocMatchingTerm() failed. ret = 0x%x\n", (unsigned)r);
  if (m->sema > 0) {
    sceKernelDeleteSema(m->sema);
    m->sema = 0;
  }
}

int32_t bixLanPdpCreate(int32_t n) {
  if (n < 0 || n > 1) return -1;
  bixLanModule* m = bixLanGetModule();
  // Socket 0 carries the peer table, socket 1 the player records.
  const uint16_t port = n == 0 ? BIX_LAN_TABLE_PORT : BIX_LAN_PLAYER_PORT;
  const int32_t r = sceNetAdhocPdpCreate(m->ownMac, port, n == 0 ? 15680 : 33280, 0);
  // A new table socket starts the count of passes without a table afresh, even if the creation
  // failed.
  if (n == 0) m->missCount = 0;
  if (r <= 0) {
    GxoPrintf("sceNetAdhocPdpCreate() failed. ret = 0x%x\n", (unsigned)r);
    return r < 0 ? r : -1;
  }
  m->pdp[n] = r;
  GxoPrintf("PDP Socket作ったヨ！[%d] PORT=%d\n", n, port);
  return r;
}

void bixLanPdpDelete(int32_t n) {
  if (n < 0 || n > 1) return;
  bixLanModule* m = bixLanGetModule();
  // Real ids are above 0, so 0 marks a socket that is not open and a repeated call does nothing.
  if (m->pdp[n] > 0) {
    sceNetAdhocPdpDelete(m->pdp[n], 0);
    m->pdp[n] = 0;
  }
}

// Events and errors.

void bixLanAdhocctlHandler(int event, int error, void*) {
  static const char kNames[4][16] = {"ERROR", "CONNECT", "DISCONNECT", "SCAN"};
  // An event outside the table is ignored before its name is looked up.
  if (event < 0 || event > 3) return;
  GxoPrintf("ADhocctl event: [%s] iAdhocERR = 0x%x\n", kNames[event], (unsigned)error);
  bixLanModule* m = bixLanGetModule();
  if (event == kSceNetAdhocctlEventError) {
    // The code is stored before the bit is raised, because bixLanGetAdhocError reads the code as
    // soon as it finds the bit.
    m->ctlError = error;
    m->ctlEvents |= BIX_ADHOC_EVENT_ERROR;
  } else {
    // Event 1 sets bit value 2, event 2 sets 4 and event 3 sets 8. Clearing the code here means
    // that an error nobody has fetched yet reads as 0, that is, as no error.
    m->ctlEvents |= 1u << event;
    m->ctlError = 0;
  }
}

int32_t bixLanGetAdhocError() {
  bixLanModule* m = bixLanGetModule();
  // Taking and clearing the bit in one step means an event the handler records at the same moment
  // is not lost, and that each error is reported once. The other event bits stay as they are.
  if ((m->ctlEvents.fetch_and(~BIX_ADHOC_EVENT_ERROR) & BIX_ADHOC_EVENT_ERROR) == 0) return 0;
  return m->ctlError;
}

int32_t bixLanCheckAdhocConnectedError() {
  const int32_t code = bixLanGetAdhocError();
  if (code == 0) return 0;
  bixLanModule* m = bixLanGetModule();
  // 2 is the status of a visible connection dialog. The code is still returned, but the play state
  // stays as it is.
  if (sceUtilityNetconfGetStatus() == 2) {
    m->errorText = nullptr;  // the dialog reports it itself
    return code;
  }
  if (code == BIX_ADHOC_ERROR_CHANNEL)
    m->errorText = kErrorChannel;
  else if (code == BIX_ADHOC_ERROR_SWITCH_OFF || code == BIX_ADHOC_ERROR_SWITCH_OFF2)
    m->errorText = kErrorSwitchOff;
  else
    m->errorText = kErrorGeneric;
  GxoPrintf("***** ***** bixLanCheckAdhocConnectedError ***** *****\n");
  bixLanSetState(BIX_LAN_ST_ERROR_SHOWN);
  return code;
}

void bixLanSetError(const char* text) {
  bixLanModule* m = bixLanGetModule();
  // The pointer is kept, so the text must outlive the call. Unlike bixLanCheckAdhocConnectedError,
  // this path also closes the windows, stops the countdown and sends the partners off without the
  // leave effect.
  m->errorText = text;
  kmhobiCloseSelect2();
  kmhobiCloseMsgWin();
  kmhobiCloseChoiceWin();
  kmhobiStopLANCntDwn();
  everyoneLeaves(0);
  bixLanSetState(BIX_LAN_ST_ERROR_SHOWN);
}

// The matching handlers: on the link's thread, they check what came and queue it.

namespace {

void queueEvent(int id, int event, const uint8_t* mac, int optLen, const void* opt, int32_t child) {
  if (mac == nullptr) return;
  bixLanMatchingEvent e;
  // Leaves hasProfile at 0 and the profile blank for events that carry none.
  std::memset(&e, 0, sizeof e);
  e.id = id;
  e.event = event;
  e.child = child;
  std::memcpy(e.mac, mac, 6);
  // Marks which console of the process the event belongs to; the drain compares it with its own
  // MAC.
  sceNetGetLocalEtherAddr(e.console);
  // A hello or a request carries the sender's profile: only a sound one is taken.
  const bool carries = child ? event == kSceNetAdhocMatchingEventHello : event == kSceNetAdhocMatchingEventRequest;
  if (carries) {
    // The profile is checked and copied before the lock is taken. The sender's buffer is not
    // looked at again after this call, so the drain works on the copy alone.
    if (bixLanReadProfile(opt, optLen, &e.profile) != BIX_RECORD_OK) {
      std::lock_guard<std::mutex> hold(gQueueLock);
      gQueueOverflow++;  // counted as refused by the console's next drain
      return;
    }
    e.hasProfile = 1;
  }
  std::lock_guard<std::mutex> hold(gQueueLock);
  // When the queue is full the new event is the one dropped; those already waiting keep their
  // order.
  if (gQueued == BIX_LAN_EVENT_QUEUE) {
    gQueueOverflow++;
    return;
  }
  gQueue[gQueued++] = e;
}

void parentEvent(bixLanModule* m, const bixLanMatchingEvent& e) {
  const int32_t state = bixLanGetState();
  if (e.event == kSceNetAdhocMatchingEventRequest) {
    // A guest that asks again gets the slot it already has, so repeated requests do not fill the
    // table. A negative slot means every place is taken.
    const int32_t slot = bixLanAllocPeerSlot(e.mac);
    if (slot < 0) {
      bixLanDenyRequest(e.mac);
    } else if (roomState(state)) {
      // BIX_PEER_REQUESTED is the state bixLanSelectGuest waits for before it accepts the guest.
      AddPeerInfo(slot, e.mac, BIX_LAN_PROFILE_SIZE, &e.profile, BIX_PEER_REQUESTED);
      bixLanSetState(BIX_LAN_ST_WAIT_GUESTS);
    }
    return;
  }
  // Handled before the slot lookup, since an error ends matching whichever peer it names.
  if (e.event == kSceNetAdhocMatchingEventError) {
    GxoPrintf("<=<=<PARENT EVENT BAD ENDED>=>=>\n");
    bixLanSetError(kErrorStart);
    return;
  }
  const bool known = e.event == kSceNetAdhocMatchingEventLeave || e.event == kSceNetAdhocMatchingEventCancel ||
                     e.event == kSceNetAdhocMatchingEventEstablished || e.event == kSceNetAdhocMatchingEventTimeout ||
                     e.event == kSceNetAdhocMatchingEventBye;
  if (!known) return;
  const int32_t slot = bixLanFindPeerByMac(e.mac);
  // Entry 0 is the parent itself: an event naming it comes from nobody in the room.
  if (slot <= 0) {
    GxoPrintf("<=<=<PARENT EVENT BAD ENDED>=>=>\n");
    return;
  }
  switch (e.event) {
    case kSceNetAdhocMatchingEventLeave:
    case kSceNetAdhocMatchingEventCancel:
      if (roomState(state)) {
        message("%sさんは退出しました", peerName(m, slot));
        bixLanRequestLeave(slot, 1);
        bixLanSetState(BIX_LAN_ST_WAIT_GUESTS);
      }
      break;
    case kSceNetAdhocMatchingEventEstablished:
      // Only a guest the parent has selected moves on, so a repeated or early event changes
      // nothing and shows no message.
      if (roomState(state) && m->peers[slot].state == BIX_PEER_SELECTED) {
        m->peers[slot].state = BIX_PEER_ESTABLISHED;
        m->peers[0].state = BIX_PEER_ESTABLISHED;
        message("%sさんの参加を承認しました<n>扉を開けると協力プレイ開始です", peerName(m, slot));
      }
      break;
    case kSceNetAdhocMatchingEventTimeout:
      // A guest lost while the start is awaited also brings the parent back to waiting for guests.
      if (roomState(state) || state == BIX_LAN_ST_START_AWAITED) {
        message("%sさんからの応答がなくなりました<n>引き続きゲストの参加を待っています", peerName(m, slot));
        bixLanRequestLeave(slot, 1);
        bixLanSetState(BIX_LAN_ST_WAIT_GUESTS);
      }
      break;
    case kSceNetAdhocMatchingEventBye:
      if (roomState(state)) {
        message("%sさんはマッチングを終了しました<n>引き続きゲストの参加を待っています", peerName(m, slot));
        bixLanRequestLeave(slot, 1);
        bixLanSetState(BIX_LAN_ST_WAIT_GUESTS);
      } else if (state == BIX_LAN_ST_START_AWAITED && m->peers[slot].state == BIX_PEER_IN_ROOM) {
        // At this point the bye does not cost the guest its place: no leave is requested and the
        // entry stays. The 2 sets it apart from the 1 that AddPeerInfo writes.
        m->joined[slot] = 2;
      }
      break;
    default: break;
  }
}

void childEvent(bixLanModule* m, const bixLanMatchingEvent& e) {
  const int32_t state = bixLanGetState();
  const int32_t room = bixLanFindRoom(e.mac);
  // Null for a sender that is not in the room list; the message is then skipped, though most cases
  // still change the state. The pointer goes into the list, so it must be used before
  // bixLanClearRooms.
  const char* name = room >= 0 ? m->rooms[room].profile.card.nickname : nullptr;
  // Entry 0 holds the owner of the room chosen in bixLanSelectRoom. Without this test, a timeout
  // or bye from some other listed room would end the stay in the chosen one.
  const bool fromOwner = sameMac(e.mac, m->peers[0].mac);
  switch (e.event) {
    case kSceNetAdhocMatchingEventHello:
      // The state is tested first, so rooms are added only while the player is choosing. A room
      // already listed merely has its age reset.
      if (state == BIX_LAN_ST_CHOOSE_ROOM && bixLanAddRoom(e.mac, BIX_LAN_PROFILE_SIZE, &e.profile) >= 0)
        bixLanRefreshRoomMenu();
      break;
    case kSceNetAdhocMatchingEventLeave:
    case kSceNetAdhocMatchingEventDeny:
      if (state == BIX_LAN_ST_CHOOSE_ROOM || state == BIX_LAN_ST_ASK_STOP_CHOOSING || state == BIX_LAN_ST_WAIT_ANSWER) {
        bixLanRequestLeave(0, 1);
        if (name) message("%sさんの部屋は満室のようです<n>部屋に参加することはできません", name);
        bixLanSetState(BIX_LAN_ST_CHOOSE_ROOM);
      }
      break;
    case kSceNetAdhocMatchingEventEstablished:
      if (state == BIX_LAN_ST_WAIT_ANSWER && name) message("%sさんの部屋に参加が決まりました", name);
      break;
    case kSceNetAdhocMatchingEventTimeout:
      if ((state == BIX_LAN_ST_START_AWAITED || state == BIX_LAN_ST_ASK_LEAVE_ROOM) && fromOwner) {
        // Shown before the rooms are cleared, since the name lies in the room list.
        if (name) dialog("%sさんの部屋からの<n>応答がありません", name);
        everyoneLeaves(1);
        bixLanClearRooms();
        bixLanSetState(BIX_LAN_ST_ROOM_LOST);
      } else if (state == BIX_LAN_ST_CHOOSE_ROOM || state == BIX_LAN_ST_ASK_STOP_CHOOSING) {
        if (name) message("%sさんの部屋からの応答がなくなりました", name);
        // The whole list goes, not just the silent room; rooms still there come back with their
        // next hello.
        bixLanClearRooms();
        bixLanSetState(BIX_LAN_ST_CHOOSE_ROOM);
      }
      break;
    case kSceNetAdhocMatchingEventError:
      bixLanClearRooms();
      GxoPrintf("Illegal event had occured.\n");
      bixLanSetError(kErrorStart);
      break;
    case kSceNetAdhocMatchingEventBye:
      if ((state == BIX_LAN_ST_START_AWAITED || state == BIX_LAN_ST_ASK_LEAVE_ROOM) && fromOwner) {
        if (name) dialog("%sさんの部屋が終了しました", name);
        everyoneLeaves(1);
        bixLanClearRooms();
        bixLanSetState(BIX_LAN_ST_ROOM_LOST);
      } else if ((state == BIX_LAN_ST_CHOOSE_ROOM || state == BIX_LAN_ST_ASK_STOP_CHOOSING) && name) {
        message("%sさんの部屋が終了しました<n>部屋を探しています", name);
        everyoneLeaves(1);
        bixLanClearRooms();
        bixLanSetState(BIX_LAN_ST_CHOOSE_ROOM);
      }
      break;
    default: break;
  }
}

}  // namespace

void bixLanParentMatchingHandler(int id, int event, const uint8_t* mac, int optLen, const void* opt) {
  queueEvent(id, event, mac, optLen, opt, 0);
}

void bixLanChildMatchingHandler(int id, int event, const uint8_t* mac, int optLen, const void* opt) {
  queueEvent(id, event, mac, optLen, opt, 1);
}

void bixLanDrainMatchingEvents() {
  bixLanModule* m = bixLanGetModule();
  // Events are copied out first, so they are handled without the lock and the link's thread can go
  // on queueing meanwhile.
  bixLanMatchingEvent taken[BIX_LAN_EVENT_QUEUE];
  int32_t n = 0;
  {
    std::lock_guard<std::mutex> hold(gQueueLock);
    int32_t kept = 0;
    for (int32_t i = 0; i < gQueued; i++) {
      // Events of other consoles are moved up in place. With A, B, A, B and console A draining,
      // entries 0 and 2 are taken, the two B events move to 0 and 1, and gQueued becomes 2. kept
      // never passes i, so no unread entry is overwritten.
      if (sameMac(gQueue[i].console, m->ownMac))
        taken[n++] = gQueue[i];
      else
        gQueue[kept++] = gQueue[i];
    }
    gQueued = kept;
    m->refused += gQueueOverflow;
    gQueueOverflow = 0;
  }
  for (int32_t i = 0; i < n; i++) {
    const bixLanMatchingEvent& e = taken[i];
    // Events of a matching context that has ended since, or of the other role, are stale.
    if (e.id != m->matchingId || e.child != m->child) continue;
    if (e.child)
      childEvent(m, e);
    else
      parentEvent(m, e);
  }
}

// The peer table.

void bixLanClearPeerInfo() {
  bixLanModule* m = bixLanGetModule();
  std::memset(m->peers, 0, sizeof m->peers);
  std::memset(m->profiles, 0, sizeof m->profiles);
  m->ownSlot = 0;
}

int32_t bixLanFindPeerByMac(const uint8_t* mac) {
  const bixLanModule* m = bixLanGetModule();
  // The state is not looked at, so a reserved or cancelled entry is found as well.
  for (int32_t i = 0; i < BIX_LAN_PEERS; i++)
    if (sameMac(m->peers[i].mac, mac)) return i;
  return -1;
}

int32_t bixLanGetOwnSlot() {
  bixLanModule* m = bixLanGetModule();
  sceNetGetLocalEtherAddr(m->ownMac);
  // -1 as long as the table does not name this console, as on a child just after
  // bixLanClearPeerInfo.
  return bixLanFindPeerByMac(m->ownMac);
}

int32_t bixLanAllocPeerSlot(const uint8_t* mac) {
  bixLanModule* m = bixLanGetModule();
  if (m->child) {
    // A child needs only the owner's entry. The first address stays: later calls still return 0
    // but do not replace it.
    if (m->peers[0].state == BIX_PEER_FREE) {
      m->peers[0].state = BIX_PEER_RESERVED;
      std::memcpy(m->peers[0].mac, mac, 6);
    }
    return 0;
  }
  // All entries are searched for the address before a free one is given out; otherwise a guest
  // behind a gap would get a second slot. Both loops start at 1 because 0 is the parent.
  for (int32_t i = 1; i < BIX_LAN_PEERS; i++)
    if (m->peers[i].state != BIX_PEER_FREE && sameMac(m->peers[i].mac, mac)) return i;
  for (int32_t i = 1; i < BIX_LAN_PEERS; i++)
    if (m->peers[i].state == BIX_PEER_FREE) {
      m->peers[i].state = BIX_PEER_RESERVED;
      std::memcpy(m->peers[i].mac, mac, 6);
      return i;
    }
  return -1;
}

void AddPeerInfo(int32_t slot, const uint8_t* mac, int32_t optLen, const void* opt, int16_t state) {
  bixLanModule* m = bixLanGetModule();
  // Only a whole profile for a slot in range is taken; anything else leaves the table untouched.
  if (slot < 0 || slot >= BIX_LAN_PEERS || optLen != BIX_LAN_PROFILE_SIZE || opt == nullptr) return;
  m->peers[slot].state = state;
  std::memcpy(&m->profiles[slot], opt, sizeof(bixLanProfile));
  bixLanSetPeerFromProfile(&m->peers[slot], &m->profiles[slot]);
  std::memcpy(m->peers[slot].mac, mac, 6);
  m->joined[slot] = 1;
  // Has to follow the new state and profile, as the affinity is worked out only between entries
  // that are not free.
  bixLanCalcAffinity();
  GxoPrintf("AddPeerInfo:[%d]%s\n", slot, m->peers[slot].card.name[0] ? peerName(m, slot) : "");
}

int32_t DelPeerInfo(int32_t slot) {
  bixLanModule* m = bixLanGetModule();
  if (slot < 0 || slot >= BIX_LAN_PEERS) return 0;
  // The address goes too, so the peer can no longer be found by it. m->joined is not changed here.
  std::memset(&m->peers[slot], 0, sizeof m->peers[slot]);
  std::memset(&m->profiles[slot], 0, sizeof m->profiles[slot]);
  GxoPrintf("*===* DelPeerInfo:%d deleted\n", slot);
  return 0;
}

void bixLanSetPeerFromProfile(PeerInfo* entry, const bixLanProfile* profile) {
  bixLanPackNameCard(&profile->card, &entry->card);
  // The parent sends these entries as they lie in memory, so the order of the six values must be
  // the same on both consoles.
  entry->profile[0] = profile->psyType;
  entry->profile[1] = profile->clothUpper;
  entry->profile[2] = profile->clothLower;
  entry->profile[3] = profile->bloodSex;
  entry->profile[4] = profile->horoscope;
  entry->profile[5] = profile->fruit;
}

void bixLanCalcAffinity() {
  bixLanModule* m = bixLanGetModule();
  for (int32_t i = 0; i < BIX_LAN_PEERS; i++) {
    // An entry has no value for itself, so partner j stands at index j when j is below i, and at j
    // - 1 otherwise. For entry 1, partner 0 is at index 0 and partner 2 at index 1.
    int32_t k = 0;
    for (int32_t j = 0; j < BIX_LAN_PEERS; j++) {
      if (j == i) continue;
      const bool both = m->peers[i].state != BIX_PEER_FREE && m->peers[j].state != BIX_PEER_FREE;
      m->peers[i].affinity[k++] = both ? kmvoraGetAffinity(&m->profiles[i].affinity, &m->profiles[j].affinity) : 0.0f;
    }
  }
}

void bixLanDenyRequest(const uint8_t* mac) {
  bixLanModule* m = bixLanGetModule();
  GxoPrintf("*-=-*-=-* Matching Request Denied...\n");
  // The refusal is only noted here; bixLanCancelDenied sends it later.
  std::memcpy(m->denyMac, mac, 6);
  m->denyPending = 1;
}

void bixLanCancelDenied() {
  bixLanModule* m = bixLanGetModule();
  if (!m->denyPending) return;
  sceNetAdhocMatchingCancelTarget(m->matchingId, m->denyMac);
  m->denyPending = 0;
}

int32_t bixLanSelectGuest(int32_t slot, const bixLanProfile* profile) {
  bixLanModule* m = bixLanGetModule();
  if (m->child || slot <= 0 || slot >= BIX_LAN_PEERS) return -1;
  int32_t r = 0;
  // In any other state nothing is sent and 0 is returned, so calling again for the same guest is
  // without effect.
  if (m->peers[slot].state == BIX_PEER_REQUESTED) {
    GxoPrintf("<<<MATCHING SELECT called from PARENT>>>\n");
    r = sceNetAdhocMatchingSelectTarget(m->matchingId, m->peers[slot].mac, profile ? BIX_LAN_PROFILE_SIZE : 0, profile);
    // Set whatever the call returned. parentEvent takes the established event only from a guest in
    // this state.
    m->peers[slot].state = BIX_PEER_SELECTED;
    GxoPrintf("Matching Select Target to CHILD:[%d]\n", slot);
    if (r < 0) GxoPrintf("sceNetAdhocMatchingSelectTarget() failed. ret = 0x%x\n", (unsigned)r);
  }
  return r;
}

int32_t bixLanCancelGuest(int32_t slot) {
  bixLanModule* m = bixLanGetModule();
  if (slot < 0 || slot >= BIX_LAN_PEERS) return 0;
  // The entry is marked only if the cancel went out, while the state goes back to the start of
  // matching in either case.
  if (sceNetAdhocMatchingCancelTarget(m->matchingId, m->peers[slot].mac) >= 0)
    m->peers[slot].state = BIX_PEER_CANCELLED;
  bixLanSetState(BIX_LAN_ST_MATCHING_START);
  return 0;
}

int32_t bixLanSyncPeerTable() {
  bixLanModule* m = bixLanGetModule();
  bixLanUpdateNameLabels();
  // Counts passes since the last table. A child clears it when it takes one, a parent at the end
  // of each full pass.
  m->missCount++;
  int length = 0;
  // With no buffer the call only reports the bytes needed, which are checked against the fixed
  // array before the list itself is fetched.
  int32_t r = sceNetAdhocMatchingGetMembers(m->matchingId, &length, nullptr);
  if (r < 0 || length > BIX_LAN_PEERS * (int)sizeof(SceNetAdhocMatchingMember)) {
    GxoPrintf("* sceNetAdhocMatchingGetMembers (Number) ret=%x buflen = %d\n", (unsigned)r, length);
    return 0;
  }
  SceNetAdhocMatchingMember members[BIX_LAN_PEERS];
  length = sizeof members;
  r = sceNetAdhocMatchingGetMembers(m->matchingId, &length, members);
  if (r < 0) {
    GxoPrintf("* sceNetAdhocMatchingGetMembers (Get List) ret=%x buflen = %d\n", (unsigned)r, length);
    return 0;
  }
  const uint32_t frame = GxoGetFrameCount();
  if (m->child) {
    // A child reads on every tenth frame. The 1 on the frames between means nothing is wrong, not
    // that a table came.
    if (frame % 10 != 0) return 1;
    // Every queued datagram is read; only a whole, sound table from the room's owner on the
    // table port is taken.
    bool taken = false;
    for (;;) {
      // One byte more than a table, so a datagram that is too long shows in its length instead of
      // passing as a whole one.
      uint8_t bytes[BIX_LAN_PEER_TABLE_SIZE + 1];
      uint8_t src[6];
      uint16_t port = 0;
      int got = sizeof bytes;
      r = sceNetAdhocPdpRecv(m->pdp[0], src, &port, bytes, &got, 0, 1);
      if (r < 0) break;
      PeerInfo table[BIX_LAN_PEERS];
      // Entry 0 of the table must also name the sender, since the owner always stands there. A
      // table that fails any test is counted and the loop goes on to the next datagram.
      if (port != BIX_LAN_TABLE_PORT || !sameMac(src, m->peers[0].mac) ||
          bixLanReadPeerTable(bytes, got, table) != BIX_RECORD_OK || !sameMac(table[0].mac, src)) {
        m->refused++;
        continue;
      }
      GxoPrintf("* ** * ** Received PDP PORT=%d LEN=%d\n", port, got);
      // Copied only after every check, and as a whole, so the peers never hold half a table. With
      // several waiting, the last one read stands.
      std::memcpy(m->peers, table, sizeof table);
      m->missCount = 0;
      taken = true;
    }
    // The loop ends only on a negative result, and "would block" is the normal one: the queue is
    // empty.
    if (r != kSceNetAdhocErrorWouldBlock) GxoPrintf("PDP Packet Receive ERROR!!!\n");
    return taken ? 1 : 0;
  }
  // A parent sends on every thirtieth frame, with affinities worked out just before, so a child
  // looks about three times for each table sent.
  if (frame % 30 == 0) {
    bixLanCalcAffinity();
    // length now holds the bytes the second call filled in, not the size of the array.
    const int32_t count = length / (int32_t)sizeof(SceNetAdhocMatchingMember);
    for (int32_t i = 0; i < count; i++) {
      if (sameMac(members[i].mac, m->ownMac)) continue;
      // The table goes out as raw memory, so any change to PeerInfo has to be matched in
      // BIX_LAN_PEER_TABLE_SIZE and bixLanReadPeerTable.
      sceNetAdhocPdpSend(m->pdp[0], members[i].mac, BIX_LAN_TABLE_PORT, m->peers, BIX_LAN_PEER_TABLE_SIZE, 0, 1);
    }
  }
  m->missCount = 0;
  return 0;
}

// The child's rooms.

int32_t bixLanAddRoom(const uint8_t* mac, int32_t length, const bixLanProfile* profile) {
  bixLanModule* m = bixLanGetModule();
  if (length != BIX_LAN_PROFILE_SIZE || profile == nullptr) return -1;
  const int32_t known = bixLanFindRoom(mac);
  if (known >= 0) {
    // A further hello only shows that the room is still there; the profile from the first one is
    // kept.
    m->rooms[known].age = 0;
    return known;
  }
  for (int32_t i = 0; i < BIX_LAN_ROOMS; i++) {
    bixLanRoom& r = m->rooms[i];
    if (r.used) continue;
    std::memcpy(r.mac, mac, 6);
    r.profile = *profile;
    r.used = 1;
    r.age = 0;
    return i;
  }
  return -1;
}

int32_t bixLanFindRoom(const uint8_t* mac) {
  const bixLanModule* m = bixLanGetModule();
  for (int32_t i = 0; i < BIX_LAN_ROOMS; i++)
    if (m->rooms[i].used && sameMac(m->rooms[i].mac, mac)) return i;
  return -1;
}

void bixLanClearRooms() {
  bixLanModule* m = bixLanGetModule();
  std::memset(m->rooms, 0, sizeof m->rooms);
  // The menu flags are cleared along with the rooms, so the next room found counts as a change and
  // opens the window again.
  bixLanResetRoomMenu();
}

void bixLanResetRoomMenu() {
  bixLanModule* m = bixLanGetModule();
  for (int32_t i = 0; i < BIX_LAN_ROOMS; i++) m->roomMenu[i] = 0;
  kmhobiCloseChoiceWin();
}

void bixLanRefreshRoomMenu() {
  bixLanModule* m = bixLanGetModule();
  char text[BIX_LAN_ROOMS * 24];
  text[0] = 0;
  bool changed = false, any = false;
  for (int32_t i = 0; i < BIX_LAN_ROOMS; i++) {
    // The bound is the space left less one for the terminator, so long names are cut at the end of
    // the buffer instead of running past it.
    if (i > 0) std::strncat(text, "<n>", sizeof text - std::strlen(text) - 1);
    // An empty place gets a row too, which keeps the row number equal to the room index that
    // bixLanSelectRoom takes.
    std::strncat(text, m->rooms[i].used ? m->rooms[i].profile.card.nickname : "空き部屋",
                 sizeof text - std::strlen(text) - 1);
    if (m->roomMenu[i] != m->rooms[i].used) changed = true;
    m->roomMenu[i] = m->rooms[i].used;
    any = any || m->rooms[i].used;
  }
  // Only a place that became used or free counts as a change, so the repeated hellos of known
  // rooms leave the windows alone.
  if (!changed) return;
  if (any) {
    if (kmhobiIsChoiceWinOpen())
      hobiSetChoiceWinText(text);
    else
      kmhobiOpenChoiceWin(text);
    kmhobiSetMsgWinText("参加する部屋を選んでください<n>×ボタンでキャンセルします");
  } else {
    kmhobiCloseChoiceWin();
    kmhobiSetMsgWinText("部屋を探しています<n>×ボタンでキャンセルします");
  }
}

void bixLanSelectRoom(int32_t index) {
  bixLanModule* m = bixLanGetModule();
  // The menu also shows empty places, so choosing one has to be ignored here.
  if (index < 0 || index >= BIX_LAN_ROOMS || !m->rooms[index].used || bixLanGetState() != BIX_LAN_ST_CHOOSE_ROOM ||
      !m->child)
    return;
  const bixLanRoom& room = m->rooms[index];
  // Entry 0 is set before the request goes out, because childEvent tells the owner's timeout and
  // bye from those of other rooms by this address.
  std::memcpy(m->peers[0].mac, room.mac, 6);
  m->chosenRoom = index;
  m->profiles[0] = room.profile;
  bixLanSetPeerFromProfile(&m->peers[0], &room.profile);
  // The request must carry the own profile: the parent's handler drops a request without a sound
  // one.
  const int32_t r = sceNetAdhocMatchingSelectTarget(m->matchingId, room.mac, BIX_LAN_PROFILE_SIZE, &m->ownProfile);
  if (r < 0) GxoPrintf("sceNetAdhocMatchingSelectTarget() failed. ret = 0x%x\n", (unsigned)r);
  bixLanSetState(BIX_LAN_ST_WAIT_ANSWER);
}

void bixLanAgeRooms() {
  bixLanModule* m = bixLanGetModule();
  for (int32_t i = 0; i < BIX_LAN_ROOMS; i++) {
    bixLanRoom& r = m->rooms[i];
    if (!r.used) continue;
    // The age counts calls since the last hello. With a limit of 100, the room is given up on the
    // 101st call without one.
    if (++r.age > BIX_LAN_ROOM_AGE_LIMIT) {
      message("%sさんの部屋が見つかりません<n>部屋を探しています", r.profile.card.nickname);
      bixLanClearRooms();
      // The loop must end here, since clearing has emptied every room and not only the one that
      // aged out.
      return;
    }
  }
}
