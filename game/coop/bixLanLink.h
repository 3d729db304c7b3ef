// Co-op connection and matching: the console joins the ad-hoc group through the network configuration
// dialog, runs the matching service as the parent (who opens a room) or as a child (who looks for rooms
// and joins one), keeps the table of up to five peers and the child's room list, copies the parent's
// peer table to the children while the room fills, and turns ad-hoc errors into the co-op error path.
//
// The matching service calls the two matching handlers on the link's thread. They only check what
// came (a profile must be a sound 620-byte record) and queue the event; the co-op frame drains the
// queue on the main thread (bixLanDrainMatchingEvents), where the events change the tables, the
// messages and the co-op state in the order they came. A received record that is not sound is dropped
// and counted, never applied.
#pragma once

#include <atomic>
#include <cstdint>

#include "game/coop/bixLanWire.h"
#include "platform/PlatformAdhoc.h"
#include "platform/PlatformDialog.h"
#include "platform/PlatformKernel.h"

enum : int32_t {
  BIX_LAN_ROOMS = 4,              // rooms a child lists
  BIX_LAN_MATCHING_PORT = 59677,  // the matching service
  BIX_LAN_TABLE_PORT = 59634,     // PDP: the parent's peer table
  BIX_LAN_PLAYER_PORT = 59635,    // PDP: the player records
  BIX_LAN_ROOM_AGE_LIMIT = 359,   // frames a room may stay silent
  BIX_LAN_EVENT_QUEUE = 32,       // matching events waiting for the main thread
  BIX_LAN_PROFILE_SIZE = (int32_t)sizeof(bixLanProfile)
};

// Ad-hoc control event bits.
enum : uint32_t {
  BIX_ADHOC_EVENT_ERROR = 0x1,
  BIX_ADHOC_EVENT_CONNECT = 0x2,
  BIX_ADHOC_EVENT_DISCONNECT = 0x4,
  BIX_ADHOC_EVENT_SCAN = 0x8
};

// Ad-hoc error codes with their own texts.
enum : int32_t {
  BIX_ADHOC_ERROR_CHANNEL = (int32_t)0x80410B11,
  BIX_ADHOC_ERROR_SWITCH_OFF = (int32_t)0x80410B03,
  BIX_ADHOC_ERROR_SWITCH_OFF2 = (int32_t)0x80410D0C
};

// One room a child has heard of.
struct bixLanRoom {
  int32_t used;
  int32_t age;  // frames since the room's last hello
  uint8_t mac[6];
  uint8_t spare[2];
  bixLanProfile profile;  // the room owner's
};

// A matching event on its way from the link's thread to the main thread.
struct bixLanMatchingEvent {
  int32_t id;
  int32_t event;
  int32_t child;  // 1: the child's handler took it
  uint8_t mac[6];
  uint8_t console[6];  // the console that got it (several consoles share a test process)
  int32_t hasProfile;
  bixLanProfile profile;
};

// The module's record.
// A partner's leave sequence.
enum BixLanLeaveState : int32_t {
  BIX_LAN_LEAVE_NONE = 0,
  BIX_LAN_LEAVE_STARTED = 1,   // hide the avatar (with the effect when asked) this frame
  BIX_LAN_LEAVE_RELEASING = 2  // waiting until the avatar's parts can be released
};

struct bixLanModule {
  SceNetAdhocctlAdhocId product;
  uint8_t group[8];
  std::atomic<uint32_t> ctlEvents;  // BIX_ADHOC_EVENT_*, set by the control handler
  std::atomic<int32_t> ctlError;
  int32_t ctlHandlerId;  // -1 none
  int32_t matchingId;    // 0 none
  SceUID sema;           // "PeerInfo_Sema", 0 none
  int32_t child;         // role: 0 parent, 1 child
  int32_t state;         // the co-op state (bixLanState)
  uint8_t ownMac[6];
  int32_t ownSlot;  // -1 not in the table
  bixLanProfile ownProfile;
  PeerInfo peers[BIX_LAN_PEERS];  // entry 0 is the parent
  bixLanProfile profiles[BIX_LAN_PEERS];
  int32_t joined[BIX_LAN_PEERS];  // 0 none, 1 joined, 2 ready to start
  uint8_t denyMac[6];
  int32_t denyPending;
  bixLanRoom rooms[BIX_LAN_ROOMS];
  int32_t roomMenu[BIX_LAN_ROOMS];  // the used flags at the last menu build
  int32_t chosenRoom;
  int32_t missCount;  // frames since the last peer-table exchange
  int32_t pdp[2];     // PDP sockets: 0 the peer table, 1 the player records; 0 none
  SceUtilityNetconfAdhoc netconfAdhoc;
  SceUtilityNetconfData netconf;  // bixLanNetconfParam
  const char* errorText;          // the pending error text, null none
  int32_t errorNumber;            // the pending error number (0: the text is shown)
  uint32_t refused;               // received records and events dropped as unsound

  // The co-op state machine's own values.
  int32_t waitCount;     // frames, reset by entering states 5, 19 and 20
  int32_t readyCount;    // consecutive frames every member was ready
  int32_t startTime;     // game clock seconds of the day at the start of play
  uint8_t errorPending;  // an error sends the next island entry or frame to state 29
  uint8_t leaveQuestion;
  int32_t returnMap;  // where the trip to the plaza began
  float returnPos[4];
  int32_t plazaObject;  // the plaza object on (13, 10), -1 none
  int32_t portal;       // the portal's map object, -1 none
  float portalScale;
  int32_t action;      // the own action in play
  int32_t actionWait;  // frames in the own action

