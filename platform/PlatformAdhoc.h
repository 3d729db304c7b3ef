// The ad-hoc link: ad-hoc control, PDP datagrams and the matching service, over UDP on the loopback
// interface through a hub (platform/PlatformAdhocHub.h).
//
// Each process is one console with its own address (QUJ_ADHOC_MAC "02:00:00:00:00:07", else the
// wireless address of platform/PlatformWlan.h) and one non-blocking UDP socket; the hub's port comes
// from QUJ_ADHOC_HUB ("127.0.0.1:PORT" or "PORT") or PlatformAdhocSetHub. Without a hub the ad-hoc
// control service cannot start (kSceNetAdhocctlErrorNoLink), which the caller reports as a link that
// is down. Joining the group is the network configuration dialog's ad-hoc connect action.
//
// The link's own thread receives, and takes packets only from the hub: it queues PDP datagrams on their
// sockets and runs the matching service, whose handler it calls (the handler is expected to queue what
// it learns for the main thread). In lockstep (the hub's choice) PlatformAdhocEndFrame reports the
// frame done, repeating the report until the hub releases the next one: everything the hub delivered
// for that frame has then been received and every handler call it caused has returned. Matching times
// (hello, keep-alive, retransmission, time-out) run on the link's time: the frames released (1/30 s
// each) in lockstep, the host's clock otherwise.
//
// The link says it still runs when it has sent nothing for a while; a console whose hub has answered
// none of its probes for the link's silence limit (a hub that ended or was started anew) has lost the link:
// it is disconnected, its frames run freely, and the control handler gets the error event with
// kSceNetAdhocctlErrorLinkLost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Error codes.
enum : int32_t {
  kSceNetAdhocErrorWouldBlock = (int32_t)0x80410709,
  kSceNetAdhocErrorInvalidArg = (int32_t)0x80410711,
  kSceNetAdhocErrorNotInitialized = (int32_t)0x80410712,
  kSceNetAdhocErrorInvalidId = (int32_t)0x80410713,
  kSceNetAdhocErrorPortInUse = (int32_t)0x8041070a,
  kSceNetAdhocErrorNotConnected = (int32_t)0x80410705,
  kSceNetAdhocErrorTooLong = (int32_t)0x80410708,
  // No hub to reach: the wireless link is down.
  kSceNetAdhocctlErrorNoLink = (int32_t)0x80410b03,
  // This platform's own: the hub went silent, or it refused a join for an address that another
  // console holds.
  kSceNetAdhocctlErrorLinkLost = (int32_t)0x80410b0e,
  kSceNetAdhocctlErrorAddressInUse = (int32_t)0x80410b0f,
  kSceNetAdhocMatchingErrorUnknownTarget = (int32_t)0x80410812,
  kSceNetAdhocMatchingErrorBusy = (int32_t)0x80410813
};

// Ad-hoc control events.
enum : int32_t {
  kSceNetAdhocctlEventError = 0,
  kSceNetAdhocctlEventConnect = 1,
  kSceNetAdhocctlEventDisconnect = 2,
  kSceNetAdhocctlEventScan = 3
};

// Matching modes and events.
enum : int32_t { kSceNetAdhocMatchingModeParent = 1, kSceNetAdhocMatchingModeChild = 2 };
enum : int32_t {
  kSceNetAdhocMatchingEventHello = 1,
  kSceNetAdhocMatchingEventRequest = 2,
  kSceNetAdhocMatchingEventLeave = 3,
  kSceNetAdhocMatchingEventDeny = 4,
  kSceNetAdhocMatchingEventCancel = 5,
  kSceNetAdhocMatchingEventAccept = 6,
  kSceNetAdhocMatchingEventEstablished = 7,
  kSceNetAdhocMatchingEventTimeout = 8,
  kSceNetAdhocMatchingEventError = 9,
  kSceNetAdhocMatchingEventBye = 10
};

struct SceNetAdhocctlAdhocId {
  int32_t type;
  uint8_t data[9];
  uint8_t pad[3];
};

// One member of a matching context as listed by sceNetAdhocMatchingGetMembers (12 bytes).
struct SceNetAdhocMatchingMember {
  uint32_t next;  // link word, 0
  uint8_t mac[6];
  uint8_t pad[2];
};
static_assert(sizeof(SceNetAdhocMatchingMember) == 12, "a member is 12 bytes");

