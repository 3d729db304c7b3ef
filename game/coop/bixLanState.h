// The co-op state machine: one state number (0-36) drives the trip from the player's island to the
// gathering plaza (map 92), opening or joining a room there, the start, the play on the co-op island
// (arrival map 91 and the areas 82-90), leaving, and every error path back to the plaza.
//
// bixLanSetState stores the state and applies the new state's side effects at once: the co-op bits of
// kmStatusFlags (KM_STATUS_EVENT, KM_STATUS_LAN, KM_STATUS_LANBUSY), windows closed, the player placed.
// bixLanUtilityConnectCompleted is the per-frame step, run by the mini-event task's frame hook: it
// drains the matching events queued by the link's thread, runs one step of the current state, then
// the partners' leave sequence and the ad-hoc error check.
#pragma once

#include <cstdint>

// What co-op play calls in the layers above it, handed down by the game.
struct kmCoopImport {
  void (*closeMainMenu)();
  void (*closeIslandMap)();
  void (*startScript)(int32_t script);
};
// Kept, not copied; null leaves those calls out.
void kmbixSetCoopImport(const kmCoopImport* import);

// Maps of co-op play.
enum : int32_t {
  BIX_LAN_MAP_FIRST_AREA = 82,  // areas 82-90, then the arrival map
  BIX_LAN_MAP_ARRIVAL = 91,
  BIX_LAN_MAP_PLAZA = 92,
  BIX_LAN_PLAZA_SCRIPT = 97
};

// The states of the co-op state machine.
enum BixLanStateId : int32_t {
  BIX_LAN_ST_OFF = 0,                  // no co-op; only the leave question
  BIX_LAN_ST_WAIT_FIELD = 1,           // waiting for a field change
  BIX_LAN_ST_ASK_GO = 2,               // asked whether to go to the co-op island
  BIX_LAN_ST_PORTAL_GROW = 3,          // the portal grows
  BIX_LAN_ST_LEAVE_ISLAND = 4,         // leaving the own island
  BIX_LAN_ST_PLAZA_ARRIVED = 5,        // arrived in the plaza
  BIX_LAN_ST_IN_PLAZA = 6,             // walking in the plaza
  BIX_LAN_ST_PLAZA_DOOR = 7,           // through the plaza door
  BIX_LAN_ST_NET_START = 8,            // network start
  BIX_LAN_ST_ADHOC_CONNECT = 9,        // ad-hoc connect
  BIX_LAN_ST_NETCONF_RUNNING = 10,     // the network configuration dialog runs
  BIX_LAN_ST_CHOOSE_ROOM = 11,         // child: choosing a room
  BIX_LAN_ST_ASK_STOP_CHOOSING = 12,   // child: stop choosing?
  BIX_LAN_ST_ROOM_OPENED = 13,         // parent: room opened
  BIX_LAN_ST_SEARCH_BEGINS = 14,       // child: the search begins
  BIX_LAN_ST_ASK_START = 15,           // parent: start now?
  BIX_LAN_ST_MATCHING_START = 16,      // matching start
  BIX_LAN_ST_ASK_CLOSE_ROOM = 17,      // parent: close the room?
  BIX_LAN_ST_WAIT_GUESTS = 18,         // parent: waiting for guests
  BIX_LAN_ST_WAIT_ANSWER = 19,         // child: waiting for the owner's answer
  BIX_LAN_ST_START_AWAITED = 20,       // in the room, the start awaited
  BIX_LAN_ST_ASK_LEAVE_ROOM = 21,      // child: leave the room?
  BIX_LAN_ST_START_BANNER = 22,        // the start banner
  BIX_LAN_ST_TO_ISLAND = 23,           // to the co-op island
  BIX_LAN_ST_ARRIVING = 24,            // arriving on the co-op island
  BIX_LAN_ST_PLAY = 25,                // play
  BIX_LAN_ST_LEAVING_PLAY = 26,        // leaving play
  BIX_LAN_ST_PLAY_DISCONNECTING = 27,  // disconnecting after play
  BIX_LAN_ST_ERROR_SHOWN = 28,         // the pending error shown
  BIX_LAN_ST_AFTER_ERROR = 29,         // after an error
  BIX_LAN_ST_TOO_FEW = 30,             // too few players to go on
  BIX_LAN_ST_QUIT_ROOM = 31,           // quitting the room
  BIX_LAN_ST_QUIT_DISCONNECTING = 32,  // disconnecting after quitting
  BIX_LAN_ST_BACK_TO_PLAZA = 33,       // back to the plaza
  BIX_LAN_ST_PORTAL_HOME = 34,         // the portal home grows
  BIX_LAN_ST_LEAVE_BY_PORTAL = 35,     // leaving by the portal
  BIX_LAN_ST_ROOM_LOST = 36            // child: the room was lost
};

void bixLanSetState(int32_t state);
// The main menu and the island map closed (through the functions the game handed down).
void bixLanCloseMenus();
int32_t bixLanGetState();
int32_t bixLanIsState(int32_t state);
void bixLanUtilityConnectCompleted();

// The script command's co-op start (role parent or child, then state 8) and reset (state 0).
void kmbixLanStartParent();
void kmbixLanStartChild();
void kmbixLanReset();
// The main menu's trip to the co-op island: only in state 0; asks, notes the return point, state 2.
void kmbixLanAskGoIsland();
// The leave question (main menu) and its answer, read once a frame in states 0, 6 and 25: 1 when it
// handled the frame.
void kmbixLanAskLeave();
int32_t bixLanCheckLeaveDialog();

// The play time in minutes: 5 + 15 x (the mean of the members' positive affinities) / 100, at most 99;
// 5 when no member has a positive affinity.
int32_t bixLanCalcTimeLimit();
// 1 once every member (two or more, the own entry among them) is in the room and, on the parent, has
// said it is ready, for more than 10 frames in a row.
int32_t bixLanIsAllReady();
// The parent's drop of the guests not ready: 1 when at least one guest is ready.
int32_t bixLanDropUnready();
// 1 when fewer than two entries are in the room.
int32_t bixLanIsTooFew();