  // Per slot: the partner's avatar index (-1 none, 100 the own slot's label), name label (-1 none),
  // leave state (BixLanLeaveState) and its effect flag, the leave message shown.
  int32_t avatar[BIX_LAN_PEERS];
  int32_t label[BIX_LAN_PEERS];
  int32_t leaveState[BIX_LAN_PEERS];
  int32_t leaveEffect[BIX_LAN_PEERS];
  int32_t leaveShown[BIX_LAN_PEERS];
  bixLanPlayer players[BIX_LAN_PEERS];  // the player records in play, the own one at the own slot
  // Per slot: the item object drawn where its record holds an item out (-1 none), the model it shows,
  // and whether it waits to be deleted (it is deleted once the item-object layer lets it go).
  int32_t heldObject[BIX_LAN_PEERS];
  int32_t heldModel[BIX_LAN_PEERS];
  uint8_t heldRelease[BIX_LAN_PEERS];
  float moveStep[BIX_LAN_PEERS];  // a partner's walking speed towards its last received place

  // Hand-overs. A giver has at most one offer that the taker has not settled yet: its taker slot (-1
  // none), its number (per taker slot, one more for each offer) and the item it gives (-1 a name card).
  // The giver's item leaves the belongings when the taker's record says it takes that offer up; the
  // taker's arrives when the giver's record says it was given. A taker that took an offer up waits for
  // it: the giver's slot (-1 none), the offer's number and the item (-1 a name card).
  uint8_t dealCount[BIX_LAN_PEERS];
  int32_t dealTaker;
  uint8_t dealNumber;
  int32_t dealItem;
  int32_t offerItem;  // the item held out (wemItemID), -1 none
  int32_t takeItem;   // the item a taker is about to receive (wemItemID)
  int32_t takeFrom;
  uint8_t takeNumber;
  int32_t takeCard;
  int32_t timeUpDone;    // the end of the play time was shown
  int32_t doorMap;       // where the door being passed leads
  char message[256];     // the last text of the auto-closing message window
  int32_t messageTimer;  // frames until that window closes, 0 none
  int32_t rewardFlag;    // a rock's reward waits to be shown
  int32_t reward;
  uint16_t seqOut;  // the own record number
  uint16_t seqIn[BIX_LAN_PEERS];
  uint8_t seqSeen[BIX_LAN_PEERS];

  // What a partner's island passed on at the start (shown back in the plaza).
  char dempaName[BIX_LAN_NAME_CHARS + 1];
  int32_t dempaTree;
  int32_t dempaFruit;  // item, -1 none
  int32_t dempaButterfly;
};

// The module's record: the process's own, or the one a test made current on this thread.
bixLanModule* bixLanGetModule();
void bixLanUseModule(bixLanModule* module);

// Set-up and tear-down (0 or positive: success; negative: a platform error).
void bixLanStartUp();
int32_t net_init();
void bixLanNetTerm();
int32_t bixLanUtilityAdhocConnect();
int32_t bixLanNetconfStart(int32_t action, const uint8_t* group);
int32_t bixLanUtilityAdhocConnectStat();
void kmbixLanNetconfUpdate();
int32_t bixLanAdhocDisconnect();
int32_t bixLanIsAdhocDisconnected();
int32_t bixLanMatchingInit();
void bixLanMatchingTerm();
// The PDP socket n (0 the peer table, 1 the player records) and its deletion.
int32_t bixLanPdpCreate(int32_t n);
void bixLanPdpDelete(int32_t n);

// Events and errors.
void bixLanAdhocctlHandler(int event, int error, void* arg);
int32_t bixLanGetAdhocError();
int32_t bixLanCheckAdhocConnectedError();
void bixLanSetError(const char* text);

// The matching handlers (on the link's thread: they check and queue) and the drain of the queue (on
// the main thread, once a co-op frame).
void bixLanParentMatchingHandler(int id, int event, const uint8_t* mac, int optLen, const void* opt);
void bixLanChildMatchingHandler(int id, int event, const uint8_t* mac, int optLen, const void* opt);
void bixLanDrainMatchingEvents();

// The peer table.
void bixLanClearPeerInfo();
int32_t bixLanFindPeerByMac(const uint8_t* mac);
int32_t bixLanGetOwnSlot();
int32_t bixLanAllocPeerSlot(const uint8_t* mac);
void AddPeerInfo(int32_t slot, const uint8_t* mac, int32_t optLen, const void* opt, int16_t state);
int32_t DelPeerInfo(int32_t slot);
void bixLanSetPeerFromProfile(PeerInfo* entry, const bixLanProfile* profile);
void bixLanCalcAffinity();
void bixLanDenyRequest(const uint8_t* mac);
// The co-op frame's step in the room states: a refused request is cancelled.
void bixLanCancelDenied();
int32_t bixLanSelectGuest(int32_t slot, const bixLanProfile* profile);
int32_t bixLanCancelGuest(int32_t slot);
int32_t bixLanSyncPeerTable();

// The child's rooms.
int32_t bixLanAddRoom(const uint8_t* mac, int32_t length, const bixLanProfile* profile);
int32_t bixLanFindRoom(const uint8_t* mac);
void bixLanClearRooms();
void bixLanResetRoomMenu();
void bixLanRefreshRoomMenu();
void bixLanSelectRoom(int32_t index);
// The co-op frame's step in state 11: every room ages a frame; one silent too long clears the list.
void bixLanAgeRooms();