using SceNetAdhocctlHandler = void (*)(int event, int error, void* arg);
using SceNetAdhocMatchingHandler = void (*)(int id, int event, const uint8_t* mac, int optLen, const void* opt);

int sceNetAdhocInit();
int sceNetAdhocTerm();
int sceNetAdhocctlInit(int stackSize, int priority, const SceNetAdhocctlAdhocId* product);
int sceNetAdhocctlTerm();
int sceNetAdhocctlAddHandler(SceNetAdhocctlHandler handler, void* arg);
int sceNetAdhocctlDelHandler(int id);
int sceNetAdhocctlDisconnect();
// 0 disconnected, 1 connected.
int sceNetAdhocctlGetState(int* state);
int sceNetGetLocalEtherAddr(uint8_t* mac);

int sceNetAdhocPdpCreate(const uint8_t* mac, uint16_t port, uint32_t bufferSize, int flag);
int sceNetAdhocPdpDelete(int id, int flag);
int sceNetAdhocPdpSend(int id, const uint8_t* dstMac, uint16_t port, const void* data, int length, uint32_t timeout,
                       int nonblock);
// Takes the oldest datagram; one longer than *length is cut to it. Would-block when none is queued.
int sceNetAdhocPdpRecv(int id, uint8_t* srcMac, uint16_t* port, void* buffer, int* length, uint32_t timeout,
                       int nonblock);

int sceNetAdhocMatchingInit(int poolSize);
int sceNetAdhocMatchingTerm();
int sceNetAdhocMatchingCreate(int mode, int maxPeers, uint16_t port, int rxBufferLength, uint32_t helloInterval,
                              uint32_t keepAliveInterval, int initCount, uint32_t rexmtInterval,
                              SceNetAdhocMatchingHandler handler);
int sceNetAdhocMatchingStart(int id, int eventPriority, int eventStack, int inputPriority, int inputStack, int optLen,
                             const void* opt);
int sceNetAdhocMatchingStop(int id);
int sceNetAdhocMatchingDelete(int id);
int sceNetAdhocMatchingSelectTarget(int id, const uint8_t* mac, int optLen, const void* opt);
int sceNetAdhocMatchingCancelTarget(int id, const uint8_t* mac);
// With buffer null: *length = 12 x the members (this console first). Else fills at most *length bytes.
int sceNetAdhocMatchingGetMembers(int id, int* length, void* buffer);

// The hub ("127.0.0.1:PORT" or "PORT"; "" for none) and the console's address, before the control
// service starts. Both default to the environment (QUJ_ADHOC_HUB, QUJ_ADHOC_MAC).
void PlatformAdhocSetHub(const std::string& hub);
// True when `hub` names a hub the link can use ("127.0.0.1:PORT", "localhost:PORT" or "PORT", port 1-65535).
bool PlatformAdhocHubIsValid(const std::string& hub);
// Whether a console address (QUJ_ADHOC_MAC) reads as six hex bytes, "02:00:00:00:00:07".
bool PlatformAdhocMacIsValid(const std::string& mac);
// Joins the group (the network configuration dialog's ad-hoc connect): 0 once the hub has answered,
// else an error. The connect event reaches the control handler.
int PlatformAdhocConnect(const uint8_t groupName[8]);
// Lockstep: reports the frame done and waits for the hub's next frame (at most `limitMs` of host
// time; the link is lost well before the default). True once the next frame came; at once when the hub
// runs freely or there is no link (then false when there is none).
bool PlatformAdhocEndFrame(int limitMs = 20000);
// Takes one datagram as if the hub had sent it and makes the handler calls it causes on the calling
// thread (fuzzing of the link's input).
void PlatformAdhocTake(const uint8_t* bytes, size_t size);
// Forgets every context and closes the socket (tests).
void PlatformAdhocReset();

// Another console in the same process (tests with two peers in one process): every call of the
// services above goes to the console current on the calling thread (the process's own by default, and
// the link threads' own). The handle keeps the console; destroying it shuts it down.
struct PlatformAdhocConsole;
std::shared_ptr<PlatformAdhocConsole> PlatformAdhocNewConsole(const uint8_t mac[6], const std::string& hub);
// Makes `console` current on this thread (null: the process's own).
void PlatformAdhocUse(const std::shared_ptr<PlatformAdhocConsole>& console);
// The loopback port of the current console's link (0 before the control service starts).
uint16_t PlatformAdhocLocalPort();
