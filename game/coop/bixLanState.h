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
